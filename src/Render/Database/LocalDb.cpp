/*
 * Serves named databases from a memory cache backed by one JSON file for each name. Select looks
 * in the cache first and then lets ReadFile load, check and cache the file; Update caches a
 * database and writes it. Init has to run before files are used, as it sets the path prefix; until
 * then only the cache works. A file that could not be read, or whose corrupt content could not be
 * copied aside, is listed in m_notReplaced, and WriteFile refuses to overwrite it.
 */
#include "Render/Database/LocalDb.h"

#include "Render/LogLog.h"

#include <cstdlib>
#include <fmt/format.h>

namespace Render::Database {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// Containers nested deeper than this would exhaust the stack when the database is copied or
// written. Our own files stay well below it: the description is refused past 1000 levels, and a
// save row wraps its values in a few more.
constexpr int MaxNesting = 2000;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::uint32_t HashOf(std::string_view text)
{
    std::uint32_t hash = 2166136261u; // 32-bit FNV-1a: stable across runs and machines
    // Read as unsigned char, so bytes above 127 are not sign-extended and the hash does not depend
    // on the platform's char type.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

// A database read from a file: an object whose members are lists of row objects. Returns the
// reason when the shape is wrong.
std::string ShapeProblem(const Json& database)
{
    if (!database.is_object())
        return "the save file holds no JSON object";
    for (auto table = database.begin(); table != database.end(); ++table) {
        if (!table->is_array())
            return fmt::format("table \"{}\" is not a list of rows", table.key());
        for (const Json& row : *table)
            if (!row.is_object())
                return fmt::format("table \"{}\" holds a row that is not an object", table.key());
    }
    return {};
}

std::filesystem::path DefaultDataFolder()
{
    // An empty variable counts as unset. With neither variable set, the folder is relative to the
    // working directory.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::filesystem::path(data) / "storyplayer";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "storyplayer";
    return std::filesystem::path("storyplayer-data");
}

} // namespace

LocalDb::LocalDb()
    : _cacheDb(std::make_unique<CacheDb>())
    , m_files(std::make_shared<FileStore>())
{
}

LocalDb& LocalDb::Singleton()
{
    static LocalDb instance;
    return instance;
}

std::string LocalDb::SafeFileName(std::string_view uuid)
{
    auto allowed = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    };
    // "." and ".." pass the character test but mean folders, so they are excluded by name.
    bool safe = !uuid.empty() && uuid != "." && uuid != "..";
    for (unsigned char c : uuid)
        safe = safe && allowed(c);
    if (safe)
        return std::string(uuid);
    std::string name;
    name.reserve(uuid.size() + 9);
    for (unsigned char c : uuid)
        name += allowed(c) ? static_cast<char>(c) : '_';
    // The hash of the original text keeps names apart that look alike after the replacement: "a/b"
    // and "a?b" both become "a_b", but their hashes differ.
    return name + fmt::format("-{:08x}", HashOf(uuid));
}

void LocalDb::Init(std::string_view uuid)
{
    LocalDb& self = Singleton();
    const std::string fileName = SafeFileName(uuid);
    // The insert succeeds only the first time, so a repeated Init with the same uuid logs this
    // once until Reset.
    if (fileName != uuid && self.m_reportedNames.insert(std::string(uuid)).second)
        LogLog::Error(fmt::format("LocalDb: the app uuid \"{}\" cannot name a file; saving as \"{}\"", uuid, fileName));
    const std::string base = (PersistentDataPath() / fileName).string();
    // A repeated Init with the same path keeps the cache and its unsaved changes. A new path
    // empties the cache, as databases of one app must not be served or saved under another.
    if (base != self.baseSavePath) {
        self._cacheDb->Destroy();
        self.baseSavePath = base;
    }
}

// Goes back to the state before Init, but keeps the data folder and the file store. Files on disk
// are not touched.
void LocalDb::Reset()
{
    LocalDb& self = Singleton();
    self._cacheDb->Destroy();
    self.baseSavePath.clear();
    self.m_keptCorrupt.clear();
    self.m_notReplaced.clear();
    self.m_reportedNames.clear();
}

// Takes effect at the next Init, which builds the path prefix from the folder. An empty folder
// brings back the default at the next request.
void LocalDb::SetPersistentDataPath(std::filesystem::path folder) { Singleton().m_dataFolder = std::move(folder); }

