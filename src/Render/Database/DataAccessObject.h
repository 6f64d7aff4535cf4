#pragma once
// The accessor of one table of a database held by LocalDb. Rows are handed out as the stored JSON
// objects themselves: a returned row pointer or list reference stays valid until the table's row list
// or the database's table set changes (an insert, a delete, a new table, a replaced database).
#include "Render/Database/IDatabase.h"

#include <optional>
#include <string>

namespace Render::Database {

class DataAccessObject {
public:
    explicit DataAccessObject(std::string tableName);
    virtual ~DataAccessObject() = default;
    DataAccessObject(const DataAccessObject&) = delete;
    DataAccessObject& operator=(const DataAccessObject&) = delete;

    std::string dbName = "db";
    std::string tableName;

    // The table's stored list; when the database has no such table, an empty list that is not stored.
    [[nodiscard]] Json& Get();
    // Stores the list as the table (caching the database) and returns the stored list.
    Json& Set(Json rows);

    // The first row that holds every condition member with the same value (kind and value); an empty
    // condition set matches nothing.
    [[nodiscard]] Json* FindOne(const Json& conditions);
    [[nodiscard]] static Json* Find(Json& rows, const Json& conditions);
    // The first row whose "id", read as an integer (0 when it does not parse), equals the id.
    [[nodiscard]] virtual Json* FindById(int id);
    // Appends the row with "id" = largest id + 1 and "created_at" = "updated_at" = now.
    virtual Json* InsertOne(Json row);
    // Sets the fields in the first matching row; the table is stored in any case.
    Json* UpdateOne(const Json& conditions, const Json& fields);
    // Removes the first matching row and returns it.
    std::optional<Json> DeleteOne(const Json& conditions);
    // Updates the first matching row or creates one, by the table's own rule; a table without one
    // logs "Internal Error: Please override this method" and changes nothing.
    virtual Json* UpdateOrCreateOne(const Json& conditions, Json row);

    // Applies the table's update rule to a row handed out by this accessor (time stamps, defaults).
    // The base sets the fields only.
    virtual void UpdateFound(Json& found, Json fields);
    // Sets the fields in a row handed out by this accessor (its table is stored already: rows are
    // only handed out from stored tables), without any rule of the table.
    static void AssignFields(Json& found, Json fields);
    // The fields that make a row created for the id findable by FindById: {"id": id} by default.
    [[nodiscard]] virtual Json IdentityOf(int id) const;
    // Whether UpdateOrCreateOne can create rows in this table.
    [[nodiscard]] virtual bool CanCreate() const { return false; }

    // The largest id of the rows (ids that do not parse count as 0); 0 for no rows.
    [[nodiscard]] static int LargestId(const Json& rows);

protected:
    DataAccessObject(std::string databaseName, std::string tableName);
    // The stored list, created (and the database cached) when it is missing.
    Json& StoredTable();
    // Appends the row to the stored table and returns the stored copy.
    Json* Append(Json row);
    // Makes the fields an object (an empty one when they are not) stamped "updated_at" = now.
    static void StampUpdated(Json& fields);
    // Makes the row an object (an empty one when it is not). When a row matches the conditions,
    // applies the table's update rule to it with the row's fields and returns it; else null, and the
    // row is left for the caller to create.
    Json* UpdateFirstMatch(const Json& conditions, Json& row);

private:
    Json* FindTable(Json& database);

    DatabasePtr m_database; // keeps the database of the last reference handed out alive
    size_t m_position = 0;  // where the table was found last time
    Json m_scratch = Json::array();
};

} // namespace Render::Database
