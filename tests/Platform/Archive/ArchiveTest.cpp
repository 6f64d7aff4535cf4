/*
 * Checks opening, loading, unloading and packing of archives, mostly on the small game archive
 * that PackGame writes. Input the packer would never produce is made here instead, by libzip
 * directly or byte by byte. A failed open gives a result with an error text, while a failed load
 * gives a null object and, except for a missing entry, a console line. Tests of those lines create
 * their ConsoleCapture before the call that should log.
 */
#include "Platform/Archive/Archive.h"

#include "Platform/Archive/TestFiles.h"
#include "Platform/LargestAllocation.h"
#include "Platform/Core/Console.h"

#include <gtest/gtest.h>

#include <set>
#include <zip.h>

using namespace Platform::Archive;
using TestFiles::Root;
using TestFiles::TempDir;

namespace {

// An archive written with libzip directly, so it can hold names the packer refuses.
std::filesystem::path RawZip(const TempDir& dir, const std::vector<std::string>& names) {
    auto path = dir / "raw.zip";
    int code = 0;
    // ZIP_TRUNCATE drops the content of an existing file, so the archive holds just the given
    // names.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    // libzip does not copy this buffer and reads it only in zip_close, so it has to stay valid
    // until then.
    static const char content[] = "x";
    for (const auto& name : names)
        zip_file_add(archive, name.c_str(), zip_source_buffer(archive, content, 1, 0), ZIP_FL_ENC_RAW);
    zip_close(archive);
    return path;
}

// Writes the low byte first and drops what does not fit: 20 in two bytes gives 14 00, and
// 0x04034b50 in four gives 50 4b 03 04. The size may be at most 8, the width of the value.
void PutLittleEndian(std::vector<uint8_t>& bytes, uint64_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

// A zip of one entry written byte by byte: `data` as it is, with `claimedSize` as its size in both
// headers and `method` (0 stored, 8 deflated).
std::vector<uint8_t> OneEntryZip(const std::string& name, const std::vector<uint8_t>& data, uint32_t claimedSize,
                                 uint16_t method) {
    std::vector<uint8_t> zip;
    // The 26 bytes that the local header and the directory entry have in common. Writing both from
    // one place keeps their sizes and method equal, so a reader cannot reject the file because the
    // two disagree.
    auto common = [&](std::vector<uint8_t>& out) {
        PutLittleEndian(out, 20, 2); // version needed
        PutLittleEndian(out, 0, 2);  // flags
        PutLittleEndian(out, method, 2);
        PutLittleEndian(out, 0, 4); // time and date
        PutLittleEndian(out, 0, 4); // crc
        // The packed size is the true one; only the unpacked size after it can be made up.
        PutLittleEndian(out, data.size(), 4);
        PutLittleEndian(out, claimedSize, 4);
        PutLittleEndian(out, name.size(), 2);
        PutLittleEndian(out, 0, 2); // extra length
    };
    PutLittleEndian(zip, 0x04034b50, 4);
    common(zip);
    zip.insert(zip.end(), name.begin(), name.end());
    zip.insert(zip.end(), data.begin(), data.end());
    // The end record needs the start and the length of the directory, so both are measured while
    // writing. With a 33 character name and 2 data bytes the directory starts at 30 + 33 + 2 = 65
    // and is 46 + 33 = 79 bytes long.
    const size_t directory = zip.size();
    PutLittleEndian(zip, 0x02014b50, 4);
    PutLittleEndian(zip, 20, 2); // version made by
    common(zip);
    PutLittleEndian(zip, 0, 2); // comment length
    PutLittleEndian(zip, 0, 2); // disk
    PutLittleEndian(zip, 0, 2); // internal attributes
    PutLittleEndian(zip, 0, 4); // external attributes
    // Zero, because the only local header is the first thing in the file.
    PutLittleEndian(zip, 0, 4); // local header offset
    zip.insert(zip.end(), name.begin(), name.end());
    const size_t directorySize = zip.size() - directory;
    PutLittleEndian(zip, 0x06054b50, 4);
    PutLittleEndian(zip, 0, 4); // disks
    // One entry on this disk and one in all.
    PutLittleEndian(zip, 1, 2);
    PutLittleEndian(zip, 1, 2);
    PutLittleEndian(zip, directorySize, 4);
    PutLittleEndian(zip, directory, 4);
    PutLittleEndian(zip, 0, 2); // comment length
    return zip;
}

} // namespace

// Runs a table of names and asked types, then looks into the loaded objects. The type asked for
// decides, not the extension alone: a .json file loads as Text for game.json and as Skeleton for
// spine/hero.json.
TEST(Archive, TypedLoadsFollowTheAskedTypeAndTheExtension) {
    TempDir dir;
    auto opened = Archive::OpenFile(TestFiles::PackGame(dir));
    ASSERT_TRUE(opened) << opened.Error();
    // A reference into `opened`, taken only after the assertion, since a failed result has no
    // archive to refer to.
    Archive& archive = **opened;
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
        // Failure is a null pointer for each reason in the table, so one flag per case is enough.
        EXPECT_EQ(asset != nullptr, c.loads);
        if (asset) {
            EXPECT_EQ(asset->Type(), c.type);
            EXPECT_EQ(asset->Name(), Root + c.entry);
        }
    }
    EXPECT_EQ(archive.LoadText(Root + "game.json")->Text(), "{\"name\":\"demo\"}");
    EXPECT_EQ(archive.LoadPicture(Root + "Img/Hero.png")->Format(), PictureFormat::Png);
    EXPECT_EQ(archive.LoadPicture(Root + "img/back.jpg")->Format(), PictureFormat::Jpeg);
    for (const char* picture : {"Img/Hero.png", "img/back.jpg"}) {
        const auto& decoded = archive.LoadPicture(Root + picture)->Decoded();
        ASSERT_TRUE(decoded) << decoded.Error();
        EXPECT_EQ((*decoded)->Width(), 16);
        EXPECT_EQ((*decoded)->Height(), 8);
    }
    // Pictures decode on demand, unlike audio: broken.wav above already fails in Load, while this
    // picture loads and reports its error from Decoded.
    auto broken = archive.LoadPicture(Root + "img/broken.png");
    ASSERT_TRUE(broken); // the bytes load; only decoding fails
    EXPECT_EQ(broken->Format(), PictureFormat::Unknown);
    EXPECT_FALSE(broken->Decoded());
    EXPECT_FALSE(broken->Decoded().Error().empty());
    auto theme = archive.LoadAudioClip(Root + "audio/theme.mp3")->Clip();
    EXPECT_EQ(theme->Kind(), Platform::Audio::ClipKind::Streamed);
    EXPECT_EQ(theme->Channels(), 2);
    EXPECT_EQ(archive.LoadAudioClip(Root + "audio/click.wav")->Clip()->Frequency(), 22050);
    // The entry is an 18 character text and no film, yet it loads: video data is handed on without
    // being decoded.
    EXPECT_EQ(archive.LoadVideoClip(Root + "video/intro.mp4")->Data().size(), 18u);
    // A second load gives the same object.
    EXPECT_EQ(archive.LoadText(Root + "game.json"), archive.LoadText(Root + "game.json"));
}

