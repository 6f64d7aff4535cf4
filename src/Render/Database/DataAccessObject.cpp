/*
 * Reads and edits one table inside a database that LocalDb hands out, working on the stored JSON
 * in place. Lookups go through Get, which stores nothing; Set, inserts, deletes and UpdateOne go
 * through StoredTable, which creates a missing table and puts the database in the cache. Both find
 * the table with FindTable and keep the database's handle in m_database, so that the references
 * they return do not dangle. No file is written here: saving is left to LocalDb.
 */
#include "Render/Database/DataAccessObject.h"

#include "Render/Database/LocalDb.h"
#include "Render/Database/TimeStamp.h"
#include "Render/LogLog.h"

#include <algorithm>
#include <limits>

namespace Render::Database {

DataAccessObject::DataAccessObject(std::string table)
    : tableName(std::move(table))
{
}

DataAccessObject::DataAccessObject(std::string databaseName, std::string table)
    : dbName(std::move(databaseName))
    , tableName(std::move(table))
{
}

Json* DataAccessObject::FindTable(Json& database)
{
    if (!database.is_object())
        return nullptr;
    // A database of many tables is a long list: try the position this table had last time first.
    auto& tables = database.get_ref<Json::object_t&>();
    // The remembered position is only a hint and is checked by name, so a stale one costs a full
    // scan but cannot give the wrong table.
    if (m_position < tables.size()) {
        auto hinted = tables.begin() + static_cast<std::ptrdiff_t>(m_position);
        if (hinted->first == tableName)
            return &hinted->second;
    }
    for (auto table = tables.begin(); table != tables.end(); ++table) {
        if (table->first == tableName) {
            m_position = static_cast<size_t>(table - tables.begin());
            return &table->second;
        }
    }
    return nullptr;
}

Json& DataAccessObject::Get()
{
    m_database = LocalDb::Get(dbName);
    if (m_database) {
        Json* table = FindTable(*m_database);
        if (table && table->is_array())
            return *table;
    }
    // Emptied on each miss, so rows a caller added to an earlier scratch list do not show up as
    // table content.
    m_scratch = Json::array();
    return m_scratch;
}

Json& DataAccessObject::StoredTable()
{
    DatabasePtr database = LocalDb::Get(dbName);
    if (!database || !database->is_object())
        database = std::make_shared<Json>(Json::object());
    // Adding a missing table may move the other tables in memory, as the object keeps its members
    // in one vector; references to them taken earlier are then invalid.
    Json* found = FindTable(*database);
    Json& table = found ? *found : (*database)[tableName];
    if (!table.is_array())
        table = Json::array();
    // Needed when LocalDb gave out a new object that it had not cached: without this, later reads
    // would not see the change. For an object that is cached already it changes nothing.
    LocalDb::Set(dbName, database);
    m_database = std::move(database);
    return table;
}

Json& DataAccessObject::Set(Json rows)
{
    Json& table = StoredTable();
    table = rows.is_array() ? std::move(rows) : Json::array();
    return table;
}

Json* DataAccessObject::Find(Json& rows, const Json& conditions)
{
    if (!rows.is_array() || !conditions.is_object() || conditions.empty())
        return nullptr;
    for (Json& row : rows)
        if (MatchesConditions(row, conditions))
            return &row;
    return nullptr;
}

Json* DataAccessObject::FindOne(const Json& conditions) { return Find(Get(), conditions); }

Json* DataAccessObject::FindById(int id)
{
    for (Json& row : Get()) {
        auto value = row.find("id");
        if (value != row.end() && IdOf(*value) == id)
            return &row;
    }
    return nullptr;
}

int DataAccessObject::LargestId(const Json& rows)
{
    int largest = 0;
    bool any = false;
    for (const Json& row : rows) {
        auto value = row.find("id");
        const int id = value == row.end() ? 0 : IdOf(*value);
        // The first id is taken as it is, so negative ids count: -5 and -3 give -3, where a start
        // from 0 would give 0.
        largest = any ? std::max(largest, id) : id;
        any = true;
    }
    return largest;
}

Json* DataAccessObject::Append(Json row)
{
    Json& table = StoredTable();
    table.push_back(std::move(row));
    return &table.back();
}

Json* DataAccessObject::InsertOne(Json row)
{
    if (!row.is_object())
        row = Json::object();
    const int largest = LargestId(Get());
    const std::string now = TimeStamp::Now();
    // Ids 2 and 7 lead to 8, and an "id" the caller put in the row is overwritten. At the largest
    // int the value stays, since adding 1 would overflow.
    row["id"] = largest < std::numeric_limits<int>::max() ? largest + 1 : largest;
    row["created_at"] = now;
    row["updated_at"] = now;
    return Append(std::move(row));
}

Json* DataAccessObject::UpdateOne(const Json& conditions, const Json& fields)
{
    Json& table = StoredTable();
    Json* row = Find(table, conditions);
    if (row && fields.is_object())
        for (auto field = fields.begin(); field != fields.end(); ++field)
            (*row)[field.key()] = *field;
    return row;
}

std::optional<Json> DataAccessObject::DeleteOne(const Json& conditions)
{
    Json& table = StoredTable();
    for (size_t index = 0; index < table.size(); ++index) {
        if (MatchesConditions(table[index], conditions)) {
            // Moved out first, because erase destroys this element and shifts the later rows down
            // by one.
            Json removed = std::move(table[index]);
            table.erase(index);
            return removed;
        }
    }
    return std::nullopt;
}

Json* DataAccessObject::UpdateOrCreateOne(const Json&, Json)
{
    LogLog::Error("Internal Error: Please override this method");
    return nullptr;
}

void DataAccessObject::UpdateFound(Json& found, Json fields) { AssignFields(found, std::move(fields)); }

void DataAccessObject::StampUpdated(Json& fields)
{
    if (!fields.is_object())
        fields = Json::object();
    fields["updated_at"] = TimeStamp::Now();
}

Json* DataAccessObject::UpdateFirstMatch(const Json& conditions, Json& row)
{
    if (!row.is_object())
        row = Json::object();
    Json* found = FindOne(conditions);
    // UpdateFound is virtual, so a derived table's own rule applies. The row is moved from only on
    // a match and otherwise stays whole for the caller.
    if (found)
        UpdateFound(*found, std::move(row));
    return found;
}

void DataAccessObject::AssignFields(Json& found, Json fields)
{
    if (fields.is_object())
        for (auto field = fields.begin(); field != fields.end(); ++field)
            found[field.key()] = std::move(*field);
}

// The inner pair starts with a text, so the library builds the object {"id": 5} for the id 5 and
// not a list.
Json DataAccessObject::IdentityOf(int id) const { return Json {{"id", id}}; }

} // namespace Render::Database
