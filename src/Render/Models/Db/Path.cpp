/*
 * Turns a written key into everything a read or write needs: parsed path, table accessor and field
 * rule. Resolve joins the results of PathParse, GetDao and GetRule and caches them, so a repeated
 * key costs one lookup. The caches hold pointers into one another and into Db::_dbConfig, so they
 * have to be cleared together with what they point to. Adding entries is harmless, since an
 * unordered_map does not move its elements.
 */
#include "Render/Models/Db/DbState.h"

#include "Platform/Text/Utf8.h"
#include "Render/Database/Sys/Cg.h"
#include "Render/Database/Sys/Env.h"
#include "Render/Database/Sys/GameLog.h"
#include "Render/Database/Sys/Save.h"

#include <memory>

namespace Render::Models {

using Database::DataAccessObject;

namespace DbState {

namespace {

// Keyed by "database.table". The unique_ptr keeps the accessor's concrete type and gives it a
// fixed address for the pointers handed out by GetDao.
TextMap<std::unique_ptr<DataAccessObject>>& Accessors()
{
    static TextMap<std::unique_ptr<DataAccessObject>> accessors;
    return accessors;
}

TextMap<TextMap<FieldRule>>& SchemaIndex()
{
    static TextMap<TextMap<FieldRule>> index;
    return index;
}

TextMap<Resolved>& ResolvedKeys()
{
    static TextMap<Resolved> keys;
    return keys;
}

} // namespace

TextMap<PathStruct>& CachedPaths()
{
    static TextMap<PathStruct> paths;
    return paths;
}

// Call this after _dbConfig has been assigned, because each rule keeps a pointer to its property
// there. Parsed paths and accessors do not depend on the schema and stay.
void IndexSchema()
{
    // Resolved keys point at rules in the index, and a key resolved before the install may have
    // cached a null rule, so they go first.
    ResolvedKeys().clear();
    auto& index = SchemaIndex();
    index.clear();
    for (const auto& [table, schema] : Db::_dbConfig) {
        auto& fields = index[table];
        if (!schema.items.properties)
            continue;
        for (const auto& [field, property] : *schema.items.properties)
            fields.try_emplace(field, MakeRule(property));
    }
}

const FieldRule* GetRule(std::string_view tableName, std::string_view fieldName)
{
    auto& index = SchemaIndex();
    auto table = index.find(tableName);
    if (table == index.end())
        return nullptr;
    auto field = table->second.find(fieldName);
    return field == table->second.end() ? nullptr : &field->second;
}

// A null accessor or rule is cached as well. The returned reference holds until IndexSchema or
// Forget clears the cache.
const Resolved& Resolve(std::string_view key)
{
    auto& keys = ResolvedKeys();
    if (auto found = keys.find(key); found != keys.end())
        return found->second;
    Resolved resolved;
    resolved.path = &Db::PathParse(key);
    resolved.dao = Db::GetDao(resolved.path->dbName, resolved.path->tableName);
    resolved.rule = GetRule(resolved.path->tableName, resolved.path->fieldName);
    return keys.emplace(std::string(key), resolved).first->second;
}

void Forget()
{
    // Resolved entries point into the other three containers, so they are dropped before them.
    // Pointers from GetDao, PathParse and GetRule are invalid after this call.
    ResolvedKeys().clear();
    Accessors().clear();
    CachedPaths().clear();
    SchemaIndex().clear();
}

} // namespace DbState

// Filters the key, splits it and fills in the missing parts. Empty parts count: an empty key is
// one empty part and gives "db.base..1", whose field name is blank.
std::string Db::FormatPath(std::string_view key, std::string_view separator)
{
    // Letters and decimal digits of any script stay, with "_", "." and "/"; bytes that are no UTF-8
    // character are dropped like any other character.
    std::string cleaned;
    cleaned.reserve(key.size());
    for (size_t at = 0; at < key.size();) {
        const size_t start = at;
        const int32_t c = Platform::Text::NextCodePoint(key, at);
        if (c < 0)
            continue;
        // The slash has to survive the filter for field names such as "/count".
        if (c == '_' || c == '.' || c == '/' || Platform::Text::IsLetterOrDecimalDigit(c))
            cleaned.append(key.substr(start, at - start));
    }

    std::vector<std::string_view> parts;
    std::string_view rest = cleaned;
    const std::string_view cut = separator.empty() ? std::string_view(".") : separator;
    while (true) {
        const size_t at = rest.find(cut);
        parts.push_back(rest.substr(0, at));
        if (at == std::string_view::npos)
            break;
        rest.remove_prefix(at + cut.size());
    }
    std::vector<std::string_view> full;
    switch (parts.size()) {
    case 1: full = {"db", "base", parts[0], "1"}; break;
    case 2: full = {"db", parts[0], parts[1], "1"}; break;
    // Three parts begin with the database, so "hero.hp.2" means database "hero", not row 2 of the
    // game table. A row other than 1 needs all four parts, as in "db.hero.hp.2".
    case 3: full = {parts[0], parts[1], parts[2], "1"}; break;
    case 4: full = parts; break;
    default: return {};
    }
    std::string text;
    for (size_t i = 0; i < full.size(); ++i) {
        if (i)
            text += cut;
        text += full[i];
    }
    return text;
}

const PathStruct& Db::PathParse(std::string_view key, std::string_view separator)
{
    auto& paths = DbState::CachedPaths();
    if (auto found = paths.find(key); found != paths.end())
        return found->second;
    PathStruct path;
    const std::string full = FormatPath(key, separator);
    if (!full.empty()) {
        const std::string_view cut = separator.empty() ? std::string_view(".") : separator;
        std::string_view rest = full;
        std::string_view parts[4];
        for (int i = 0; i < 4; ++i) {
            // FormatPath gives exactly four parts, so the last one takes the whole remainder
            // without another search.
            const size_t at = i < 3 ? rest.find(cut) : std::string_view::npos;
            parts[i] = rest.substr(0, at);
            if (at != std::string_view::npos)
                rest.remove_prefix(at + cut.size());
        }
        path.dbName = parts[0];
        path.tableName = parts[1];
        path.fieldName = parts[2];
        // An id that cannot be read as an integer becomes 0, so "db.hero.hp.x" parses with id 0
        // while its three names are kept.
        path.id = Database::ParseInteger(parts[3]).value_or(0);
    }
    return paths.emplace(std::string(key), std::move(path)).first->second;
}

DataAccessObject* Db::GetDao(std::string_view dbName, std::string_view tableName)
{
    auto& accessors = DbState::Accessors();
    std::string name;
    name.reserve(dbName.size() + 1 + tableName.size());
    name.append(dbName).append(1, '.').append(tableName);
    if (auto found = accessors.find(name); found != accessors.end())
        return found->second.get();

    std::unique_ptr<DataAccessObject> accessor;
    if (dbName == "db") {
        // Any table name gets an accessor here, whether or not the table exists, while unknown
        // names under "sys" give null.
        accessor = std::make_unique<DataAccessObject>(std::string(tableName));
    } else if (dbName == "sys") {
        if (tableName == "save")
            accessor = std::make_unique<Database::Sys::Save>();
        else if (tableName == "env")
            accessor = std::make_unique<Database::Sys::Env>();
        else if (tableName == "cg")
            accessor = std::make_unique<Database::Sys::Cg>();
        else if (tableName == "game_log")
            accessor = std::make_unique<Database::Sys::GameLog>();
    }
    if (!accessor)
        return nullptr;
    return accessors.emplace(std::move(name), std::move(accessor)).first->second.get();
}

// The pointer leads into _dbConfig and is valid only until the next schema is installed.
const Structs::Game::DbSchemaProperty* Db::GetProperty(std::string_view tableName, std::string_view fieldName)
{
    const DbState::FieldRule* rule = DbState::GetRule(tableName, fieldName);
    return rule ? rule->property : nullptr;
}

} // namespace Render::Models