// All three loads return null, so the console is the only place where the reasons differ.
TEST(Archive, MismatchAndUndecodableDataAreLoggedAMissingEntryIsNot) {
    TempDir dir;
    auto archive = Archive::OpenFile(TestFiles::PackGame(dir)).Value();
    Platform::ConsoleCapture capture;
    // The missing entry has to come first: the capture collects lines, and the next loads add
    // some.
    EXPECT_FALSE(archive->Load(Root + "missing.png", AssetType::Picture));
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_FALSE(archive->Load(Root + "game.json", AssetType::Picture));
    EXPECT_TRUE(capture.Contains("game.json\" cannot be loaded as a picture"));
    EXPECT_FALSE(archive->Load(Root + "audio/broken.wav", AssetType::AudioClip));
    EXPECT_TRUE(capture.Contains("broken.wav\" does not decode"));
}

// The second argument of OpenBytes is a label for messages, in the place of the path that OpenFile
// has.
TEST(Archive, OpensFromBytesLikeFromAFileAndReportsBadInput) {
    TempDir dir;
    auto path = TestFiles::PackGame(dir);
    auto fromBytes = Archive::OpenBytes(TestFiles::ReadFile(path), "https://127.0.0.1/game.ab");
    ASSERT_TRUE(fromBytes) << fromBytes.Error();
    EXPECT_EQ((*fromBytes)->EntryNames(), Archive::OpenFile(path).Value()->EntryNames());
    EXPECT_EQ((*fromBytes)->LoadText(Root + "game.json")->Text(), "{\"name\":\"demo\"}");

    // Starts with a zip signature, so looking at the first bytes alone would not be enough to
    // refuse it.
    auto garbage = Archive::OpenBytes(TestFiles::Bytes("PK\x03\x04 this is no zip"), "garbage");
    EXPECT_FALSE(garbage);
    EXPECT_NE(garbage.Error().find("garbage"), std::string::npos) << garbage.Error();

    auto bytes = TestFiles::ReadFile(path);
    // A zip keeps its directory at the end, so half a file has lost the list of its entries.
    bytes.resize(bytes.size() / 2); // a download cut half way
    EXPECT_FALSE(Archive::OpenBytes(bytes, "half"));

    auto missing = Archive::OpenFile(dir / "none.ab");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.Error().find("none.ab"), std::string::npos) << missing.Error();
}

