/*
 * Runs the same persistence checks over two text stores, the protected one and the preferences,
 * then tests where they differ: the mode of the file and the reading of integers. A table pairs
 * each store's factory with its file name, so a shared test can reopen a store on the same folder
 * or tamper with the file behind it. Persistence is shown by building a second store on the
 * folder, which can know the values only from disk.
 */
#include "Platform/Storage/Preferences.h"
#include "Platform/Storage/ProtectedStore.h"

#include "Platform/Archive/TestFiles.h"
#include "Platform/Core/Console.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>

using namespace Platform::Storage;
using TestFiles::TempDir;
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

fs::perms Mode(const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; }

// Sets the process's umask while it lives.
class Umask {
public:
    explicit Umask(mode_t mask) : m_previous(::umask(mask)) {}
    // Runs on an early return from an ASSERT too; the mask belongs to the whole process and would
    // carry over into later tests.
    ~Umask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

using MakeStore = std::function<std::unique_ptr<TextStore>(const fs::path& folder)>;

struct Kind {
    const char* name;
    MakeStore make;
    std::string_view fileName;
};

const Kind Kinds[] = {
    {"protected store", [](const fs::path& folder) { return std::make_unique<ProtectedStore>(folder); },
     ProtectedStore::FileName},
    {"preferences", [](const fs::path& folder) { return std::make_unique<Preferences>(folder); },
     Preferences::FileName},
};

} // namespace

TEST(Stores, ValuesOutliveTheStoreAndAFailedWriteKeepsTheOldValue)
{
    for (const Kind& kind : Kinds) {
        SCOPED_TRACE(kind.name);
        TempDir dir;
        const fs::path folder = dir / "data" / "nested";
        {
            auto store = kind.make(folder);
            // Neither folder nor file exists yet, and a missing key reads as an empty text.
            EXPECT_EQ(store->GetString("token"), "");
            ASSERT_TRUE(store->SetString("token", "tok-1"));
            // Quotes and line breaks must be escaped in the JSON file to come back unchanged.
            ASSERT_TRUE(store->SetString("user", "{\n  \"uuid\": \"u\"\n}"));
            ASSERT_TRUE(store->SetString("token", "tok-2"));
        }
        auto store = kind.make(folder);
        EXPECT_EQ(store->GetString("token"), "tok-2");
        EXPECT_EQ(store->GetString("user"), "{\n  \"uuid\": \"u\"\n}");
        auto text = TestFiles::ReadFile(folder / std::string(kind.fileName));
        EXPECT_TRUE(Json::parse(text.begin(), text.end()).is_object());

        // The file cannot be replaced (a folder took its name): the error names it, nothing changes.
        fs::remove(folder / std::string(kind.fileName));
        // The inner folder keeps the blocking one from being empty, so it cannot just be removed
        // to make room.
        fs::create_directories(folder / std::string(kind.fileName) / "blocker");
        Platform::Status failed = store->SetString("token", "tok-3");
        ASSERT_FALSE(failed);
        EXPECT_NE(failed.Error().find(std::string(kind.fileName)), std::string::npos) << failed.Error();
        // The file is gone, so this answer comes from memory, where the failed write must not have
        // left tok-3.
        EXPECT_EQ(store->GetString("token"), "tok-2");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1); // no temporary left
    }
}

TEST(Stores, AnUnreadableFileIsAWarningAndAnEmptyStoreThatTheNextWriteReplaces)
{
    for (const Kind& kind : Kinds) {
        // Text that is no JSON, JSON that is not an object, an empty file and an object cut short.
        for (const char* content : {"not json", "[1, 2]", "", "{\"token\": "}) {
            SCOPED_TRACE(std::string(kind.name) + ": " + content);
            TempDir dir;
            TestFiles::WriteFile(dir / std::string(kind.fileName), content);
            // Set up before the store, which reads its file and warns while it is being made.
            Platform::ConsoleCapture capture;
            auto store = kind.make(dir.Path());
            EXPECT_TRUE(capture.Contains((dir / std::string(kind.fileName)).string()));
            EXPECT_EQ(store->GetString("token"), "");
            ASSERT_TRUE(store->SetString("token", "tok"));
            EXPECT_EQ(kind.make(dir.Path())->GetString("token"), "tok");
        }
    }
}

TEST(ProtectedStore, TheFileIsReadableByItsOwnerOnlyWhateverTheUmask)
{
    // A mask of 0 takes no bits away, so only the store's own choice can keep others out.
    Umask permissive(0);
    TempDir dir;
    const fs::path file = dir / std::string(ProtectedStore::FileName);
    TestFiles::WriteFile(file, "{\"token\": \"old\"}");
    fs::permissions(file, fs::perms::all);
    ProtectedStore store(dir.Path());
    EXPECT_EQ(store.GetString("token"), "old");
    ASSERT_TRUE(store.SetString("token", "tok"));
    EXPECT_EQ(Mode(file), fs::perms::owner_read | fs::perms::owner_write);

    // The preferences are for everyone to read.
    Preferences preferences(dir.Path());
    ASSERT_TRUE(preferences.SetString("StorePlayTimeUUID", "p-1"));
    // With the mask at 0, a file created as 0666 would stay writable by everyone; the expected
    // mode is 0644.
    EXPECT_EQ(Mode(dir / std::string(Preferences::FileName)),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST(Preferences, TextsAndIntegersAreReadOnlyAsTheirOwnKind)
{
    TempDir dir;
    {
        Preferences preferences(dir.Path());
        ASSERT_TRUE(preferences.SetString("StorePlayTimeUUID", "p-1"));
        ASSERT_TRUE(preferences.SetInt("uiMode", 2));
    }
    Preferences preferences(dir.Path());
    EXPECT_EQ(preferences.GetString("StorePlayTimeUUID"), "p-1");
    EXPECT_EQ(preferences.GetInt("uiMode"), 2);
    // A value of the other kind reads like a missing key; HasKey still reports it.
    EXPECT_EQ(preferences.GetString("uiMode"), "");
    EXPECT_EQ(preferences.GetInt("StorePlayTimeUUID"), std::nullopt);
    EXPECT_TRUE(preferences.HasKey("uiMode"));
    EXPECT_FALSE(preferences.HasKey("language"));
}
