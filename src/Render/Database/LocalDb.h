#pragma once
// The one store of the player's databases. Every database lives in a memory cache (CacheDb) and is
// read from its file the first time it is asked for; only an explicit Save writes a file.
//
// Files: a database named N lives in <persistent data folder>/<app uuid>-N. Only "sys" (the save file)
// is ever written: indented JSON {table: [rows]}, UTF-8 beginning with a byte-order mark, replaced
// atomically (temporary file, flush, rename). No file is touched before Init has set the folder, and a
// change of folder empties the cache.
//
// Reading skips the byte-order mark and trims white space around the document on purpose: a file
// that ends in a line break (as an editor leaves it) is read with its rows, not taken as an empty
// database, which the next save would write over the player's progress.
//
// An unreadable file (not JSON, not an object of lists of rows, or nested too deep) is kept: it is
// copied once to <name>.corrupt before anything can overwrite it, and the database reads as empty
// (not cached, so the next access reads the file again). A file that exists but cannot be read at
// all, or whose copy fails, is never replaced: writes to it fail until a later read succeeds.
#include "Render/Database/CacheDb.h"
#include "Render/Database/FileStore.h"
#include "Render/Database/SyncDatabase.h"

#include <filesystem>
#include <set>
#include <string_view>

namespace Render::Database {

class LocalDb final : public SyncDatabase {
public:
    // The content assumed for a missing or blank file.
    static constexpr std::string_view _defaultJsonStr = "{}";

    [[nodiscard]] static LocalDb& Singleton();

    // Points the store at the game: base path = persistent data folder + "/" + the uuid's file name.
    // A different base path than before empties the cache.
    static void Init(std::string_view uuid);
    // Back to the state before the first Init: no folder, nothing cached, nothing remembered about
    // files (tests and a full restart of the player). The file access and data folder stay.
    static void Reset();

    // The database of the name (read from its file on first use), or null when nothing is cached and
    // the file cannot be read.
    [[nodiscard]] static DatabasePtr Get(const std::string& name);
    [[nodiscard]] static DatabasePtr Load(const std::string& name);
    // Put the database into the cache under the name; no file is touched.
    static void Set(const std::string& name, DatabasePtr database);
    static void Save(const std::string& name, DatabasePtr database);
    // Writes the cached database of the name to its file (reading the file first when nothing is
    // cached). A failure is logged with the file's name and the system's error text and returned;
    // the cache is unchanged either way.
    static Platform::Status Save(const std::string& name);

    // IDatabase. Update caches and writes the file; Insert caches and writes only when there is no
    // file; Delete drops the cache entry and the file; Destroy empties the cache only.
    [[nodiscard]] DatabasePtr Select(const std::string& name) override;
    Platform::Status Insert(const std::string& name, DatabasePtr database) override;
    Platform::Status Update(const std::string& name, DatabasePtr database) override;
    Platform::Status Delete(const std::string& name) override;
    void Destroy() override;

    // The persistent data folder (the shell sets it from the platform's storage or --data);
    // $XDG_DATA_HOME/storyplayer, else $HOME/.local/share/storyplayer, when never set.
    static void SetPersistentDataPath(std::filesystem::path folder);
    [[nodiscard]] static std::filesystem::path PersistentDataPath();
    // Replaces the file access (tests install failing writers). Returns the previous one.
    static std::shared_ptr<FileStore> SetFileStore(std::shared_ptr<FileStore> files);

    // Empty until Init has run.
    [[nodiscard]] const std::string& BaseSavePath() const { return baseSavePath; }
    // baseSavePath + "-" + name.
    [[nodiscard]] std::filesystem::path FilePath(std::string_view name) const;
    [[nodiscard]] static std::filesystem::path CorruptPath(const std::filesystem::path& file);

    // The file name of a game's uuid: the uuid itself when it holds only letters, digits, ".", "_" and
    // "-" and is not "." or ".."; otherwise every other byte becomes "_", followed by "-" and eight hex
    // digits of a hash of the uuid.
    [[nodiscard]] static std::string SafeFileName(std::string_view uuid);

    // The whole file text of a database: byte-order mark and indented JSON.
    [[nodiscard]] static std::string FileText(const Json& database);

private:
    LocalDb();
    DatabasePtr ReadFile(const std::string& name);
    void KeepCorrupt(const std::filesystem::path& file);
    // Writes the file, unless it is one that could not be read or kept in this run.
    Platform::Status WriteFile(const std::filesystem::path& path, const Json& database);

    std::string baseSavePath;
    std::unique_ptr<IDatabase> _cacheDb;
    std::shared_ptr<FileStore> m_files;
    std::filesystem::path m_dataFolder;
    std::set<std::string> m_keptCorrupt;
    // Files that exist but could not be read, or unreadable ones whose copy failed: never replaced
    // until a later read succeeds.
    std::set<std::string> m_notReplaced;
    std::set<std::string> m_reportedNames;
};

} // namespace Render::Database