// Damage inside one entry does not stop the archive from opening. It shows when that entry is
// read, and the other entries stay usable.
TEST(Archive, ACorruptedEntryIsAnErrorNotData) {
    TempDir dir;
    auto bytes = TestFiles::ReadFile(TestFiles::PackGame(dir));
    auto png = TestFiles::Media("picture.png");
    auto at = std::search(bytes.begin(), bytes.end(), png.begin(), png.end());
    ASSERT_NE(at, bytes.end()); // stored, so its bytes are in the archive as they are
    // Changes one byte and no length, so the structure stays valid and only the checksum of the
    // entry can tell.
    at[png.size() / 2] ^= 0x55;
    auto archive = Archive::OpenBytes(bytes, "corrupted").Value();
    ASSERT_TRUE(archive);
    Platform::ConsoleCapture capture;
    EXPECT_FALSE(archive->ReadEntry(Root + "Img/Hero.png"));
    EXPECT_FALSE(archive->LoadPicture(Root + "Img/Hero.png"));
    EXPECT_TRUE(capture.Contains("Hero.png"));
    EXPECT_TRUE(archive->LoadText(Root + "game.json"));
}

// Both archives open, since the false size is looked at only when the entry is read. The read must
// then fail without reserving the claimed memory.
TEST(Archive, SizesThatCannotBeTrueAreRefusedBeforeAnythingIsAllocated) {
    const std::string name = Root + "a.png";
    struct Case {
        std::vector<uint8_t> data;
        uint16_t method;
        const char* error;
    };
    // Each method needs its own check. Stored data cannot be larger than the file around it, but
    // deflated data can, so there the claim is refuted only by inflating and running out of input.
    const Case cases[] = {
        // A stored entry larger than the whole archive.
        {{'x', 'y'}, 0, "claims 4294967040 bytes"},
        // A deflated entry may be large, but only the bytes that really inflate are kept.
        {{0x03, 0x00}, 8, "ends early"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        // 0xFFFFFF00 is the 4294967040 of the expected message, just under 4 GiB.
        auto zip = OneEntryZip(name, c.data, 0xFFFFFF00u, c.method);
        if (c.method == 0) {
            // 30 + 33 + 2 for the local header, name and data, 46 + 33 for the directory entry and
            // 22 for the end record make 166 bytes, far less than the claim.
            EXPECT_EQ(zip.size(), 166u);
        }
        auto opened = Archive::OpenBytes(zip, "claims");
        ASSERT_TRUE(opened) << opened.Error();
        Platform::ConsoleCapture capture;
        // Starts after opening, so that it measures the two reads and not the building of the
        // archive.
        Testing::LargestAllocation largest;
        EXPECT_FALSE((*opened)->ReadEntry(name));
        EXPECT_FALSE((*opened)->LoadPicture(name));
        // The limit is 1 MiB, thousands of times below the claimed size.
        EXPECT_LT(largest.Bytes(), 1u << 20);
        EXPECT_TRUE(capture.Contains(c.error)) << (capture.Lines().empty() ? "" : capture.Lines().back().text);
    }
}

// Reads the archive through libzip, which shows the compression method of an entry. The corruption
// test depends on this rule, because it finds the picture by searching for its plain bytes.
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
    // Closes the archive without writing anything back.
    zip_discard(zip);
}

