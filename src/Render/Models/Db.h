#pragma once
// The game database facade: keys, typed reads and writes, the language setting, save slots, the
// global save, the CG table and the installation of the game tables from the description's schema.
// Everything runs on the main thread; only the timer of the deferred global save expires on a worker,
// and its action is handed to the main thread.
//
// Keys are dotted paths database.table.field.id ("db.hero.hp.1"), completed from shorter forms:
// "gold" -> db.base.gold.1, "hero.hp" -> db.hero.hp.1, "sys.env.music" -> sys.env.music.1. Every
// character other than a letter, a digit, "_", "." and "/" is dropped first; five or more parts
// address nothing. The field "/count" reads the number of rows of the table.
//
// Sources: Db/Path.cpp (keys, accessors), Db/Get.cpp, Db/Set.cpp (typed writes, rounding, language),
// Db/Save.cpp (slots, load, the global save), Db/Install.cpp (schema install, CG table).
#include "Render/Database/DataAccessObject.h"
#include "Render/Structs/Game/Root.h"

#include "Platform/Core/OneShotTimer.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Render::Models {

using Json = Render::Database::Json;

// A parsed database key. A key that addresses nothing has empty texts and id 0.
struct PathStruct {
    int id = 0;
    std::string dbName;
    std::string tableName;
    std::string fieldName;
};

// The stored database state inside save rows and CG rows: {"db": {table: [rows]}, "game_log": [rows]}.
struct CacheApp {
    Json db = Json::object();
    Json game_log = Json::array();

    [[nodiscard]] Json ToJson() const;
};

// The pending save state.
struct Cache {
    std::string currentSceneUuid;
    std::string snapshot;
    std::string key;
    CacheApp app;
    Json sounds = nullptr; // the sounds of the last save given sounds; null before
};

// A schema whose effective maximum lies below its minimum: the write stores nothing.
class DbSchemaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Db {
public:
    using Schema = Structs::Game::MapOf<Structs::Game::DbSchema>;
    // Hands a callback to the main thread (the director installs one that posts to the main queue).
    using Invoker = std::function<void(std::function<void()>)>;

    static Cache _cache;
    static Schema _dbConfig;
    static constexpr std::string_view globalSaveKey = "global";
    // The 1 x 1 black PNG stored when a save has no screenshot.
    static constexpr std::string_view emptySnapshot =
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNk+A8AAQUBAScY42YAAAAASUVORK5CYII=";

    // ---- keys (Db/Path.cpp) ----
    // The full key, or "" for a key of five or more parts.
    [[nodiscard]] static std::string FormatPath(std::string_view key, std::string_view separator = ".");
    // The parsed key, cached under the key as written (the cache is never emptied).
    [[nodiscard]] static const PathStruct& PathParse(std::string_view key, std::string_view separator = ".");
    // The accessor of a table: any table of "db"; "save", "env", "cg", "game_log" of "sys"; otherwise
    // null. Accessors are kept by Db for the whole run.
    [[nodiscard]] static Database::DataAccessObject* GetDao(std::string_view dbName, std::string_view tableName);
    // The schema property of a game table's field, or null.
    [[nodiscard]] static const Structs::Game::DbSchemaProperty* GetProperty(std::string_view tableName, std::string_view fieldName);

    // ---- reads (Db/Get.cpp) ----
    // The value of the key (a copy), the schema default of a "db" field the row lacks, the row count
    // of "/count", or nothing. With needTranslate, a text is translated by the row's "t" list.
    [[nodiscard]] static std::optional<Json> Get(std::string_view key, bool needTranslate = false);
    // The "language" of the settings row as text; "" when the row has none; nothing without the row.
    [[nodiscard]] static std::optional<std::string> GetLanguage();