std::filesystem::path LocalDb::PersistentDataPath()
{
    LocalDb& self = Singleton();
    if (self.m_dataFolder.empty())
        self.m_dataFolder = DefaultDataFolder();
    return self.m_dataFolder;
}

std::shared_ptr<FileStore> LocalDb::SetFileStore(std::shared_ptr<FileStore> files)
{
    LocalDb& self = Singleton();
    std::shared_ptr<FileStore> previous = std::move(self.m_files);
    // Null selects a plain FileStore, so m_files can be used without a null check. The caller can
    // pass the returned store back later to restore it.
    self.m_files = files ? std::move(files) : std::make_shared<FileStore>();
    return previous;
}

std::filesystem::path LocalDb::FilePath(std::string_view name) const
{
    // The prefix "/data/app1" and the name "db" give "/data/app1-db".
    return std::filesystem::path(baseSavePath + "-" + std::string(name));
}

std::filesystem::path LocalDb::CorruptPath(const std::filesystem::path& file)
{
    std::filesystem::path corrupt = file;
    // Appends to the file name itself: "app1-db" becomes "app1-db.corrupt" in the same folder.
    corrupt += ".corrupt";
    return corrupt;
}

std::string LocalDb::FileText(const Json& database)
{
    // Invalid UTF-8 inside a text must not cost the save: it is written as U+FFFD.
    std::string text(ByteOrderMark);
    text += database.dump(2, ' ', false, Json::error_handler_t::replace);
    return text;
}

DatabasePtr LocalDb::Get(const std::string& name) { return Load(name); }

DatabasePtr LocalDb::Load(const std::string& name) { return Singleton().Select(name); }

void LocalDb::Set(const std::string& name, DatabasePtr database)
{
    // Replaces whatever is cached under the name; the cache's own result cannot fail.
    (void)Singleton()._cacheDb->Update(name, std::move(database));
}

// Changes only the cache; the overload that takes just a name writes the file.
void LocalDb::Save(const std::string& name, DatabasePtr database) { Set(name, std::move(database)); }

Platform::Status LocalDb::Save(const std::string& name)
{
    LocalDb& self = Singleton();
    // Get loads a name that is not cached yet. If that read fails, it also bars the file, so the
    // empty database it returns cannot overwrite the old content.
    return self.Update(name, Get(name));
}

DatabasePtr LocalDb::Select(const std::string& name)
{
    if (DatabasePtr cached = _cacheDb->Select(name))
        return cached;
    // This object is not cached, so each call returns a new one until Set stores it.
    if (baseSavePath.empty())
        return std::make_shared<Json>(Json::object()); // before Init: nothing on disk is known yet
    return ReadFile(name);
}

DatabasePtr LocalDb::ReadFile(const std::string& name)
{
    const std::filesystem::path path = FilePath(name);
    Platform::Result<std::optional<std::string>> read = m_files->ReadAll(path);
    if (!read) {
        LogLog::Error(fmt::format("{0} query={1}", read.Error(), name));
        LogLog::Error(fmt::format("LocalDb: cannot read {}: {}; it is not replaced", path.string(), read.Error()));
        m_notReplaced.insert(path.string()); // what it holds is unknown: a write could destroy progress
        return std::make_shared<Json>(Json::object());
    }
    const std::optional<std::string>& content = *read;
    // A missing file is read as the default text, as is one that holds only blanks. The view
    // points into read, which therefore has to outlive the parsing.
    std::string_view text = content ? std::string_view(*content) : _defaultJsonStr;
    // Removed before the blanks, because the mark is not a blank and would stop the trimming at
    // the front.
    if (text.starts_with(ByteOrderMark))
        text.remove_prefix(ByteOrderMark.size());
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    if (text.empty())
        text = _defaultJsonStr;

    std::string problem;
    auto database = std::make_shared<Json>();
    bool tooDeep = false;
    auto limitNesting = [&tooDeep](int depth, Json::parse_event_t event, Json&) {
        const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        // The outermost container has depth 0, so 2000 levels pass and the start of level 2001
        // sets the flag. The flag stays set, so the rest of the text is dropped too.
        if (opens && depth >= MaxNesting)
            tooDeep = true;
        return !tooDeep; // nothing deeper is built
    };
    try {
        *database = Json::parse(text.begin(), text.end(), limitNesting);
        // The depth is tested first, because a cut-off tree could otherwise be reported as a wrong
        // shape.
        problem = tooDeep ? fmt::format("the save file is nested deeper than {} levels", MaxNesting) : ShapeProblem(*database);
    } catch (const Json::exception& failure) {
        problem = failure.what();
    }
    // Syntax errors, excessive depth and wrong shapes all end here. The empty object is not
    // cached, so the next Select reads the file again unless a database has been stored by then.
    if (!problem.empty()) {
        LogLog::Error(fmt::format("{0} query={1}", problem, name));
        KeepCorrupt(path);
        return std::make_shared<Json>(Json::object());
    }
    // A successful read lifts a bar that an earlier failed read or copy put on this file.
    m_notReplaced.erase(path.string());
    (void)_cacheDb->Update(name, database);
    return database;
}

