/*
 * Tests how the store moves a game's tables between its cache and the save file, and above all
 * that a failure on the way leaves the old bytes in place. A typical test writes the file by hand,
 * empties the cache so that the next Get must read the disk, changes rows, calls Save and compares
 * the bytes. Destroy drops the cache alone; Reset begins a new run, and after it the disk is not
 * used until Init names the game. File errors come from FileStore subclasses given to
 * SetFileStore, and null brings back the real file access.
 */
#include "DatabaseFixture.h"

#include "Render/Database/DataAccessObject.h"
#include "Render/Database/Sys/Save.h"

#include "Platform/Core/Console.h"

#include <set>
#include <unistd.h>

using DatabaseTesting::ReadBytes;
using DatabaseTesting::WriteBytes;
using Render::Database::DataAccessObject;
using Render::Database::Json;
using Render::Database::LocalDb;
using Platform::Status;

namespace {

using LocalDbTest = DatabaseTesting::StoreTest;

// The UTF-8 mark that the store writes before the JSON text. On reading it is accepted but not
// required, as several tests write files without it.
constexpr std::string_view Bom = "\xEF\xBB\xBF";

// Fails the way a full disk or a crash would: after half the bytes, or at the rename.
class FailingFiles : public Render::Database::FileStore {
public:
    enum class Failure { HalfWrite, Rename };
    explicit FailingFiles(Failure failure)
        : m_failure(failure)
    {
    }

protected:
    // Half of the bytes really reach the disk before the error is returned, so the store is left
    // with a partly written file to clean up.
    Status WriteBytes(int descriptor, std::string_view bytes) override
    {
        if (m_failure != Failure::HalfWrite)
            return FileStore::WriteBytes(descriptor, bytes);
        (void)FileStore::WriteBytes(descriptor, bytes.substr(0, bytes.size() / 2));
        return Platform::Failure("No space left on device");
    }
    // At this point all bytes have been written without error; the last step, putting them in the
    // old file's place, is what fails.
    Status Rename(const std::filesystem::path& from, const std::filesystem::path& to) override
    {
        if (m_failure != Failure::Rename)
            return FileStore::Rename(from, to);
        return Platform::Failure("Input/output error");
    }

private:
    Failure m_failure;
};

// Counts every file access, to show when the store touches the disk.
class CountingFiles : public Render::Database::FileStore {
public:
    // Both counters are mutable because the overridden read and existence checks are const.
    mutable int reads = 0;
    mutable int others = 0; // existence checks, writes, renames, deletes
    [[nodiscard]] Platform::Result<std::optional<std::string>> ReadAll(const std::filesystem::path& path) const override
    {
        ++reads;
        return FileStore::ReadAll(path);
    }
    [[nodiscard]] bool Exists(const std::filesystem::path& path) const override
    {
        ++others;
        return FileStore::Exists(path);
    }
    Status Remove(const std::filesystem::path& path) override
    {
        ++others;
        return FileStore::Remove(path);
    }

protected:
    Status WriteBytes(int descriptor, std::string_view bytes) override
    {
        ++others;
        return FileStore::WriteBytes(descriptor, bytes);
    }
    Status Rename(const std::filesystem::path& from, const std::filesystem::path& to) override
    {
        ++others;
        return FileStore::Rename(from, to);
    }
};

// Reads the first `goodReads` times, then fails the way a bad sector does.
class FailingReads : public Render::Database::FileStore {
public:
    explicit FailingReads(int goodReads)
        : m_goodReads(goodReads)
    {
    }
    [[nodiscard]] Platform::Result<std::optional<std::string>> ReadAll(const std::filesystem::path& path) const override
    {
        // Counts down with each read: a start value of 1 lets one read through and fails the
        // second, and 0 fails from the first.
        if (m_goodReads-- > 0)
            return FileStore::ReadAll(path);
        return Platform::Failure("Input/output error");
    }

private:
    mutable int m_goodReads;
};

// The names in a folder: shows a temporary file left behind.
std::set<std::string> FileNames(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Puts one row into the cached save table, or changes the row with that key. Callers follow it
// with LocalDb::Save when the row is to reach the file. Its values cover a real number, text
// outside ASCII and an empty list.
void PutSaveRow(std::string key)
{
    Render::Database::Sys::Save saves;
    (void)saves.UpdateOrCreateOne({{"key", key}}, {{"key", key}, {"real", 1.0}, {"text", "日本"}, {"empty", Json::array()}});
}

} // namespace

// Fixes the exact bytes of the format: the mark, two blanks per level, members in the order given,
// 1.0 with its fraction, Japanese text unescaped, empty lists and objects on one line, and no
// final line break.
TEST_F(LocalDbTest, SaveFileIsIndentedJsonWithAByteOrderMark)
{
    Render::Database::Sys::Save saves;
    saves.Set(Json::parse(R"([{"key":"1","real":1.0,"whole":2,"text":"日本","list":[],"obj":{}}])"));
    ASSERT_TRUE(LocalDb::Save("sys"));
    const std::string expected = std::string(Bom) +
                                 "{\n"
                                 "  \"save\": [\n"
                                 "    {\n"
                                 "      \"key\": \"1\",\n"
                                 "      \"real\": 1.0,\n"
                                 "      \"whole\": 2,\n"
                                 "      \"text\": \"日本\",\n"
                                 "      \"list\": [],\n"
                                 "      \"obj\": {}\n"
                                 "    }\n"
                                 "  ]\n"
                                 "}";
    EXPECT_EQ(ReadBytes(SaveFile()), expected);
    // The save file must be alone in its folder, so no temporary file was left beside it.
    EXPECT_EQ(FileNames(SaveFile().parent_path()), std::set<std::string>{SaveFile().filename().string()});

    // Read back in a fresh run: the same tables, rows and kinds; a table the player does not know stays.
    WriteBytes(SaveFile(), std::string(Bom) + R"({"save":[{"key":"1","real":1.0}],"other":[{"x":1}]})" + "\n\t ");
    // Without this, Get would answer from the cache and the file just written by hand would never
    // be read.
    LocalDb::Singleton().Destroy();
    const auto database = LocalDb::Get("sys");
    ASSERT_TRUE(database->contains("other"));
    EXPECT_TRUE((*database)["save"][0]["real"].is_number_float());
    ASSERT_TRUE(LocalDb::Save("sys"));
    EXPECT_NE(ReadBytes(SaveFile()).find("\"other\""), std::string::npos);
}

TEST_F(LocalDbTest, MissingOrBlankFilesReadAsEmptyWithoutAMessage)
{
    Platform::ConsoleCapture capture;
    // A default string_view has a null data pointer, which stands here for no file at all; the
    // others are written as they are, down to a file that holds the mark alone.
    for (std::string_view content : {std::string_view(), std::string_view("   \n"), std::string_view("{}\n"), Bom}) {
        std::filesystem::remove(SaveFile());
        if (content.data())
            WriteBytes(SaveFile(), content);
        LocalDb::Singleton().Destroy();
        EXPECT_TRUE(LocalDb::Get("sys")->empty());
    }
    EXPECT_TRUE(capture.Lines().empty());
    // A file without content is not damaged, so no copy of it is set aside.
    EXPECT_FALSE(std::filesystem::exists(LocalDb::CorruptPath(SaveFile())));
}

TEST_F(LocalDbTest, WhiteSpaceAroundTheDocumentKeepsTheProgress)
{
    // A save file an editor gave a final line break (or one with blanks before the document) is
    // read, not taken as empty: the next save would otherwise write the progress away.
    Platform::ConsoleCapture capture;
    for (std::string_view around : {std::string_view("\n"), std::string_view(" \r\n\t")}) {
        // The first blanks stand between the mark and the document, so the reader has to skip them
        // after the mark has been taken off.
        WriteBytes(SaveFile(), std::string(Bom) + std::string(around) + R"({"save": [{"key": "1"}]})" + std::string(around));
        LocalDb::Singleton().Destroy();
        EXPECT_EQ((*LocalDb::Get("sys"))["save"][0]["key"], "1");
        ASSERT_TRUE(LocalDb::Save("sys"));
        EXPECT_NE(ReadBytes(SaveFile()).find("\"key\": \"1\""), std::string::npos) << "the next save keeps the row";
    }
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(LocalDbTest, UnreadableFileIsKeptBeforeItIsOverwritten)
{
    const std::string damaged = std::string(Bom) + R"({"save":[{"key":"1","snap)"; // cut off mid-write
    WriteBytes(SaveFile(), damaged);
    Platform::ConsoleCapture capture;

    EXPECT_TRUE(LocalDb::Get("sys")->empty());
    // The message has to name the query, the damaged file and the copy, so a player's data can be
    // found again.
    EXPECT_TRUE(capture.Contains("query=sys"));
    EXPECT_TRUE(capture.Contains(SaveFile().string()));
    EXPECT_TRUE(capture.Contains(LocalDb::CorruptPath(SaveFile()).string()));
    // The copy holds the damaged bytes unchanged, the mark included.
    EXPECT_EQ(ReadBytes(LocalDb::CorruptPath(SaveFile())), damaged);

    // Play goes on: the next save replaces the damaged file, the kept copy stays.
    PutSaveRow("1");
    ASSERT_TRUE(LocalDb::Save("sys"));
    EXPECT_EQ(ReadBytes(LocalDb::CorruptPath(SaveFile())), damaged);
    EXPECT_NE(ReadBytes(SaveFile()).find("\"key\": \"1\""), std::string::npos);
}

// This is valid JSON, but the table is an object where a list of rows belongs. It is handled like
// a damaged file, as code that expects rows could not use it.
TEST_F(LocalDbTest, WrongShapeIsUnreadableAndCopiedOnlyOnce)
{
    const std::string wrongShape = R"({"save":{"key":"1"}})";
    WriteBytes(SaveFile(), wrongShape);
    Platform::ConsoleCapture capture;
    EXPECT_TRUE(LocalDb::Get("sys")->empty());
    EXPECT_EQ(ReadBytes(LocalDb::CorruptPath(SaveFile())), wrongShape);
    // Not cached, so the next access reads again, but the kept copy is not made twice.
    std::filesystem::remove(LocalDb::CorruptPath(SaveFile()));
    EXPECT_TRUE(LocalDb::Get("sys")->empty());
    // The test deleted the first copy, so one made by the second read would show here.
    EXPECT_FALSE(std::filesystem::exists(LocalDb::CorruptPath(SaveFile())));
    EXPECT_EQ(capture.Count("is kept as"), 1u);
}

// A new text is written beside the old file and takes its place by a rename. Whichever of the two
// steps fails, the old file keeps its bytes, the temporary one is removed, and the error is both
// returned and logged.
TEST_F(LocalDbTest, FailedWritesLeaveTheOldFileWhole)
{
    PutSaveRow("1");
    ASSERT_TRUE(LocalDb::Save("sys"));
    const std::string before = ReadBytes(SaveFile());

    for (auto failure : {FailingFiles::Failure::HalfWrite, FailingFiles::Failure::Rename}) {
        (void)LocalDb::SetFileStore(std::make_shared<FailingFiles>(failure));
        // Changes the cached rows before the failing save. The second round finds key "2" already
        // there and updates it, so the table has 2 rows in both rounds.
        PutSaveRow("2");
        Platform::ConsoleCapture capture;
        Status result = LocalDb::Save("sys");
        EXPECT_FALSE(result);
        EXPECT_FALSE(result.Error().empty());
        EXPECT_TRUE(capture.Contains(SaveFile().string()));
        EXPECT_TRUE(capture.Contains(result.Error()));
        EXPECT_EQ(ReadBytes(SaveFile()), before);
        EXPECT_EQ(FileNames(SaveFile().parent_path()), std::set<std::string>{SaveFile().filename().string()});
        // The cache still holds the new row, so the next good save writes it.
        EXPECT_EQ((*LocalDb::Get("sys"))["save"].size(), 2u);
    }
    (void)LocalDb::SetFileStore(nullptr);
    ASSERT_TRUE(LocalDb::Save("sys"));
    EXPECT_NE(ReadBytes(SaveFile()).find("\"key\": \"2\""), std::string::npos);
}

// Save has to load the file before writing when nothing is cached; writing the empty cache would
// wipe the env row. The content is in the store's own format, so the bytes can be compared
// exactly.
TEST_F(LocalDbTest, SaveBeforeAnyAccessWritesTheFileBack)
{
    const std::string content = std::string(Bom) + "{\n  \"env\": [\n    {\n      \"id\": 1\n    }\n  ]\n}";
    WriteBytes(SaveFile(), content);
    ASSERT_TRUE(LocalDb::Save("sys"));
    EXPECT_EQ(ReadBytes(SaveFile()), content);
}

// The cache belongs to one folder and game. Pointing the store elsewhere must drop it, or rows of
// one place would be saved into the other, while repeating the same Init must not cost unsaved
// rows.
TEST_F(LocalDbTest, ANewFolderEmptiesTheCacheAndTheSameFolderKeepsIt)
{
    WriteBytes(SaveFile(), R"({"env":[{"id":1}]})");
    auto counting = std::make_shared<CountingFiles>();
    (void)LocalDb::SetFileStore(counting);
    // This folder does not exist yet, which reads as an empty database.
    LocalDb::SetPersistentDataPath(Folder() / "other");
    LocalDb::Init("game");
    EXPECT_TRUE(LocalDb::Get("sys")->empty());
    PutSaveRow("1");
    EXPECT_EQ((*LocalDb::Get("sys"))["save"].size(), 1u);

    // Back to the first folder: the cache of the other one is gone, the file there is read.
    LocalDb::SetPersistentDataPath(Folder());
    LocalDb::Init("game");
    const int readsBefore = counting->reads;
    EXPECT_EQ((*LocalDb::Get("sys"))["env"][0]["id"], 1);
    EXPECT_FALSE(LocalDb::Get("sys")->contains("save"));
    // Two Gets cost one read: the first fills the cache and the second is answered from it.
    EXPECT_EQ(counting->reads, readsBefore + 1);
    // The same folder again keeps the cache.
    LocalDb::Init("game");
    EXPECT_TRUE(LocalDb::Get("sys")->contains("env"));
    EXPECT_EQ(counting->reads, readsBefore + 1);
}

// Names made of plain letters, digits, dash, dot and underscore stay as they are, except "." and
// "..". All others are changed and get 9 more characters, so "a/b" with 3 bytes becomes a name of
// 12 and the empty one a name of 9.
TEST_F(LocalDbTest, UuidsThatCannotNameAFileAreMappedOnce)
{
    struct Case {
        std::string uuid;
        bool kept;
    };
    const Case cases[] = {
        {"3f2a-b.c_D", true}, {"../../etc/passwd", false}, {"..", false}, {".", false}, {"", false},
        {"a/b", false}, {"ü", false},
    };
    for (const Case& c : cases) {
        const std::string name = LocalDb::SafeFileName(c.uuid);
        if (c.kept) {
            EXPECT_EQ(name, c.uuid);
            continue;
        }
        EXPECT_EQ(name.find('/'), std::string::npos) << c.uuid;
        EXPECT_NE(name, ".");
        EXPECT_NE(name, "..");
        EXPECT_EQ(name.size(), c.uuid.size() + 9) << name;
        EXPECT_EQ(name, LocalDb::SafeFileName(c.uuid)); // stable, so the game finds its save again
    }
    // The two differ in the forbidden character alone; mapped to the same name, two games would
    // share one save file.
    EXPECT_NE(LocalDb::SafeFileName("a/b"), LocalDb::SafeFileName("a:b"));

    Platform::ConsoleCapture capture;
    LocalDb::Init("../x");
    LocalDb::Init("../x");
    // The changed name is reported at the first Init and not again for the same game.
    EXPECT_EQ(capture.Lines().size(), 1u);
    PutSaveRow("1");
    ASSERT_TRUE(LocalDb::Save("sys"));
    // The file lies inside the test's folder, so the ".." in the name did not lead out of it.
    EXPECT_TRUE(std::filesystem::exists(Folder() / (LocalDb::SafeFileName("../x") + "-sys")));
}

TEST_F(LocalDbTest, InsertWritesOnlyANewFileAndDeleteRemovesIt)
{
    auto first = std::make_shared<Json>(Json::parse(R"({"t":[{"n":1}]})"));
    ASSERT_TRUE(LocalDb::Singleton().Insert("extra", first));
    const auto file = Folder() / "game-extra";
    const std::string written = ReadBytes(file);
    ASSERT_FALSE(written.empty());
    // Empties the cache, so it must be the file on disk that keeps the second Insert from writing.
    LocalDb::Singleton().Destroy();
    ASSERT_TRUE(LocalDb::Singleton().Insert("extra", std::make_shared<Json>(Json::object())));
    EXPECT_EQ(ReadBytes(file), written);
    ASSERT_TRUE(LocalDb::Singleton().Delete("extra"));
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(LocalDbTest, ASaveFileThatIsNoFileIsReportedNeverOverwritten)
{
    // A folder with content stands where the save file should be, so it can be neither read as a
    // file nor replaced by one.
    std::filesystem::create_directories(SaveFile() / "inside");
    Platform::ConsoleCapture capture;
    EXPECT_TRUE(LocalDb::Get("sys")->empty());
    EXPECT_TRUE(capture.Contains("query=sys"));
    PutSaveRow("1");
    Status result = LocalDb::Save("sys");
    EXPECT_FALSE(result);
    EXPECT_TRUE(std::filesystem::is_directory(SaveFile() / "inside"));
}

// The limit is 2000 levels: 1997 and the three around them reach it exactly, 1998 make 2001 and
// are refused. At 200,000, a reader that calls itself for each level without a limit could run out
// of stack. Refused files are kept as a copy, like other damaged ones.
TEST_F(LocalDbTest, NestingIsLimitedSoADeepFileNeitherCrashesNorIsLost)
{
    // The object, the table and the row open three levels; the value adds the rest.
    struct Case {
        size_t levels;
        bool readable;
    };
    for (const Case c : {Case {1997, true}, Case {1998, false}, Case {200000, false}}) {
        const std::string value = std::string(c.levels, '[') + std::string(c.levels, ']');
        const std::string content = R"({"save":[{"key":"1","deep":)" + value + "}]}";
        WriteBytes(SaveFile(), content);
        LocalDb::Reset(); // a new run, which keeps a damaged file again
        LocalDb::Init("game");
        Platform::ConsoleCapture capture;
        const auto database = LocalDb::Get("sys");
        EXPECT_EQ(database->contains("save"), c.readable) << c.levels;
        ASSERT_TRUE(LocalDb::Save("sys")) << c.levels; // copying and writing it stays on the stack
        if (c.readable) {
            EXPECT_TRUE(capture.Lines().empty());
            // Compared as values because the saved text is indented and the original is not. The
            // bare comparison also keeps a failing check from printing thousands of brackets.
            EXPECT_TRUE(Json::parse(ReadBytes(SaveFile()).substr(Bom.size())) == Json::parse(content));
        } else {
            EXPECT_TRUE(capture.Contains("nested deeper than")) << c.levels;
            EXPECT_TRUE(ReadBytes(LocalDb::CorruptPath(SaveFile())) == content) << c.levels;
        }
    }
}

// When the store could not read the file, or could not copy a damaged one, the file may hold the
// only record of the progress. The game goes on with an empty database, but Save must refuse to
// write over it.
TEST_F(LocalDbTest, AFileThatCouldNotBeReadOrKeptIsNotReplaced)
{
    const std::string damaged = R"({"save":[{"key":"1")";
    struct Case {
        const char* what;
        std::string content;
        int goodReads; // a failing first read, or a damaged file whose copy cannot read it again
    };
    for (const Case& c : {Case {"read error", R"({"save":[{"key":"1"}]})", 0}, Case {"copy fails", damaged, 1}}) {
        WriteBytes(SaveFile(), c.content);
        // A copy left from the round before would hide that this round's copy was not made.
        std::filesystem::remove(LocalDb::CorruptPath(SaveFile()));
        LocalDb::Reset();
        LocalDb::Init("game");
        (void)LocalDb::SetFileStore(std::make_shared<FailingReads>(c.goodReads));
        Platform::ConsoleCapture capture;
        EXPECT_TRUE(LocalDb::Get("sys")->empty()) << c.what;
        PutSaveRow("2");
        Status result = LocalDb::Save("sys");
        EXPECT_FALSE(result) << c.what;
        EXPECT_TRUE(capture.Contains("not replaced")) << c.what;
        EXPECT_EQ(ReadBytes(SaveFile()), c.content) << c.what;
        (void)LocalDb::SetFileStore(nullptr);
    }
    // Deleting the file on purpose (clear all data) ends its protection.
    LocalDb::Reset();
    LocalDb::Init("game");
    (void)LocalDb::SetFileStore(std::make_shared<FailingReads>(0));
    EXPECT_TRUE(LocalDb::Get("sys")->empty());
    (void)LocalDb::SetFileStore(nullptr);
    // The file still has the damaged text of the last round, which is set aside here and written
    // back after the delete has been tested.
    const std::string kept = ReadBytes(SaveFile());
    ASSERT_TRUE(LocalDb::Singleton().Delete("sys"));
    PutSaveRow("4");
    ASSERT_TRUE(LocalDb::Save("sys"));
    WriteBytes(SaveFile(), kept);

    // Once the damaged file reads again and its copy is made, saving goes on.
    LocalDb::Singleton().Destroy();
    // This Get reads the file again, now with the real file access, so the copy succeeds and the
    // next save is allowed.
    EXPECT_TRUE(LocalDb::Get("sys")->empty());
    EXPECT_EQ(ReadBytes(LocalDb::CorruptPath(SaveFile())), damaged);
    PutSaveRow("3");
    ASSERT_TRUE(LocalDb::Save("sys"));
    EXPECT_NE(ReadBytes(SaveFile()).find("\"key\": \"3\""), std::string::npos);
}

// Until Init names the game there is no path to use. Rows live in memory, Insert and Delete
// succeed without a file, and Save fails with a message that names the missing call.
TEST_F(LocalDbTest, NothingTouchesTheDiskBeforeInit)
{
    WriteBytes(SaveFile(), R"({"env":[{"id":1}]})");
    LocalDb::Reset();
    auto counting = std::make_shared<CountingFiles>();
    (void)LocalDb::SetFileStore(counting);

    EXPECT_TRUE(LocalDb::Get("sys")->empty());
    PutSaveRow("1");
    Platform::ConsoleCapture capture;
    EXPECT_FALSE(LocalDb::Save("sys"));
    EXPECT_TRUE(capture.Contains("LocalDb::Init"));
    EXPECT_TRUE(LocalDb::Singleton().Insert("extra", std::make_shared<Json>(Json::object())));
    EXPECT_TRUE(LocalDb::Singleton().Delete("extra"));
    // The sum covers existence checks, writes, renames and deletes as well as reads, so not even a
    // look at the disk is allowed.
    EXPECT_EQ(counting->reads + counting->others, 0);
    EXPECT_TRUE(LocalDb::Singleton().BaseSavePath().empty());

    // Init points the store at the game: what was cached before is gone, the file is read.
    LocalDb::Init("game");
    // The row put in before Init belonged to no game and must not end up in this one's save file.
    EXPECT_FALSE(LocalDb::Get("sys")->contains("save"));
    EXPECT_EQ((*LocalDb::Get("sys"))["env"][0]["id"], 1);
    EXPECT_EQ(counting->reads, 1);
}