// The two sides react differently: opening skips each bad name with a console line and keeps the
// rest, while packing refuses the whole archive.
TEST(Archive, EntriesThatEscapeAreRefusedOnOpenAndByThePacker) {
    TempDir dir;
    // Covers a parent folder at the start and in the middle, absolute paths, a drive letter, and
    // backslashes used as separators.
    const std::vector<std::string> unsafe = {"../evil.txt", "/etc/passwd", "a/../../b.txt", "a\\..\\b.txt",
                                             "C:/windows.txt", "\\server.txt"};
    std::vector<std::string> names = unsafe;
    names.push_back(Root + "safe..name.txt"); // dots inside a name are fine
    // Has to exist before the archive is opened, because the refusals are logged there.
    Platform::ConsoleCapture capture;
    auto opened = Archive::OpenFile(RawZip(dir, names));
    ASSERT_TRUE(opened) << opened.Error();
    EXPECT_EQ((*opened)->EntryNames(), std::vector<std::string>{Root + "safe..name.txt"});
    for (const auto& name : unsafe) {
        EXPECT_FALSE((*opened)->LoadText(name)) << name;
        // Exactly once: the failed LoadText just above must not log the refusal again.
        EXPECT_EQ(capture.Count("\"" + name + "\" refused"), 1u) << name;
        auto packed = PackEntries({{name, TestFiles::Bytes("x")}}, dir / "out.ab");
        EXPECT_FALSE(packed) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "out.ab"));
    // A name given twice is refused as well, even with equal content.
    EXPECT_FALSE(PackEntries({{"a.txt", {}}, {"a.txt", {}}}, dir / "out.ab"));
}

// The test holds its own pointers, so the objects exist in both rounds; what changes is whether
// they still have their content. Loading anything new fails either way.
TEST(Archive, UnloadKeepsOrReleasesTheLoadedObjects) {
    TempDir dir;
    auto path = TestFiles::PackGame(dir);
    for (auto objects : {UnloadObjects::No, UnloadObjects::Yes}) {
        auto archive = Archive::OpenFile(path).Value();
        auto text = archive->LoadText(Root + "game.json");
        auto clip = archive->LoadAudioClip(Root + "audio/click.wav");
        auto picture = archive->LoadPicture(Root + "Img/Hero.png");
        archive->Unload(objects);
        EXPECT_TRUE(archive->IsUnloaded());
        bool kept = objects == UnloadObjects::No;
        EXPECT_EQ(text->IsLoaded(), kept);
        EXPECT_EQ(text->Text().empty(), !kept);
        EXPECT_EQ(clip->Clip() != nullptr, kept);
        // Nothing decoded this picture before Unload, so a kept picture must still have the bytes
        // to decode from.
        EXPECT_EQ(picture->Decoded().Ok(), kept);
        Platform::ConsoleCapture capture;
        EXPECT_FALSE(archive->LoadText(Root + "game.json"));
        EXPECT_TRUE(capture.Contains("after the archive was unloaded"));
    }
}

