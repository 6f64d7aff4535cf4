#include "Platform/Archive/Archive.h"

#include "Platform/Archive/TestFiles.h"
#include "Platform/Core/Console.h"

#include <gtest/gtest.h>
#include <zip.h>

using namespace Platform::Archive;
using TestFiles::Root;
using TestFiles::TempDir;

namespace {

// An archive written with libzip directly, so it can hold names the packer refuses.
std::filesystem::path RawZip(const TempDir& dir, const std::vector<std::string>& names) {
    auto path = dir / "raw.zip";
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    static const char content[] = "x";
    for (const auto& name : names)
        zip_file_add(archive, name.c_str(), zip_source_buffer(archive, content, 1, 0), ZIP_FL_ENC_RAW);
    zip_close(archive);
    return path;
}

} // namespace

TEST(Archive, TypedLoadsFollowTheAskedTypeAndTheExtension) {
    TempDir dir;
    auto opened = Archive::OpenFile(TestFiles::PackGame(dir));
    ASSERT_TRUE(opened.archive) << opened.error;
    Archive& archive = *opened.archive;
    struct Case {
        std::string entry;
        AssetType type;
        bool loads;
    };
    const Case cases[] = {
        {"game.json", AssetType::Text, true},
        {"Img/Hero.png", AssetType::Picture, true},
        {"img/back.jpg", AssetType::Picture, true},
        {"audio/theme.mp3", AssetType::AudioClip, true},
        {"audio/click.wav", AssetType::AudioClip, true},
        {"audio/rain.ogg", AssetType::AudioClip, true},
        {"video/intro.mp4", AssetType::VideoClip, true},
        {"spine/hero.json", AssetType::Skeleton, true},
        {"spine/hero.txt", AssetType::Skeleton, true},
        {"spine/hero.bytes", AssetType::Skeleton, true},
        // Exact case only.
        {"img/hero.png", AssetType::Picture, false},
        {"IMG/Hero.png", AssetType::Picture, false},
        // The type must take the extension.
        {"Img/Hero.png", AssetType::AudioClip, false},
        {"Img/Hero.png", AssetType::Text, false},
        {"game.json", AssetType::Picture, false},
        {"audio/theme.mp3", AssetType::VideoClip, false},
        // Data that does not decode.
        {"audio/broken.wav", AssetType::AudioClip, false},
        {"missing.png", AssetType::Picture, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        auto asset = archive.Load(Root + c.entry, c.type);
        EXPECT_EQ(asset != nullptr, c.loads);
        if (asset) {
            EXPECT_EQ(asset->Type(), c.type);
            EXPECT_EQ(asset->Name(), Root + c.entry);
        }
    }
    EXPECT_EQ(archive.LoadText(Root + "game.json")->Text(), "{\"name\":\"demo\"}");
    EXPECT_EQ(archive.LoadPicture(Root + "Img/Hero.png")->Format(), PictureFormat::Png);
    EXPECT_EQ(archive.LoadPicture(Root + "img/back.jpg")->Format(), PictureFormat::Jpeg);
    auto theme = archive.LoadAudioClip(Root + "audio/theme.mp3")->Clip();
    EXPECT_EQ(theme->Kind(), Platform::Audio::ClipKind::Streamed);
    EXPECT_EQ(theme->Channels(), 2);
    EXPECT_EQ(archive.LoadAudioClip(Root + "audio/click.wav")->Clip()->Frequency(), 22050);
    EXPECT_EQ(archive.LoadVideoClip(Root + "video/intro.mp4")->Data().size(), 18u);
    // A second load gives the same object.
    EXPECT_EQ(archive.LoadText(Root + "game.json"), archive.LoadText(Root + "game.json"));
}

TEST(Archive, MismatchAndUndecodableDataAreLoggedAMissingEntryIsNot) {
    TempDir dir;
    auto archive = Archive::OpenFile(TestFiles::PackGame(dir)).archive;
    Platform::ConsoleCapture capture;
    EXPECT_FALSE(archive->Load(Root + "missing.png", AssetType::Picture));
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_FALSE(archive->Load(Root + "game.json", AssetType::Picture));
    EXPECT_TRUE(capture.Contains("game.json\" cannot be loaded as a picture"));
    EXPECT_FALSE(archive->Load(Root + "audio/broken.wav", AssetType::AudioClip));
    EXPECT_TRUE(capture.Contains("broken.wav\" does not decode"));
}

TEST(Archive, OpensFromBytesLikeFromAFileAndReportsBadInput) {
    TempDir dir;
    auto path = TestFiles::PackGame(dir);
    auto fromBytes = Archive::OpenBytes(TestFiles::ReadFile(path), "https://127.0.0.1/game.ab");
    ASSERT_TRUE(fromBytes.archive) << fromBytes.error;
    EXPECT_EQ(fromBytes.archive->EntryNames(), Archive::OpenFile(path).archive->EntryNames());
    EXPECT_EQ(fromBytes.archive->LoadText(Root + "game.json")->Text(), "{\"name\":\"demo\"}");

    auto garbage = Archive::OpenBytes(TestFiles::Bytes("PK\x03\x04 this is no zip"), "garbage");
    EXPECT_FALSE(garbage.archive);
    EXPECT_NE(garbage.error.find("garbage"), std::string::npos) << garbage.error;

    auto bytes = TestFiles::ReadFile(path);
    bytes.resize(bytes.size() / 2); // a download cut half way
    EXPECT_FALSE(Archive::OpenBytes(bytes, "half").archive);

    auto missing = Archive::OpenFile(dir / "none.ab");
    EXPECT_FALSE(missing.archive);
    EXPECT_NE(missing.error.find("none.ab"), std::string::npos) << missing.error;
}

TEST(Archive, MediaEntriesAreStoredUncompressed) {
    TempDir dir;
    auto path = TestFiles::PackGame(dir);
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
    ASSERT_TRUE(zip);
    for (const auto& entry : TestFiles::GameEntries()) {
        zip_stat_t stat;
        ASSERT_EQ(zip_stat(zip, entry.name.c_str(), 0, &stat), 0) << entry.name;
        bool media = IsMediaExtension(ExtensionOf(entry.name));
        EXPECT_EQ(stat.comp_method, media ? ZIP_CM_STORE : ZIP_CM_DEFLATE) << entry.name;
    }
    zip_discard(zip);
}

TEST(Archive, EntriesThatEscapeAreRefusedOnOpenAndByThePacker) {
    TempDir dir;
    const std::vector<std::string> unsafe = {"../evil.txt", "/etc/passwd", "a/../../b.txt", "a\\..\\b.txt",
                                             "C:/windows.txt", "\\server.txt"};
    std::vector<std::string> names = unsafe;
    names.push_back(Root + "safe..name.txt"); // dots inside a name are fine
    Platform::ConsoleCapture capture;
    auto opened = Archive::OpenFile(RawZip(dir, names));
    ASSERT_TRUE(opened.archive) << opened.error;
    EXPECT_EQ(opened.archive->EntryNames(), std::vector<std::string>{Root + "safe..name.txt"});
    for (const auto& name : unsafe) {
        EXPECT_FALSE(opened.archive->LoadText(name)) << name;
        EXPECT_EQ(capture.Count("\"" + name + "\" refused"), 1u) << name;
        auto packed = PackEntries({{name, TestFiles::Bytes("x")}}, dir / "out.ab");
        EXPECT_FALSE(packed.ok) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "out.ab"));
    EXPECT_FALSE(PackEntries({{"a.txt", {}}, {"a.txt", {}}}, dir / "out.ab").ok);
}

