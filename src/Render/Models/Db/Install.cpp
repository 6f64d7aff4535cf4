/*
 * Builds the game tables from the schema and the CG table from the description, carrying over what
 * must outlive a reinstall. Install stores and indexes the schema, and Init then fills the tables
 * from the global save row or the defaults. InstallCg matches old CG rows to new ones by uuid, and
 * SetCgUnlock later writes the unlock flag and state into those rows.
 */
#include "Render/Models/Db/DbState.h"

#include "Render/Database/LocalDb.h"
#include "Render/LogLog.h"
#include "Render/Structs/RecordJson.h"

namespace Render::Models {

using Database::LocalDb;

namespace {

// A schema without defaults gives an empty array, not null, so its table still exists with no
// rows.
Json DefaultRows(const Structs::Game::DbSchema& schema)
{
    Json rows = Json::array();
    if (schema.defaultValue)
        for (const auto& row : *schema.defaultValue)
            rows.push_back(Json(row));
    return rows;
}

} // namespace

void Db::Install(const Schema& schema, bool)
{
    LogLog::Debug("db schema change, initialize game db...");
    // The order matters: the field rules point into _dbConfig, so the index has to be rebuilt
    // after the assignment and before anything resolves a key again.
    _dbConfig = Schema(schema); // the map of records cannot be copy-assigned
    DbState::IndexSchema();
    Init(_dbConfig);
}

void Db::Init(const Schema& schema)
{
    // The tables kept alive come back from the global row, read by member, never by a built path.
    const Json* global = nullptr;
    if (const Json* row = GetDao("sys", "save")->FindOne({{"key", globalSaveKey}}))
        if (auto app = row->find("app"); app != row->end() && app->is_object())
            if (auto db = app->find("db"); db != app->end() && db->is_object())
                global = &*db;
    const bool hasGlobal = global != nullptr;
    const Json globalTables = hasGlobal ? *global : Json::object(); // the save table may move below

    Database::DatabasePtr current = LocalDb::Get("db");
    // Starting from a copy of the current database keeps tables that the schema does not name. The
    // new state is built aside and put in place by one Set.
    auto next = std::make_shared<Json>(current && current->is_object() ? *current : Json::object());
    for (const auto& [name, table] : schema) {
        Json rows;
        if (table.keepAlive && hasGlobal) {
            auto kept = globalTables.find(name);
            // A keepAlive table that the global row lacks, for instance one new to the schema,
            // starts from its defaults.
            rows = kept != globalTables.end() && kept->is_array() ? *kept : DefaultRows(table);
        } else {
            rows = DefaultRows(table);
        }
        (*next)[name] = std::move(rows);
    }
    LocalDb::Set("db", std::move(next));
    GetDao("sys", "game_log")->Set(Json::array());
}

void Db::InstallCg(const Structs::Game::Root& game)
{
    Database::DataAccessObject* cgs = GetDao("sys", "cg");
    // This must be a copy: byUuid holds pointers into it, which are read while the new rows are
    // built. Of several old rows with the same uuid, the first one counts.
    const Json old = cgs->Get();
    std::unordered_map<std::string, const Json*> byUuid;
    for (const Json& row : old) {
        auto uuid = row.find("uuid");
        if (uuid != row.end())
            byUuid.try_emplace(Database::ValueText(*uuid), &row);
    }

    Json rows = Json::array();
    if (game.cg) {
        int position = 0;
        for (const auto& entry : *game.cg) {
            ++position;
            const Json* previous = nullptr;
            if (entry.uuid)
                if (auto found = byUuid.find(*entry.uuid); found != byUuid.end())
                    previous = found->second;
            Json row = Structs::RecordToJson(entry);
            // Ids follow the order of the description, starting at "1". A CG moved from third to
            // first place gets id "1" but keeps its unlock flag, because the match goes by uuid.
            row["id"] = std::to_string(position);
            bool unlock = false;
            if (previous) {
                if (auto app = previous->find("app"); app != previous->end())
                    row["app"] = *app;
                if (auto flag = previous->find("unlock"); flag != previous->end())
                    unlock = Database::FlagOf(*flag);
            }
            row["unlock"] = unlock;
            rows.push_back(std::move(row));
        }
    }
    cgs->Set(std::move(rows));
}

void Db::SetCgUnlock(std::string_view uuid)
{
    if (uuid.empty())
        return;
    Database::DataAccessObject* cgs = GetDao("sys", "cg");
    // This first lookup only avoids the deep copy of all tables when no row has the uuid.
    Json* row = cgs->FindOne({{"uuid", uuid}});
    if (!row)
        return;
    Json app = GetCurrentApp().ToJson();
    row = cgs->FindOne({{"uuid", uuid}}); // taking the copy may have read the backlog's table
    if (row)
        Database::DataAccessObject::AssignFields(*row, {{"unlock", true}, {"app", std::move(app)}});
}

std::optional<Json> Db::GetCGByUUID(std::string_view uuid)
{
    if (const Json* row = GetDao("sys", "cg")->FindOne({{"uuid", uuid}}))
        return *row;
    return std::nullopt;
}

} // namespace Render::Models