// The source holds three files, an empty folder and a link, and only the files become entries.
TEST(Archive, PackFolderNamesFilesUnderThePrefixInOrder) {
    TempDir dir;
    TestFiles::WriteFile(dir / "src/b.txt", "b");
    TestFiles::WriteFile(dir / "src/A/z.json", "{}");
    TestFiles::WriteFile(dir / "src/A/Sub/c.png", "png");
    std::filesystem::create_directories(dir / "src/empty");
    // The link leads out of the folder; following it would pack a file from elsewhere and make the
    // count 4.
    std::filesystem::create_symlink("/etc/hostname", dir / "src/link.txt");
    auto result = PackFolder(dir / "src", dir / "out.ab", std::string(ResourceRoot));
    ASSERT_TRUE(result) << result.Error();
    EXPECT_EQ(*result, 3u);
    auto archive = Archive::OpenFile(dir / "out.ab").Value();
    ASSERT_TRUE(archive);
    // Ordered by character code and not by the order of creation: "A" comes before "b", and "S" in
    // "Sub" before "z".
    EXPECT_EQ(archive->EntryNames(),
              (std::vector<std::string>{Root + "A/Sub/c.png", Root + "A/z.json", Root + "b.txt"}));
    EXPECT_EQ(archive->LoadText(Root + "b.txt")->Text(), "b");
    // Same input, same bytes.
    ASSERT_TRUE(PackFolder(dir / "src", dir / "again.ab", std::string(ResourceRoot)));
    // Nothing that differs between two runs, such as the output name, may get into the archive.
    EXPECT_EQ(TestFiles::ReadFile(dir / "out.ab"), TestFiles::ReadFile(dir / "again.ab"));
    // A source folder that does not exist is an error, unlike an empty one.
    EXPECT_FALSE(PackFolder(dir / "nothing", dir / "x.ab", ""));
    // An empty folder still gives an archive, one without entries; packing over an existing archive
    // replaces it whole.
    ASSERT_TRUE(PackFolder(dir / "src/empty", dir / "empty.ab", ""));
    // again.ab held three entries until now; if packing added to the old file they would still be
    // there.
    ASSERT_TRUE(PackFolder(dir / "src/empty", dir / "again.ab", ""));
    for (const char* name : {"empty.ab", "again.ab"}) {
        auto empty = Archive::OpenFile(dir / name);
        ASSERT_TRUE(empty) << empty.Error();
        EXPECT_TRUE((*empty)->EntryNames().empty());
    }
    // No temporary file is left beside the archives.
    std::set<std::string> names;
    // x.ab is not in the expected set either: the failed packing above left no file.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"again.ab", "empty.ab", "out.ab", "src"}));
}

// Runs the built program as a separate process and is skipped where it was not built.
TEST(Archive, PackerToolPrintsUsageAndPacksAFolder) {
    const auto tool = std::filesystem::path(STORYPLAYER_BINARY_DIR) / "tools" / "abpack" / "abpack";
    if (!std::filesystem::exists(tool))
        GTEST_SKIP() << "abpack is not built in " << tool;
    TempDir dir;
    TestFiles::WriteFile(dir / "game/game.json", "{}");
    TestFiles::WriteFile(dir / "game/img/a.png", "png");
    auto run = [&](const std::string& arguments) {
        // The arguments go to the shell unquoted, so they must not contain spaces. Output and
        // errors share one file that each run overwrites, so it has to be read before the next
        // run.
        return std::system((tool.string() + " " + arguments + " > " + (dir / "out.txt").string() + " 2>&1").c_str());
    };
    EXPECT_EQ(run("--help"), 0);
    auto usage = TestFiles::ReadFile(dir / "out.txt");
    EXPECT_NE(std::string(usage.begin(), usage.end()).find("Usage: abpack"), std::string::npos);
    EXPECT_NE(run(""), 0);
    EXPECT_NE(run("--bogus a b"), 0);
    ASSERT_EQ(run((dir / "game").string() + " " + (dir / "game.ab").string()), 0);
    auto archive = Archive::OpenFile(dir / "game.ab").Value();
    ASSERT_TRUE(archive);
    // Without --prefix the names start with the same root that the other tests use.
    EXPECT_EQ(archive->EntryNames(), (std::vector<std::string>{Root + "game.json", Root + "img/a.png"}));
    ASSERT_EQ(run("--prefix top/ " + (dir / "game").string() + " " + (dir / "top.ab").string()), 0);
    EXPECT_TRUE(Archive::OpenFile(dir / "top.ab").Value()->Contains("top/img/a.png"));
}
