/*
 * Builds save rows out of the live game tables, puts such rows back, and keeps one deferred save
 * under globalSaveKey up to date. A save runs from GetCurrentApp into _cache, and WriteSave turns
 * that cache into a row of the "save" table; Load goes the other way through LoadByApp. Tables
 * whose schema sets keepAlive stay out of ordinary saves and loads. A stored game field makes Set
 * call RestartGlobalSave, whose timer later reaches RunGlobalSave; the pending flag decides
 * whether that call, or a flush before a replay, does the saving.
 */
#include "Render/Models/Db/DbState.h"

#include "Render/Database/LocalDb.h"
#include "Render/LogLog.h"
#include "Render/Structs/RecordJson.h"
#include "Render/Utils/DelayAction.h"

#include "Platform/Core/Engine.h"

#include <optional>

namespace Render::Models {

using Database::LocalDb;

Cache Db::_cache;
Db::Schema Db::_dbConfig;

namespace DbState {

// True from RestartGlobalSave until the save is run, flushed or dropped. A timer callback that
// finds it false does nothing.
bool globalSavePending = false;
// While true, Set schedules no global save and RunGlobalSave drops the one that is pending.
bool cgPlaying = false;

} // namespace DbState

namespace {

// Empty until SetMainThreadInvoker fills it; RestartGlobalSave then posts to the current engine's
// main queue instead.
Db::Invoker& MainThreadInvoker()
{
    static Db::Invoker invoker;
    return invoker;
}

// Null stands for the real timers.
Platform::OneShotTimerSource*& TimerSource()
{
    static Platform::OneShotTimerSource* timers = nullptr;
    return timers;
}

// Created on demand by RestartGlobalSave, and reset when the timer source or the engine queue
// changes, because it is bound to the ones it was made with.
std::unique_ptr<Utils::DelayAction>& DebounceSaveGlobal()
{
    static std::unique_ptr<Utils::DelayAction> debounce;
    return debounce;
}

// The poster of the engine queue the pending global save is handed to; a new engine's queue
// starts the debounce again, since a refresh bound to a queue that is gone would be dropped.
std::optional<Platform::MainQueue::WeakPoster>& CurrentPoster()
{
    static std::optional<Platform::MainQueue::WeakPoster> poster;
    return poster;
}

// A table without a schema counts as not kept alive, so ordinary saves include it and ordinary
// loads replace it.
bool KeepsAlive(std::string_view table)
{
    auto schema = Db::_dbConfig.find(std::string(table));
    return schema != Db::_dbConfig.end() && schema->second.keepAlive;
}

} // namespace

Json CacheApp::ToJson() const { return Json {{"db", db}, {"game_log", game_log}}; }

std::string Db::SetCurrentSceneUuid(std::string uuid)
{
    _cache.currentSceneUuid = uuid;
    return uuid;
}

// Returns what was stored, which is emptySnapshot when the given text is blank.
std::string Db::SetCurrentSnapshot(std::string snapshot)
{
    if (Structs::Game::IsBlank(snapshot))
        snapshot = emptySnapshot;
    _cache.snapshot = snapshot;
    return snapshot;
}

// Copies only the members of "db" that are arrays; a null or non-object database gives no tables.
// The backlog comes from "sys", not from "db".
CacheApp Db::GetCurrentApp()
{
    CacheApp app;
    if (Database::DatabasePtr game = LocalDb::Get("db"); game && game->is_object())
        for (auto table = game->begin(); table != game->end(); ++table)
            if (table->is_array())
                app.db[table.key()] = *table;
    app.game_log = GetDao("sys", "game_log")->Get();
    return app;
}

// Leaves _cache.sounds as it is, so the row repeats the sounds of the last save that was given
// some.
void Db::Save(std::string_view key)
{
    _cache.app = GetCurrentApp();
    WriteSave(key, _cache.currentSceneUuid);
}

// The scene uuid goes into the row only; _cache.currentSceneUuid keeps its value.
void Db::Save(std::string_view key, const std::string& sceneUuid, const CacheApp& app,
              const std::vector<Structs::Game::Element>& sounds)
{
    Json list = Json::array();
    for (const auto& sound : sounds)
        list.push_back(Structs::RecordToJson(sound));
    _cache.sounds = std::move(list);
    _cache.app = app;
    WriteSave(key, sceneUuid);
}

void Db::WriteSave(std::string_view key, const std::string& sceneUuid)
{
    _cache.key = key;

    // A copy, so that taking out the kept-alive tables for this row leaves _cache.app whole.
    Json tables = _cache.app.db;
    if (key != globalSaveKey) {
        for (auto table = tables.begin(); table != tables.end();) {
            if (KeepsAlive(table.key()))
                table = tables.erase(table);
            else
                ++table;
        }
    }
    Json row = {
        {"currentSceneUuid", sceneUuid},
        {"snapshot", _cache.snapshot},
        {"key", key},
        {"app", {{"db", std::move(tables)}, {"game_log", _cache.app.game_log}}},
        {"sounds", _cache.sounds},
    };
    (void)GetDao("sys", "save")->UpdateOrCreateOne({{"key", key}}, std::move(row));
}

void Db::Save(std::string_view key, const std::vector<Structs::Game::Element>& sounds)
{
    Save(key, _cache.currentSceneUuid, GetCurrentApp(), sounds);
}

// Returns a copy of the row, which later changes to the table do not reach.
std::optional<Json> Db::GetSaveByKey(std::string_view key)
{
    if (const Json* row = GetDao("sys", "save")->FindOne({{"key", key}}))
        return *row;
    return std::nullopt;
}

std::optional<Json> Db::Load(std::string_view key)
{
    std::optional<Json> row = GetSaveByKey(key);
    if (!row)
        return std::nullopt;
    auto app = row->find("app");
    if (app == row->end())
        return std::nullopt;
    // app points into the local copy of the row, so it stays valid even when LoadByApp flushes the
    // global save and thereby writes to the save table.
    LoadByApp(*app, key);
    return row;
}

// Goes through the tables that exist now, not those of the save. With current tables A and B and a
// save holding A and C, A takes the saved rows, B its schema's default rows and C is ignored. An
// app without a "db" object sends every table it may replace to its defaults.
void Db::LoadByApp(const Json& app, std::string_view key)
{
    // A replay must not start from progress older than what the pending refresh would keep.
    if (key == "cg")
        (void)FlushGlobalSave();

    const Json empty = Json::object();
    const Json* saved = &empty;
    if (app.is_object())
        if (auto db = app.find("db"); db != app.end() && db->is_object())
            saved = &*db;
    // Only rows that are objects: the backlog is a table of the save file, which reads as damaged
    // when a table holds anything else.
    Json savedLog = Json::array();
    if (app.is_object())
        if (auto log = app.find("game_log"); log != app.end() && log->is_array())
            for (const Json& row : *log)
                if (row.is_object())
                    savedLog.push_back(row);

    // These two keys carry the kept-alive tables too; for any other key the player's current ones
    // survive the load.
    const bool restoreAll = key == globalSaveKey || key == "cg";
    Database::DatabasePtr current = LocalDb::Get("db");
    // The changes are made on a copy, and the current database stays untouched until LocalDb::Set
    // swaps the finished one in.
    auto next = std::make_shared<Json>(current && current->is_object() ? *current : Json::object());
    for (auto table = next->begin(); table != next->end(); ++table) {
        if (!restoreAll && KeepsAlive(table.key()))
            continue;
        auto stored = saved->find(table.key());
        if (stored != saved->end() && stored->is_array()) {
            *table = *stored;
            continue;
        }
        // A table newer than the save: it starts as a new story would start it.
        Json rows = Json::array();
        if (auto schema = _dbConfig.find(table.key()); schema != _dbConfig.end() && schema->second.defaultValue)
            for (const auto& defaults : *schema->second.defaultValue)
                rows.push_back(Json(defaults));
        *table = std::move(rows);
    }
    LocalDb::Set("db", std::move(next));
    GetDao("sys", "game_log")->Set(std::move(savedLog));
}

// ---- the deferred global save ----

void Db::SetMainThreadInvoker(Invoker invoker) { MainThreadInvoker() = std::move(invoker); }

// Forgets a pending save along with the old debounce: should its callback still arrive, the
// cleared flag makes it do nothing.
void Db::SetTimerSource(Platform::OneShotTimerSource& timers)
{
    TimerSource() = &timers;
    DebounceSaveGlobal().reset();
    DbState::globalSavePending = false;
}

void Db::SetCgPlaying(bool playing) { DbState::cgPlaying = playing; }

bool Db::IsCgPlaying() { return DbState::cgPlaying; }

bool Db::IsGlobalSavePending() { return DbState::globalSavePending; }

void Db::RestartGlobalSave()
{
    auto& debounce = DebounceSaveGlobal();
    Invoker invoker = MainThreadInvoker();
    if (!invoker) {
        Platform::Engine* engine = Platform::Engine::Current();
        if (!engine) {
            LogLog::Error("Db: no main thread to run the global save on; it is not refreshed");
            return;
        }
        Platform::MainQueue::WeakPoster poster = engine->GetMainQueue().GetWeakPoster();
        if (!CurrentPoster() || *CurrentPoster() != poster) {
            CurrentPoster() = poster;
            debounce.reset();
        }
        invoker = std::move(poster);
    }
    if (!debounce)
        debounce = std::make_unique<Utils::DelayAction>(TimerSource() ? *TimerSource() : Platform::OneShotTimerSource::Real());
    // Set only once there is a way to run the save; the early return above schedules nothing.
    DbState::globalSavePending = true;
    debounce->Debounce(300, std::move(invoker), [] { RunGlobalSave(); });
}

void Db::RunGlobalSave()
{
    if (!DbState::globalSavePending)
        return; // run already (flushed before a replay)
    // Cleared before the replay check, so a refresh that comes due during a replay is dropped, not
    // postponed.
    DbState::globalSavePending = false;
    if (DbState::cgPlaying)
        return; // a replay's tables must not become the player's progress
    Save(globalSaveKey);
}

// Does not look at cgPlaying, so it has to run before a replay's tables are loaded, as LoadByApp
// does. The timer is not stopped; its callback finds the flag cleared.
bool Db::FlushGlobalSave()
{
    if (!DbState::globalSavePending)
        return false;
    DbState::globalSavePending = false;
    Save(globalSaveKey);
    return true;
}

// Keeps the invoker and the timer source, so the next RestartGlobalSave builds its debounce from
// them again.
void Db::Reset()
{
    _cache = Cache();
    _dbConfig.clear();
    DbState::Forget();
    DebounceSaveGlobal().reset();
    DbState::globalSavePending = false;
    DbState::cgPlaying = false;
}

} // namespace Render::Models