void LocalDb::KeepCorrupt(const std::filesystem::path& file)
{
    if (m_keptCorrupt.contains(file.string()))
        return; // kept already in this run; the file may since hold our own write
    const std::filesystem::path corrupt = CorruptPath(file);
    if (Platform::Status copied = m_files->Copy(file, corrupt); !copied) {
        // Its only copy: it is not replaced, and the next read tries to keep it again.
        m_notReplaced.insert(file.string());
        LogLog::Error(fmt::format("LocalDb: the unreadable file {} could not be kept as {}: {}; it is not replaced",
                                  file.string(), corrupt.string(), copied.Error()));
        return;
    }
    // Recorded only after the copy has succeeded; from then on the original may be overwritten, so
    // its bar is lifted.
    m_keptCorrupt.insert(file.string());
    m_notReplaced.erase(file.string());
    LogLog::Error(fmt::format("LocalDb: the unreadable file {} is kept as {}; starting from an empty database",
                              file.string(), corrupt.string()));
}

Platform::Status LocalDb::WriteFile(const std::filesystem::path& path, const Json& database)
{
    // The refusal comes back as a failure, which Insert and Update log and return.
    if (m_notReplaced.contains(path.string()))
        return Platform::Failure("the file could not be read or kept, so it is not replaced");
    return m_files->WriteAtomic(path, FileText(database));
}

Platform::Status LocalDb::Insert(const std::string& name, DatabasePtr database)
{
    (void)_cacheDb->Insert(name, database);
    if (baseSavePath.empty() || !database)
        return {};
    const std::filesystem::path path = FilePath(name);
    // An existing file is left as it is, even when its content differs from the database just
    // offered to the cache.
    if (m_files->Exists(path))
        return {};
    Platform::Status written = WriteFile(path, *database);
    if (!written)
        LogLog::Error(fmt::format("LocalDb: cannot write {}: {}", path.string(), written.Error()));
    return written;
}

Platform::Status LocalDb::Update(const std::string& name, DatabasePtr database)
{
    if (!database)
        return Platform::Failure("no database named " + name);
    (void)_cacheDb->Update(name, database);
    // The database is cached by now, so it remains usable in memory although the call reports a
    // failure.
    if (baseSavePath.empty()) {
        LogLog::Error(fmt::format("LocalDb: cannot write \"{}\": no save folder before LocalDb::Init", name));
        return Platform::Failure("no save folder before LocalDb::Init");
    }
    const std::filesystem::path path = FilePath(name);
    // A failed write does not undo the caching: memory then holds newer data than the file, and a
    // later Save can try again.
    Platform::Status written = WriteFile(path, *database);
    if (!written)
        LogLog::Error(fmt::format("LocalDb: cannot write {}: {}", path.string(), written.Error()));
    return written;
}

Platform::Status LocalDb::Delete(const std::string& name)
{
    (void)_cacheDb->Delete(name);
    // Without a path prefix there is no file to address, so removing the cache entry is the whole
    // job.
    if (baseSavePath.empty())
        return {};
    Platform::Status removed = m_files->Remove(FilePath(name));
    if (!removed)
        LogLog::Error(fmt::format("LocalDb: cannot delete {}: {}", FilePath(name).string(), removed.Error()));
    else
        m_notReplaced.erase(FilePath(name).string()); // deleted on purpose: nothing is left to keep
    return removed;
}

// Drops the cached handles without saving. Files stay, and a database that a caller still holds
// lives on through its own handle.
void LocalDb::Destroy() { _cacheDb->Destroy(); }

} // namespace Render::Database