    // ---- writes (Db/Set.cpp) ----
    // Stores the value typed by the schema and returns the stored value; nothing when nothing was
    // stored (unknown database or table, missing "db" row, "db" field without schema type), so the
    // caller fires no watchers. Throws DbSchemaError, storing nothing, when a schema's maximum lies
    // below its minimum. An accepted "db" write restarts the deferred global save unless a CG replay
    // is playing (the argument, or the director's flag).
    static std::optional<Json> Set(std::string_view key, Json value, bool isCgPlaying = false);
    // The value rounded on its 7-digit decimal form to `precision` places: "ceil", "floor",
    // "rounddown" (toward zero), "roundup" (away from zero), anything else to nearest, halves away
    // from zero. The result is the double nearest to the rounded decimal.
    [[nodiscard]] static double ApplyRounding(double value, int precision, std::string_view mode);
    // Sets the translation locale and writes language and selectLanguage into the settings row,
    // creating it when there is none.
    static void SetLanguage(std::string_view language, std::string_view selectLanguage);

    // ---- saves (Db/Save.cpp) ----
    static std::string SetCurrentSceneUuid(std::string uuid);
    // A blank text stores emptySnapshot.
    static std::string SetCurrentSnapshot(std::string snapshot);
    // A deep copy of every "db" table and of the backlog.
    [[nodiscard]] static CacheApp GetCurrentApp();
    // Writes the save row of the key; the sounds, when given (an empty list too), become the save's
    // sounds and those of later saves made without sounds.
    static void Save(std::string_view key);
    static void Save(std::string_view key, const std::vector<Structs::Game::Element>& sounds);
    // Writes the save row of the key from a state taken earlier: its scene, tables, backlog and sounds.
    static void Save(std::string_view key, const std::string& sceneUuid, const CacheApp& app,
                     const std::vector<Structs::Game::Element>& sounds);
    [[nodiscard]] static std::optional<Json> GetSaveByKey(std::string_view key);
    // Restores the save row of the key and returns it; nothing (and no change) without a row or "app".
    static std::optional<Json> Load(std::string_view key);
    // Puts a stored state back: every table but the keepAlive ones (all of them for "global" and
    // "cg"), and the backlog.
    static void LoadByApp(const Json& app, std::string_view key);

    // The global save: the director's main-thread invoker and its CG replay flag. While a replay
    // plays, writes do not restart the timer and a timer that fires skips the refresh.
    // Without an invoker, the action is posted to the main queue of the engine that is current when
    // the timer is started.
    static void SetMainThreadInvoker(Invoker invoker);
    // The timers of the global save (tests hand in a virtual-time source); drops a pending save.
    static void SetTimerSource(Platform::OneShotTimerSource& timers);
    static void SetCgPlaying(bool playing);
    [[nodiscard]] static bool IsCgPlaying();
    // Runs a pending global save at once (before a CG replay loads its state). True when one ran.
    static bool FlushGlobalSave();
    [[nodiscard]] static bool IsGlobalSavePending();

    // ---- install (Db/Install.cpp) ----
    // Stores the schema and rebuilds the game tables (the flag has no effect).
    static void Install(const Schema& schema, bool init = true);
    // keepAlive tables from the global row (their schema defaults when the row lacks them), every
    // other table of the schema from its defaults, the backlog empty.
    static void Init(const Schema& schema);
    // Rebuilds the CG table from the description, keeping unlock flags and replay states by uuid.
    static void InstallCg(const Structs::Game::Root& game);
    static void SetCgUnlock(std::string_view uuid);
    [[nodiscard]] static std::optional<Json> GetCGByUUID(std::string_view uuid);

    // ---- the "db" job (Db/RunJob.cpp) ----
    // Evaluates the job's from.from (translated by its `t` list) as a template with the parameters
    // and writes it to the job's `to`; returns the evaluated text, nothing when `to` is blank.
    static std::optional<std::string> RunJob(const Structs::Game::Job& job, const Structs::Game::JsonMap* parameters,
                                             bool isCgPlaying = false);

    // Forgets the schema, the pending save state, the accessors and the global save timer (tests and
    // a full restart of the player).
    static void Reset();

private:
    static void WriteSave(std::string_view key, const std::string& sceneUuid);
    static void RestartGlobalSave();
    static void RunGlobalSave();
};

} // namespace Render::Models