TEST(Archive, UnloadKeepsOrReleasesTheLoadedObjects) {
    TempDir dir;
    auto path = TestFiles::PackGame(dir);
    for (auto objects : {UnloadObjects::No, UnloadObjects::Yes}) {
        auto archive = Archive::OpenFile(path).archive;
        auto text = archive->LoadText(Root + "game.json");
        auto clip = archive->LoadAudioClip(Root + "audio/click.wav");
        archive->Unload(objects);
        EXPECT_TRUE(archive->IsUnloaded());
        bool kept = objects == UnloadObjects::No;
        EXPECT_EQ(text->IsLoaded(), kept);
        EXPECT_EQ(text->Text().empty(), !kept);
        EXPECT_EQ(clip->Clip() != nullptr, kept);
        Platform::ConsoleCapture capture;
        EXPECT_FALSE(archive->LoadText(Root + "game.json"));
        EXPECT_TRUE(capture.Contains("after the archive was unloaded"));
    }
}

TEST(Archive, PackFolderNamesFilesUnderThePrefixInOrder) {
    TempDir dir;
    TestFiles::WriteFile(dir / "src/b.txt", "b");
    TestFiles::WriteFile(dir / "src/A/z.json", "{}");
    TestFiles::WriteFile(dir / "src/A/Sub/c.png", "png");
    std::filesystem::create_directories(dir / "src/empty");
    std::filesystem::create_symlink("/etc/hostname", dir / "src/link.txt");
    auto result = PackFolder(dir / "src", dir / "out.ab", std::string(ResourceRoot));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.entries, 3u);
    auto archive = Archive::OpenFile(dir / "out.ab").archive;
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->EntryNames(),
              (std::vector<std::string>{Root + "A/Sub/c.png", Root + "A/z.json", Root + "b.txt"}));
    EXPECT_EQ(archive->LoadText(Root + "b.txt")->Text(), "b");
    // Same input, same bytes.
    ASSERT_TRUE(PackFolder(dir / "src", dir / "again.ab", std::string(ResourceRoot)).ok);
    EXPECT_EQ(TestFiles::ReadFile(dir / "out.ab"), TestFiles::ReadFile(dir / "again.ab"));
    EXPECT_FALSE(PackFolder(dir / "nothing", dir / "x.ab", "").ok);
}
