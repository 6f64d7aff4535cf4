/*
 * Exercises the static loaders of Request for pictures, sheets, audio, video, skeletons and fonts
 * against real archives packed into a temporary folder and a local HTTP server. A load takes one
 * of two paths: from an archive it ends before the call returns, while a download ends only when
 * the test runs the main queue, with a cache folder on disk in between. Request keeps its
 * archives, configuration, base URL, client and cache folder in statics, so the fixture sets up
 * what a test needs and clears it afterwards. Tests tell the outcomes apart by result (asset,
 * placeholder sprite, null or empty list), by captured console lines and by the number of requests
 * the server saw.
 */
#include "Render/Request.h"

#include "Platform/Archive/ArchivePacker.h"
#include "Platform/Archive/TestFiles.h"
#include "Platform/Core/Console.h"
#include "Platform/Crypto/Base64.h"
#include "Platform/Image/ImageCodec.h"
#include "Platform/Net/FakeServers.h"
#include "Render/Models/Game.h"

#include <gtest/gtest.h>

#include <limits>

using Platform::Archive::Archive;
using Render::Request;
using Render::SpritePtr;
using TestFiles::Root;
using TestFiles::TempDir;
namespace Game = Render::Structs::Game;

namespace {

// The pixels are left as MakeBitmap gives them, so tests using this helper can check sizes and
// sharing but not colours.
std::vector<uint8_t> Png(int width, int height) {
    return Platform::Image::EncodePng(*Platform::Image::MakeBitmap(width, height)).Value();
}

// The range constructor copies by length, so zero bytes inside a PNG or sound file survive on the
// way into a response body.
std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The files are listed in the order given and the sheet config is left alone; a test that needs a
// config sets it on the returned material.
Game::AppMaterial Material(std::string path, std::vector<std::string> files) {
    Game::AppMaterial material;
    material.upload.path = std::move(path);
    std::vector<Game::AppMaterialUploadMetaFile> list;
    for (auto& file : files)
        list.push_back({std::move(file)});
    material.upload.meta.files = std::move(list);
    return material;
}

// The frames keep the order in which they are passed, which tests rely on when they index the cut
// sprites: "first", "second", "outside" come back in that order, not alphabetically. A repeated
// name would overwrite the earlier size instead of adding a frame.
Game::Animation Sheet(std::vector<std::pair<std::string, Game::AnimationSize>> frames) {
    Game::Animation sheet;
    Game::OrderedMap<Game::AnimationFrame> map;
    for (auto& [name, size] : frames)
        map[name].frame = size;
    sheet.frames = std::move(map);
    return sheet;
}

// Each test gets a fresh object with its own folder and queue, but Request's statics outlive it,
// so a static that a test changes must be reset in TearDown or by the test itself.
class RequestTest : public ::testing::Test {
protected:
    // The cache lies inside the test's own folder, so no test finds a file cached by another. The
    // client posts through m_queue, which is why download callbacks come only while a test runs
    // that queue.
    void SetUp() override {
        Request::SetCacheFolder(m_dir / "cache");
        // Shared with the loader only: it keeps the client alive for every download.
        Request::SetHttpClient(std::make_shared<Platform::Net::HttpClient>(m_queue.Poster()));
    }
    // Waiting for the file writes comes first because they may still be going into m_dir, which is
    // deleted with the fixture after this method. The client is dropped here too, before the queue
    // it posts to is destroyed.
    void TearDown() override {
        Request::WaitForFileWrites();
        Request::assetBundles.clear();
        Request::assetBundlesConfig.clear();
        // Tests that download relative URLs count on starting with archives off and do not set
        // this themselves.
        Request::useBundle = false;
        Request::resourceBaseUrl = "http://127.0.0.1:9500/";
        Request::SetHttpClient(nullptr);
        Render::Models::Game::staticData = {};
    }

    // Archives in use: "main" packed from `entries` (names below the resource root).
    void UseArchive(std::vector<Platform::Archive::PackEntry> entries, const std::string& key = "main") {
        // Tests name entries as they appear in URLs; the loader looks them up below Root, so the
        // prefix must be added before packing.
        for (auto& entry : entries)
            entry.name = Root + entry.name;
        auto path = m_dir / (key + ".ab");
        // A failed ASSERT leaves only this helper, not the test that called it; the archive is
        // then not registered and the later expectations fail as well.
        ASSERT_TRUE(Platform::Archive::PackEntries(entries, path));
        // The key is the name that assetBundlesConfig refers to. "main" serves URLs that match no
        // configured extension, hence the default argument.
        Request::assetBundles[key] = Archive::OpenFile(path).Value();
        Request::useBundle = true;
    }

    // Runs the main queue until `done`.
    void RunUntil(const bool& done) { ASSERT_TRUE(m_queue.RunUntil([&] { return done; })); }

    // Declared before m_queue and therefore destroyed after it, so the folder outlasts the queue.
    TempDir m_dir;
    FakeServers::MainQueue m_queue;
};

} // namespace

// Both "v" and "s" claim .mp4, and "s" wins because it was entered last, although it sorts before
// "v". An extension that nobody claims, such as .jpg, falls back to "main".
TEST_F(RequestTest, ArchiveChoiceByExtensionTheLastMatchingEntryWins) {
    UseArchive({{"a.jpg", Png(1, 1)}}, "main");
    UseArchive({{"a.mp4", TestFiles::Bytes("v")}}, "v");
    UseArchive({{"a.png", Png(1, 1)}, {"a.mp4", TestFiles::Bytes("s")}}, "s");
    Game::Build::BuildAbListObj v, s;
    v.includeFileExtensions = std::vector<std::string>{".mp4"};
    s.includeFileExtensions = std::vector<std::string>{".png", ".mp4"};
    Request::assetBundlesConfig["v"] = v;
    Request::assetBundlesConfig["s"] = s;
    EXPECT_EQ(Request::GetAssetBundleByUrl("a.mp4"), Request::assetBundles["s"]);
    EXPECT_EQ(Request::GetAssetBundleByUrl("a.png"), Request::assetBundles["s"]);
    EXPECT_EQ(Request::GetAssetBundleByUrl("a.jpg"), Request::assetBundles["main"]);
    EXPECT_EQ(Request::GetAssetBundleByUrl("a.PNG"), Request::assetBundles["main"]); // case-sensitive

    // A configuration naming an archive that is not loaded: an error line and no asset.
    Game::Build::BuildAbListObj ghost;
    // Only the configuration is added and no archive is registered under "ghost". The lookup must
    // not fall back to "main" here: the extension did match, so the result is null.
    ghost.includeFileExtensions = std::vector<std::string>{".ogg"};
    Request::assetBundlesConfig["ghost"] = ghost;
    Platform::ConsoleCapture capture;
    EXPECT_FALSE(Request::GetAssetBundleByUrl("x.ogg"));
    EXPECT_TRUE(capture.Contains("\"ghost\" is not loaded"));
    // The flag proves that the callback ran at all; without it, a load that dropped the request
    // silently would pass, since the expectation inside would not be reached.
    bool called = false;
    Request::LoadAudioCallback("x.ogg", [&](Request::AudioClipPtr clip) {
        EXPECT_FALSE(clip);
        called = true;
    });
    EXPECT_TRUE(called);
}

// No test step here runs the main queue, so a result that is present after the call shows that the
// callback came during it.
TEST_F(RequestTest, ArchiveLoadsCallBackBeforeReturning) {
    UseArchive({{"img/a.png", Png(4, 2)},
                {"audio/a.wav", TestFiles::Media("tone.wav")},
                {"video/a.mp4", TestFiles::Bytes("mp4")},
                {"img/broken.png", TestFiles::Bytes("broken")}});
    // Leading slashes are ignored however many there are, so the three spellings name the same
    // entry.
    for (const char* url : {"img/a.png", "/img/a.png", "//img/a.png"}) {
        SpritePtr sprite;
        Request::LoadSpriteCallback(url, [&](SpritePtr loaded) { sprite = std::move(loaded); });
        ASSERT_TRUE(sprite) << url;
        EXPECT_EQ(sprite->width, 4);
        EXPECT_EQ(sprite->height, 2);
        EXPECT_EQ(sprite->pivotX, 0.5f);
    }
    // An entry that exists but does not decode gives the shared placeholder, whereas an entry that
    // does not exist gives null. Callers can tell the two apart, so keep them distinct.
    SpritePtr broken;
    Request::LoadSpriteCallback("img/broken.png", [&](SpritePtr loaded) { broken = loaded; });
    EXPECT_EQ(broken, Request::GetEmptySprite());
    bool missing = false;
    // The flag becomes true only if the callback ran and passed null, so one variable checks both.
    Request::LoadSpriteCallback("img/none.png", [&](SpritePtr loaded) { missing = loaded == nullptr; });
    EXPECT_TRUE(missing);

    Request::AudioClipPtr clip;
    Request::LoadAudioCallback("/audio/a.wav", [&](Request::AudioClipPtr loaded) { clip = loaded; });
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Frequency(), 22050);
    std::shared_ptr<Platform::Archive::VideoClipAsset> video;
    Request::LoadVideoCallback("video/a.mp4", [&](auto loaded) { video = loaded; });
    ASSERT_TRUE(video);
    // Three bytes for the text "mp4": the clip hands out the entry's bytes as they are, without
    // checking that they are a video.
    EXPECT_EQ(video->Data().size(), 3u);
    std::vector<SpritePtr> frames;
    Request::LoadAnimationSpritesheetCallback("img/a.png", {}, [&](std::vector<SpritePtr> cut) { frames = cut; });
    ASSERT_EQ(frames.size(), 1u); // no frames: the whole texture
    EXPECT_EQ(frames[0]->width, 4);
}

// The pixels of an archive's picture are shared while an element shows them and go once none
// does, so a story does not keep every picture it has shown; asked for again, the picture is
// decoded anew.
TEST_F(RequestTest, ArchivePicturePixelsAreSharedWhileHeldAndFreedAfterwards) {
    UseArchive({{"img/bg.png", Png(64, 32)}});
    SpritePtr first, second;
    Request::LoadSpriteCallback("img/bg.png", [&](SpritePtr loaded) { first = std::move(loaded); });
    Request::LoadSpriteCallback("img/bg.png", [&](SpritePtr loaded) { second = std::move(loaded); });
    ASSERT_TRUE(first && second);
    // Compares pointers, not pixels: both sprites must refer to the very same bitmap.
    EXPECT_EQ(first->texture, second->texture);
    // A weak pointer watches the bitmap without keeping it alive, so it expires as soon as the
    // last sprite lets go. Holding a shared pointer here would defeat the check below.
    std::weak_ptr<const Platform::Image::Bitmap> pixels = first->texture;
    first.reset();
    EXPECT_FALSE(pixels.expired()) << "still shown by the second element";
    second.reset();
    EXPECT_TRUE(pixels.expired());
    SpritePtr again;
    Request::LoadSpriteCallback("img/bg.png", [&](SpritePtr loaded) { again = std::move(loaded); });
    ASSERT_TRUE(again && again->texture);
    EXPECT_EQ(again->texture->Width(), 64);
}

// Pictures decoded ahead on a worker load as they would without: synchronously, with the same
// pixels, a broken one as the placeholder with its error line; a decode ahead that a later call does
// not ask for again is dropped without changing what a load gives.
TEST_F(RequestTest, PicturesDecodedAheadLoadAsTheyWouldWithout) {
    // A filled bitmap, unlike the ones from Png, lets the test compare a pixel after the trip
    // through encoding and decoding ahead.
    auto red = Platform::Image::MakeBitmap(8, 4);
    red->Fill({200, 10, 10, 255});
    UseArchive({{"img/red.png", Platform::Image::EncodePng(*red).Value()},
                {"img/plain.png", Png(3, 5)},
                {"img/broken.png", TestFiles::Bytes("broken")}});
    // Besides two real entries, the list holds a missing one, an empty string, a web address and
    // an unresolved template. None of them may disturb the call or the later loads.
    Request::DecodeSpritesAhead({"img/red.png", "/img/broken.png", "img/none.png", "", "http://x/a.png", "${p}.png"});
    // Each call states the whole set wanted now: red.png stays from the first call, plain.png is
    // added, and what is not named again is let go.
    Request::DecodeSpritesAhead({"img/red.png", "img/plain.png"}); // the broken one is dropped

    Platform::ConsoleCapture capture;
    struct Case {
        const char* url;
        int width;
        int height;
    };
    for (const Case& each : {Case {"img/red.png", 8, 4}, Case {"img/plain.png", 3, 5}}) {
        bool called = false;
        Request::LoadSpriteCallback(each.url, [&](SpritePtr sprite) {
            called = true;
            // The ASSERT returns from the lambda only, which is enough to keep the lines below
            // from reading a null texture; the loop then goes on with the next case.
            ASSERT_TRUE(sprite && sprite->texture) << each.url;
            EXPECT_EQ(sprite->texture->Width(), each.width) << each.url;
            EXPECT_EQ(sprite->texture->Height(), each.height) << each.url;
            if (std::string_view(each.url) == "img/red.png") {
                // The far corner of the 8 by 4 picture, so a wrong size or row length would show
                // up as well as a wrong colour.
                EXPECT_EQ(sprite->texture->At(7, 3), (Platform::Image::Pixel {200, 10, 10, 255}));
            }
        });
        EXPECT_TRUE(called) << each.url << " must call back before the load returns";
    }
    // Now the broken picture is decoded ahead and not dropped, so its failure is met by the load
    // itself. The load must give the same placeholder and error line as one without decoding
    // ahead.
    Request::DecodeSpritesAhead({"img/broken.png"});
    SpritePtr broken;
    Request::LoadSpriteCallback("img/broken.png", [&](SpritePtr loaded) { broken = loaded; });
    EXPECT_EQ(broken, Request::GetEmptySprite());
    EXPECT_TRUE(capture.Contains("does not decode"));

    // A picture that is shown already is not decoded again ahead: the shown pixels serve.
    SpritePtr shown;
    // This sprite is kept while the picture is asked for ahead, so its pixels are still alive and
    // the next load must find them instead of a second bitmap.
    Request::LoadSpriteCallback("img/plain.png", [&](SpritePtr loaded) { shown = loaded; });
    Request::DecodeSpritesAhead({"img/plain.png"});
    SpritePtr again;
    Request::LoadSpriteCallback("img/plain.png", [&](SpritePtr loaded) { again = loaded; });
    ASSERT_TRUE(shown && again);
    EXPECT_EQ(shown->texture, again->texture);
    // An empty list is allowed and asks for nothing, so it also lets go of whatever was decoded
    // ahead before.
    Request::DecodeSpritesAhead({});
}

// Sheet data counts y from the top, while sprites count it from the bottom of the texture, so y
// becomes texture height minus frame y minus frame height.
TEST_F(RequestTest, SheetFramesAreCutFromTheBottomAndClampedToTheTexture) {
    UseArchive({{"sheet.png", Png(100, 100)}});
    auto sheet = Sheet({{"first", {0, 0, 10, 20}}, {"second", {30, 40, 5, 5}}, {"outside", {95, 90, 10, 20}}});
    Platform::ConsoleCapture capture;
    std::vector<SpritePtr> frames;
    Request::LoadAnimationSpritesheetCallback("sheet.png", sheet, [&](std::vector<SpritePtr> cut) { frames = cut; });
    ASSERT_EQ(frames.size(), 3u);
    auto rect = [](const SpritePtr& s) { return std::vector<int>{s->x, s->y, s->width, s->height}; };
    // In a texture 100 high, 100 - 0 - 20 gives y 80 for "first", and 100 - 40 - 5 gives 55 for
    // "second".
    EXPECT_EQ(rect(frames[0]), (std::vector<int>{0, 80, 10, 20}));
    EXPECT_EQ(rect(frames[1]), (std::vector<int>{30, 55, 5, 5}));
    // "outside" asks for x 95 to 105 and y 90 to 110. Cut to the texture it is 5 wide and 10 high,
    // and 100 - 90 - 10 puts it at y 0; the flip has to use the clamped height.
    EXPECT_EQ(rect(frames[2]), (std::vector<int>{95, 0, 5, 10}));
    // One line for the frame, although both its width and its height were cut.
    EXPECT_EQ(capture.Count("clamped"), 1u);
    EXPECT_TRUE(capture.Contains("\"outside\""));

    // The material of the URL gives the sheet, whatever the caller passed.
    auto material = Material("sheet.png", {});
    // A material whose path equals the URL overrides the sheet argument: three frames are passed
    // below, yet only the single 50 by 50 frame comes back.
    material.upload.meta.config = Sheet({{"only", {0, 0, 50, 50}}});
    Render::Models::Game::staticData.appMaterials = std::vector<Game::AppMaterial>{material};
    Request::LoadAnimationSpritesheetCallback("sheet.png", sheet, [&](std::vector<SpritePtr> cut) { frames = cut; });
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(rect(frames[0]), (std::vector<int>{0, 50, 50, 50}));

    std::string fault;
    // With no callback to deliver to, the load reports through the error callback instead of
    // calling a null function.
    Request::LoadAnimationSpritesheetCallback("sheet.png", sheet, nullptr, [&](const std::string& e) { fault = e; });
    EXPECT_EQ(fault, "Callback is null.");
}

// A plain name replaces ':' by '-' and '/' by '_', so "x:/a/b.png" becomes "x-_a_b.png". Addresses
// with a space or a query, the names "." and "..", and very long addresses get a hashed name that
// starts with "u-".
TEST_F(RequestTest, CacheFileNamesArePlainOrHashed) {
    struct Case {
        std::string url;
        std::string name; // empty: hashed
    };
    const Case cases[] = {
        {"x:/a/b.png", "x-_a_b.png"},
        {"https://127.0.0.1/img/a.png", "https-__127.0.0.1_img_a.png"},
        {"https://127.0.0.1/a b.png", ""},
        {"https://127.0.0.1/a.png?size=2&x=%2F", ""},
        {"..", ""},
        {".", ""},
        {"https://127.0.0.1/" + std::string(300, 'a') + ".jpg", ""},
    };
    std::set<std::string> hashed;
    for (const auto& c : cases) {
        auto name = Request::CacheFilePath(c.url).filename().string();
        EXPECT_EQ(Request::CacheFilePath(c.url).parent_path(), m_dir / "cache");
        if (!c.name.empty()) {
            EXPECT_EQ(name, c.name);
            continue;
        }
        EXPECT_TRUE(name.starts_with("u-")) << name;
        // The bound is 77 characters in total, so even the address with 300 letters gives a file
        // name of moderate length.
        EXPECT_LE(name.size(), 2 + 64 + 11u);
        // The insert fails on a name seen before, so this checks that the hashed cases do not
        // share a cache file.
        EXPECT_TRUE(hashed.insert(name).second) << name;
    }
    EXPECT_TRUE(Request::CacheFilePath("https://127.0.0.1/a b.png").string().ends_with(".png"));
    // The extension is taken from the path without the query, so a hashed name still shows what
    // kind of file it is.
    EXPECT_TRUE(Request::CacheFilePath("https://127.0.0.1/a.png?size=2&x=%2F").string().ends_with(".png"));
}

TEST_F(RequestTest, RemotePictureIsDownloadedOnceThenCachedForSevenDays) {
    FakeServers::Server server;
    server.Routes().Get("/img/a.png", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(Text(Png(3, 5)), "image/png");
    });
    server.Start();
    UseArchive({}); // archives in use: only absolute addresses are fetched
    const auto url = server.Url("/img/a.png");
    // Waiting for the file writes after the callback matters: the picture is handed over without
    // regard to its cache file, and the checks that follow look at that file.
    auto load = [&] {
        SpritePtr sprite;
        bool done = false;
        Request::LoadSpriteCallback(url, [&](SpritePtr loaded) {
            sprite = loaded;
            done = true;
        });
        // RunUntil takes the flag by reference and reads it again on each turn, so the change made
        // by the callback is seen.
        RunUntil(done);
        Request::WaitForFileWrites();
        return sprite;
    };
    auto first = load();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width, 3);
    EXPECT_EQ(server.Requests(), 1);
    auto cache = Request::CacheFilePath(url);
    EXPECT_TRUE(Request::IsCacheFileValid(cache));

    // The request count stays at 1 below, so this sprite can only have come from the cache file.
    auto second = load();
    EXPECT_EQ(second->height, 5);
    EXPECT_EQ(server.Requests(), 1);

    // Ageing the file to eight days by its modification time puts it past the seven-day limit
    // without waiting; the next load must download again.
    std::filesystem::last_write_time(cache, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 8));
    EXPECT_FALSE(Request::IsCacheFileValid(cache));
    load();
    EXPECT_EQ(server.Requests(), 2);

    // A cache file that does not decode counts as missing, and says so.
    TestFiles::WriteFile(cache, "not a picture");
    Platform::ConsoleCapture capture;
    EXPECT_EQ(load()->width, 3);
    EXPECT_EQ(server.Requests(), 3);
    EXPECT_TRUE(capture.Contains(cache.string() + " does not decode"));
    // Rewritten whole, with no temporary file left beside it.
    size_t files = 0;
    // Only one URL was loaded, so exactly one regular file may be there; a temporary file left by
    // the rewrite would make it two.
    for (const auto& entry : std::filesystem::directory_iterator(cache.parent_path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
}

// Covers two kinds of failure: an address without a route, which answers 404, and one that answers
// successfully with a body that is no picture. Both must end in the placeholder and leave no cache
// file, so that a later load tries again.
TEST_F(RequestTest, FailedPictureDownloadsGiveThePlaceholderAndAreNeverCached) {
    FakeServers::Server failing;
    failing.Routes().Get("/broken.png", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html>not a picture</html>", "text/html");
    });
    failing.Start();
    struct Case {
        std::string url;
        std::string logged;
    };
    const Case cases[] = {
        {failing.Url("/missing.png"), "HTTP/1.1 404, URL:" + failing.Url("/missing.png")},
        {failing.Url("/broken.png"), "Load from remote failed : "},
    };
    for (const auto& c : cases) {
        Platform::ConsoleCapture capture;
        SpritePtr sprite;
        bool done = false;
        Request::LoadSpriteCallback(c.url, [&](SpritePtr loaded) {
            sprite = loaded;
            done = true;
        });
        RunUntil(done);
        // Without this wait, the check that no cache file exists could pass merely because a write
        // had not happened yet.
        Request::WaitForFileWrites();
        EXPECT_EQ(sprite, Request::GetEmptySprite()) << c.url;
        EXPECT_TRUE(capture.Contains(c.logged)) << c.url;
        EXPECT_FALSE(std::filesystem::exists(Request::CacheFilePath(c.url))) << c.url;
    }
    // An unresolved template is never requested.
    SpritePtr placeholder;
    Request::LoadSpriteCallback(failing.Url("/img/${name}.png"), [&](SpritePtr loaded) { placeholder = loaded; });
    EXPECT_EQ(placeholder, Request::GetEmptySprite());
    // One request for each of the two cases, which leaves none for the template address.
    EXPECT_EQ(failing.Requests(), 2);
    auto pixel = Request::GetEmptySprite();
    ASSERT_TRUE(pixel->texture);
    // The placeholder has alpha 0, so an element that shows it draws nothing visible.
    EXPECT_EQ(pixel->texture->At(0, 0).a, 0);
}

// The picture text is encoded by hand here and compared with EncodeBase64, so an error in the
// library's encoder cannot cancel out against the same error in decoding.
TEST_F(RequestTest, Base64PicturesDecodeEvenWithArchivesAndFallThroughWhenTheyDoNot) {
    UseArchive({});
    const auto png = TestFiles::Media("picture.png");
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string base64;
    for (size_t i = 0; i < png.size(); i += 3) {
        // Three bytes form 24 bits, read as four digits of six bits. Missing bytes count as zero
        // and their digits become '='. A single last byte 0x4D gives 0x4D0000, digits 19 and 16,
        // hence "TQ==".
        uint32_t chunk = uint32_t(png[i]) << 16 | (i + 1 < png.size() ? uint32_t(png[i + 1]) << 8 : 0) |
                         (i + 2 < png.size() ? png[i + 2] : 0);
        base64 += alphabet[chunk >> 18 & 63];
        base64 += alphabet[chunk >> 12 & 63];
        base64 += i + 1 < png.size() ? alphabet[chunk >> 6 & 63] : '=';
        base64 += i + 2 < png.size() ? alphabet[chunk & 63] : '=';
    }
    EXPECT_EQ(Platform::Crypto::EncodeBase64(png), base64);
    SpritePtr sprite;
    Request::LoadSpriteCallback(base64, [&](SpritePtr loaded) { sprite = loaded; });
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->width, 16);

    // Base64 text that is no picture goes on as a URL: here an asset that is not in the archive.
    bool none = false;
    // Four letters of the alphabet are well-formed Base64, so being decodable is not enough to
    // count as a picture. The null result, not the placeholder, shows that the text went on to the
    // archive lookup.
    Request::LoadSpriteCallback("abcd", [&](SpritePtr loaded) { none = loaded == nullptr; });
    EXPECT_TRUE(none);
}

TEST_F(RequestTest, AudioWithoutArchivesIsDownloadedCachedAndDecodedByItsContainer) {
    FakeServers::Server server;
    // The captured part is the path after /res/, so the handler sees the relative URL as the test
    // passed it once the resource base is in front.
    server.Routes().Get(R"(/res/(.*))", [](const httplib::Request& request, httplib::Response& response) {
        const std::string name = request.matches[1];
        if (name == "a.wav")
            response.set_content(Text(TestFiles::Media("tone.wav")), "audio/wav");
        else if (name == "b.mp3")
            response.set_content(Text(TestFiles::Media("tone.mp3")), "audio/mpeg");
        else
            response.status = 404;
    });
    server.Start();
    Request::resourceBaseUrl = server.Url("/res/");
    // Does not wait for file writes, unlike the picture tests: the check after the first load
    // expects the cache file to be valid as soon as the callback has come.
    auto load = [&](const std::string& url) {
        Request::AudioClipPtr clip;
        bool done = false;
        Request::LoadAudioCallback(url, [&](Request::AudioClipPtr loaded) {
            clip = loaded;
            done = true;
        });
        RunUntil(done);
        return clip;
    };
    auto wav = load("a.wav");
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->Frequency(), 22050);
    EXPECT_TRUE(Request::IsCacheFileValid(Request::CacheFilePath("a.wav")));
    // Comes from the cache, as the count on the next line shows, and must be the same length as
    // the downloaded clip.
    EXPECT_EQ(load("a.wav")->LengthFrames(), wav->LengthFrames());
    EXPECT_EQ(server.Requests(), 1);

    auto mp3 = load("b.mp3");
    ASSERT_TRUE(mp3);
    // MP3 is kept as a streamed clip, and the kind is the sign that the content was recognised as
    // such.
    EXPECT_EQ(mp3->Kind(), Platform::Audio::ClipKind::Streamed);

    // Absolute addresses are fetched as they are, without the resource base in front.
    ASSERT_TRUE(load(server.Url("/res/a.wav")));
    // The cache file is named after the URL as passed, so the absolute address does not find the
    // file stored for "a.wav" and makes a third request.
    EXPECT_EQ(server.Requests(), 3);

    Platform::ConsoleCapture capture;
    EXPECT_FALSE(load("missing.ogg"));
    EXPECT_TRUE(capture.Contains("HTTP/1.1 404, URL:" + server.Url("/res/missing.ogg")));
    EXPECT_FALSE(std::filesystem::exists(Request::CacheFilePath("missing.ogg")));
    EXPECT_FALSE(load("{voice}.mp3"));
    // The fourth request is the one for missing.ogg; the address with the unresolved {voice} is
    // given up before any request.
    EXPECT_EQ(server.Requests(), 4);
}

TEST_F(RequestTest, CachedAudioWithoutAContainerIsRawPcmABrokenContainerIsNoClip) {
    // Two little-endian 16-bit samples, 0x7FFF and 0x8000, and one odd byte that is ignored, so
    // two frames result. The explicit length is needed because the text contains a zero byte.
    TestFiles::WriteFile(Request::CacheFilePath("raw.pcm"), std::string("\xFF\x7F\x00\x80\x12", 5));
    // The Ogg marker at the start makes this a container, so it must fail to decode rather than be
    // played as raw samples.
    TestFiles::WriteFile(Request::CacheFilePath("broken.ogg"), "OggS and nothing more");
    Request::AudioClipPtr raw;
    Request::LoadAudioCallback("raw.pcm", [&](Request::AudioClipPtr loaded) { raw = loaded; });
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->LengthFrames(), 2);
    EXPECT_EQ(raw->Frequency(), 44100);
    // The largest sample, 32767, maps to exactly 1.0; dividing by 32768 would give about 0.99997
    // and fail this comparison.
    EXPECT_FLOAT_EQ(raw->Samples()[0], 1.0f);

    Platform::ConsoleCapture capture;
    bool called = false;
    Request::LoadAudioCallback("broken.ogg", [&](Request::AudioClipPtr loaded) {
        EXPECT_FALSE(loaded);
        called = true;
    });
    EXPECT_TRUE(called);
    EXPECT_TRUE(capture.Contains("does not decode"));

    std::string fault;
    Request::LoadAudioCallback("raw.pcm", nullptr, [&](const std::string& error) { fault = error; });
    EXPECT_EQ(fault, "Callback is null.");
}

TEST_F(RequestTest, SkeletonFilesTakeTheJsonSkeletonAndNeedThreeFiles)
{
    // The archive holds both JSON and binary skeleton data, so the choice between them depends on
    // what each material lists.
    UseArchive({{"spine/a.png", Png(2, 2)},
                {"spine/a.txt", TestFiles::Bytes("a.png\nsize: 2,2\n")},
                {"spine/a.json", TestFiles::Bytes("{}")},
                {"spine/a.bytes", TestFiles::Bytes("bin")}});
    // "spine/a" lists binary data before JSON, so taking the first skeleton file would fail the
    // test. "spine/two" has too few files, and "spine/binary" has three but no JSON among them.
    Render::Models::Game::staticData.appMaterials = std::vector<Game::AppMaterial>{
        Material("spine/a", {"/spine/a.png", "/spine/a.txt", "/spine/a.bytes", "/spine/a.json"}),
        Material("spine/two", {"/spine/a.png", "/spine/a.json"}),
        Material("spine/binary", {"/spine/a.png", "/spine/a.txt", "/spine/a.bytes"})};
    std::shared_ptr<Render::SkeletonFiles> files;
    Request::LoadSpineCallback("spine/a", [&](auto loaded) { files = loaded; });
    ASSERT_TRUE(files);
    EXPECT_EQ(files->skeleton->Name(), Root + "spine/a.json") << "the JSON file, also when binary data is listed";
    EXPECT_EQ(files->atlasText, "a.png\nsize: 2,2\n");
    ASSERT_EQ(files->textures.size(), 1u);
    // The texture keeps the name from the material's list, with its leading slash, while the
    // skeleton asset is named by its path in the archive.
    EXPECT_EQ(files->textures[0].name, "/spine/a.png");
    EXPECT_EQ(files->scale, 0.01f);
    std::shared_ptr<Render::SkeletonFiles> again;
    Request::LoadSpineCallback("spine/a", [&](auto loaded) { again = loaded; });
    ASSERT_TRUE(again);
    // Pointer equality: a second load gives a new SkeletonFiles at most, but the skeleton and the
    // bitmap inside it are the same objects.
    EXPECT_EQ(again->skeleton, files->skeleton) << "the same objects each time, so a skeleton can be kept";
    EXPECT_EQ(again->textures[0].bitmap, files->textures[0].bitmap);

    for (const char* url : {"spine/two", "spine/binary"}) {
        Platform::ConsoleCapture capture;
        bool called = false;
        Request::LoadSpineCallback(url, [&](auto loaded) {
            EXPECT_FALSE(loaded) << url;
            called = true;
        });
        EXPECT_TRUE(called) << url;
        if (std::string(url) == "spine/binary") {
            EXPECT_TRUE(capture.Contains(Root + "spine/a.bytes is binary skeleton data")) << "the error names the file";
        }
    }
    bool called = false;
    // Unlike the failures above, which call back with null, a web address gets no callback, so a
    // caller must not wait for one.
    Request::LoadSpineCallback("https://127.0.0.1/spine/a", [&](auto) { called = true; });
    EXPECT_FALSE(called); // web addresses are not loaded as skeletons
}

// The server has no routes, so the sheet request ends in 404.
TEST_F(RequestTest, SheetDownloadFailureGivesAnEmptyList) {
    FakeServers::Server failing;
    failing.Start();
    Request::resourceBaseUrl = failing.Url("/");
    bool done = false;
    // Starts with one sprite in the list, so finding it empty proves that the callback replaced
    // it.
    std::vector<SpritePtr> frames{Request::GetEmptySprite()};
    Request::LoadAnimationSpritesheetCallback("sheet.png", {}, [&](std::vector<SpritePtr> cut) {
        frames = cut;
        done = true;
    });
    RunUntil(done);
    EXPECT_TRUE(frames.empty());
}

TEST_F(RequestTest, FontsComeFromTheResourceTable) {
    // Takes the first entry of the table instead of a fixed name, so the test holds when the fonts
    // in the table change.
    const auto& table = Platform::Text::FontLibrary::ResourceTable();
    ASSERT_FALSE(table.empty());
    std::optional<Platform::Text::FontLibrary::Resource> handed;
    // The resource is both returned and passed to the callback, and both must be set when LoadFont
    // returns. The callback may be left out, as in the last check.
    auto font = Request::LoadFont(table.front().name, [&](auto resource) { handed = resource; });
    ASSERT_TRUE(font && handed);
    EXPECT_EQ(font->file, table.front().file);
    EXPECT_FALSE(Request::LoadFont("NoSuchFont"));
}

TEST_F(RequestTest, TaskFormsFinishAtOnceFromArchivesAndLaterAfterADownload) {
    UseArchive({{"img/a.png", Png(4, 2)}, {"video/a.mp4", TestFiles::Bytes("mp4")}});
    auto sprite = Request::LoadSpriteFromAssetBundleAsync("/img/a.png");
    ASSERT_TRUE(sprite.IsDone());
    EXPECT_EQ(sprite.Result()->width, 4);
    // The picture form tells a blank URL from a missing asset: blank gives the placeholder,
    // missing gives null. The video form has no placeholder and gives null for an empty URL.
    EXPECT_EQ(Request::LoadSpriteFromAssetBundleAsync(" ").Result(), Request::GetEmptySprite());
    EXPECT_FALSE(Request::LoadSpriteFromAssetBundleAsync("img/none.png").Result());
    EXPECT_EQ(Request::LoadVideoFromAssetBundleAsync("video/a.mp4").Result()->Data().size(), 3u);
    EXPECT_FALSE(Request::LoadVideoFromAssetBundleAsync("").Result());
    EXPECT_EQ(Request::LoadAnimationSpritesheetAsync("img/a.png", {}).Result().size(), 1u);

    TestFiles::WriteFile(m_dir / "broken.png", "broken");
    Platform::ConsoleCapture capture;
    EXPECT_EQ(Request::LoadSpriteFromFileAsync(m_dir / "broken.png").Result(), Request::GetEmptySprite());
    EXPECT_TRUE(capture.Contains("does not decode"));
    // Text that yields no picture ends in the placeholder here, whereas LoadSpriteCallback would
    // go on and try the text as a URL.
    EXPECT_EQ(Request::LoadSpriteFromBase64Async("bm90IGEgcGljdHVyZQ==").Result(), Request::GetEmptySprite());

    // Archives must be off from here on, since the rest of the test is about a sound that has to
    // be downloaded.
    Request::useBundle = false;
    FakeServers::Server server;
    server.Routes().Get("/a.wav", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(Text(TestFiles::Media("tone.wav")), "audio/wav");
    });
    server.Start();
    auto audio = Request::LoadAudioAsync(server.Url("/a.wav"));
    // The task cannot finish before the main queue runs, however quick the local server is, so
    // this check does not depend on timing.
    EXPECT_FALSE(audio.IsDone());
    ASSERT_TRUE(m_queue.RunUntil([&] { return audio.IsDone(); }));
    ASSERT_TRUE(audio.Result());
    EXPECT_EQ(audio.Result()->Frequency(), 22050);
}

namespace {

// Loads through a callback form and runs the main queue until the callback came.
template <class T, class Load>
T Await(FakeServers::MainQueue& queue, Load load) {
    // If the queue gives up before the callback comes, this default value is returned and the
    // failed expectation is recorded.
    T result{};
    bool done = false;
    load([&](T loaded) {
        result = std::move(loaded);
        done = true;
    });
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_TRUE(queue.RunUntil([&] { return done; }));
    // Lets the caller look at cache files right after the load.
    Request::WaitForFileWrites();
    return result;
}

} // namespace

TEST_F(RequestTest, ArchivesOffFetchPicturesAndSheetsFromTheAssetServerAndCacheOnlyPictures) {
    FakeServers::Server server;
    server.Routes().Get(R"(/res/(.*))", [](const httplib::Request& request, httplib::Response& response) {
        const std::string name = request.matches[1];
        if (name == "img/a.png" || name == "sheet.png")
            response.set_content(Text(Png(100, 100)), "image/png");
        else if (name == "page.png")
            response.set_content("<html>maintenance</html>", "text/html");
        else
            response.status = 404;
    });
    server.Start();
    Request::resourceBaseUrl = server.Url("/res/");
    auto sheet = Sheet({{"first", {0, 0, 10, 20}}});
    auto picture = [&](const char* url) {
        return Await<SpritePtr>(m_queue, [&](auto done) { Request::LoadSpriteCallback(url, done); });
    };
    auto frames = [&](const char* url) {
        return Await<std::vector<SpritePtr>>(
            m_queue, [&](auto done) { Request::LoadAnimationSpritesheetCallback(url, sheet, done); });
    };

    // A relative URL goes to the asset server, then comes from the cache without a request.
    for (int load = 0; load < 2; ++load) {
        // The first round downloads both files and the second finds both in the cache, so the
        // total is 2 after either round.
        auto sprite = picture("img/a.png");
        ASSERT_TRUE(sprite);
        EXPECT_EQ(sprite->width, 100);
        auto cut = frames("sheet.png");
        ASSERT_EQ(cut.size(), 1u);
        // The sheet is cut the same way from a download and from the cache file: 100 - 0 - 20
        // gives y 80.
        EXPECT_EQ((std::vector<int>{cut[0]->x, cut[0]->y, cut[0]->width, cut[0]->height}),
                  (std::vector<int>{0, 80, 10, 20}));
        EXPECT_EQ(server.Requests(), 2) << "load " << load;
    }
    EXPECT_TRUE(Request::IsCacheFileValid(Request::CacheFilePath("img/a.png")));
    EXPECT_TRUE(Request::IsCacheFileValid(Request::CacheFilePath("sheet.png")));
    // An absolute address is fetched as it is, without the asset server in front.
    const auto absolute = server.Url("/res/sheet.png");
    // The absolute address has a cache file of its own, so this is a new request although the same
    // picture is stored under "sheet.png".
    EXPECT_EQ(frames(absolute.c_str()).size(), 1u);
    EXPECT_EQ(server.Requests(), 3);

    // A sheet download that is no picture: logged, no frames, nothing cached.
    Platform::ConsoleCapture capture;
    EXPECT_TRUE(frames("page.png").empty());
    EXPECT_TRUE(capture.Contains("Load from remote failed : "));
    EXPECT_FALSE(std::filesystem::exists(Request::CacheFilePath("page.png")));
    // No frames may be cut after a failed download; cutting them from a placeholder would have
    // logged clamping.
    EXPECT_EQ(capture.Count("clamped"), 0u);
}

// LoadSpriteAsync chooses its source by useBundle alone, so the test runs first with archives off
// and then with them in use.
TEST_F(RequestTest, LoadSpriteAsyncTakesArchiveAssetsForAnyUrlAndCachesOnlySuccessfulDownloads) {
    FakeServers::Server server;
    server.Routes().Get("/res/a.png", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(Text(Png(6, 7)), "image/png");
    });
    server.Start();
    Request::resourceBaseUrl = server.Url("/res/");

    // Archives off: a download below the asset server, cached once it succeeded.
    auto task = Request::LoadSpriteAsync("a.png");
    ASSERT_FALSE(task.IsDone());
    ASSERT_TRUE(m_queue.RunUntil([&] { return task.IsDone(); }));
    Request::WaitForFileWrites();
    ASSERT_TRUE(task.Result());
    EXPECT_EQ(task.Result()->height, 7);
    auto cached = Request::LoadSpriteAsync("a.png");
    // Done without running the queue: a cached picture is read during the call.
    ASSERT_TRUE(cached.IsDone());
    EXPECT_EQ(cached.Result()->width, 6);
    EXPECT_EQ(server.Requests(), 1);

    auto failed = Request::LoadSpriteAsync("missing.png");
    ASSERT_TRUE(m_queue.RunUntil([&] { return failed.IsDone(); }));
    Request::WaitForFileWrites();
    EXPECT_EQ(failed.Result(), Request::GetEmptySprite());
    EXPECT_FALSE(std::filesystem::exists(Request::CacheFilePath("missing.png")));
    EXPECT_EQ(Request::LoadSpriteAsync("img/${x}.png").Result(), Request::GetEmptySprite());
    EXPECT_EQ(Request::LoadSpriteAsync("").Result(), Request::GetEmptySprite());
    // Counts a.png and missing.png. The template and the empty URL gave the placeholder without a
    // request.
    EXPECT_EQ(server.Requests(), 2);

    // Archives in use: the archive's asset for every URL, web addresses included, at once.
    UseArchive({{"img/b.png", Png(2, 3)}, {"img/broken.png", TestFiles::Bytes("broken")}});
    auto fromArchive = Request::LoadSpriteAsync("/img/b.png");
    ASSERT_TRUE(fromArchive.IsDone());
    EXPECT_EQ(fromArchive.Result()->height, 3);
    // This address was served above, yet with archives in use it is looked up as an archive entry
    // and gives null. LoadSpriteCallback differs: it fetches absolute addresses even then.
    auto web = Request::LoadSpriteAsync(server.Url("/res/a.png"));
    ASSERT_TRUE(web.IsDone());
    EXPECT_FALSE(web.Result());
    EXPECT_EQ(server.Requests(), 2);
    Platform::ConsoleCapture capture;
    EXPECT_EQ(Request::LoadSpriteAsync("img/broken.png").Result(), Request::GetEmptySprite());
    EXPECT_EQ(Request::LoadSpriteFromAssetBundleAsync("img/broken.png").Result(), Request::GetEmptySprite());
    EXPECT_TRUE(capture.Contains("img/broken.png does not decode"));
}

// These forms return the asset itself. When a download is needed they start it and return null
// with a console line, because its result arrives through the main queue, which the waiting caller
// would be holding up.
TEST_F(RequestTest, WaitingFormsGiveTheResultAtOnceAndNeverBlockOnADownload) {
    UseArchive({{"img/a.png", Png(4, 2)}, {"audio/a.wav", TestFiles::Media("tone.wav")}});
    ASSERT_TRUE(Request::LoadSprite("img/a.png"));
    EXPECT_EQ(Request::LoadSprite("img/a.png")->width, 4);
    EXPECT_EQ(Request::LoadAnimation("img/a.png", {}).size(), 1u);
    ASSERT_TRUE(Request::LoadAudio("audio/a.wav"));
    EXPECT_EQ(Request::LoadAudio("audio/a.wav")->Frequency(), 22050);

    FakeServers::Server server;
    server.Routes().Get("/res/a.wav", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(Text(TestFiles::Media("tone.wav")), "audio/wav");
    });
    server.Start();
    Request::useBundle = false;
    Request::resourceBaseUrl = server.Url("/res/");
    Platform::ConsoleCapture capture;
    EXPECT_FALSE(Request::LoadAudio("a.wav"));
    EXPECT_TRUE(capture.Contains("a.wav must be downloaded first"));
    // The download goes on and fills the cache: the next waiting load has the clip.
    ASSERT_TRUE(m_queue.RunUntil([&] { return Request::IsCacheFileValid(Request::CacheFilePath("a.wav")); }));
    // The cache file can become valid while work is still queued; this runs what is left before
    // the next load.
    m_queue.RunPending();
    auto clip = Request::LoadAudio("a.wav");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Frequency(), 22050);
    // Still the one request from the first call, so the second call read the cache.
    EXPECT_EQ(server.Requests(), 1);
}

TEST_F(RequestTest, SkeletonFilesCarryTheDefaultMaterial) {
    UseArchive({{"spine/a.png", Png(2, 2)},
                {"spine/a.txt", TestFiles::Bytes("a.png\nsize: 2,2\n")},
                {"spine/a.json", TestFiles::Bytes("{}")}});
    Render::Models::Game::staticData.appMaterials = std::vector<Game::AppMaterial>{
        Material("spine/a", {"/spine/a.png", "/spine/a.txt", "/spine/a.json"})};
    // Captures nothing: the loads depend only on Request's statics and the material table, so the
    // two calls differ just by the default material set in between.
    auto load = [] {
        std::shared_ptr<Render::SkeletonFiles> files;
        Request::LoadSpineCallback("spine/a", [&](auto loaded) { files = loaded; });
        return files;
    };
    auto unset = load();
    ASSERT_TRUE(unset);
    EXPECT_FALSE(unset->material);
    EXPECT_EQ(unset->skeleton->Name(), Root + "spine/a.json");

    Request::spineDefaultMaterial = std::make_shared<Render::SkeletonMaterial>(Render::SkeletonMaterial{"skeleton-ui"});
    auto files = load();
    // TearDown does not reset this static, so it is cleared here, before an ASSERT could end the
    // test early and leave the material to later tests.
    Request::spineDefaultMaterial = nullptr;
    ASSERT_TRUE(files && files->material);
    EXPECT_EQ(files->material->name, "skeleton-ui");
    // Skeletons and videos have no placeholder object; their empty value is null, unlike that of
    // sprites.
    EXPECT_FALSE(Request::GetEmptySkeletonDataAsset());
    EXPECT_FALSE(Request::GetEmptyVideo());
}

// Adding position and size in plain int would overflow for "far", where both are the largest int,
// so the clamping has to avoid that sum.
TEST_F(RequestTest, SheetFramesWithExtremeValuesAreClampedWithoutOverflow) {
    UseArchive({{"sheet.png", Png(10, 10)}});
    const int big = std::numeric_limits<int>::max();
    const int small = std::numeric_limits<int>::min();
    // "below" ends at -1, as the smallest and largest int add up to that, so it lies wholly
    // outside. "negative" starts inside the texture but has a size below zero.
    auto sheet = Sheet({{"far", {big, big, big, big}}, {"below", {small, small, big, big}}, {"negative", {5, 5, -3, -3}}});
    Platform::ConsoleCapture capture;
    std::vector<SpritePtr> frames;
    Request::LoadAnimationSpritesheetCallback("sheet.png", sheet, [&](std::vector<SpritePtr> cut) { frames = cut; });
    ASSERT_EQ(frames.size(), 3u);
    // Checks the bounds only, not exact rectangles: a frame may shrink to nothing, but it must
    // stay within the 10 by 10 texture.
    for (const auto& frame : frames) {
        EXPECT_GE(frame->x, 0);
        EXPECT_GE(frame->y, 0);
        EXPECT_LE(frame->x + frame->width, 10);
        EXPECT_LE(frame->y + frame->height, 10);
        EXPECT_GE(frame->width, 0);
        EXPECT_GE(frame->height, 0);
    }
    EXPECT_EQ(capture.Count("clamped"), 3u);
}

TEST_F(RequestTest, DownloadedMp3PlaysEvenWhenTheCacheCannotBeWritten) {
    FakeServers::Server server;
    server.Routes().Get("/res/b.mp3", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(Text(TestFiles::Media("tone.mp3")), "audio/mpeg");
    });
    server.Start();
    Request::resourceBaseUrl = server.Url("/res/");
    TestFiles::WriteFile(m_dir / "file", "a file where the cache folder should be");
    // The parent of this folder is a regular file, so the folder cannot be created and the write
    // fails on whatever platform the test runs.
    Request::SetCacheFolder(m_dir / "file" / "cache");
    Platform::ConsoleCapture capture;
    // Await also waits for the file writes, so the failed write has been logged by the time the
    // console is checked.
    auto clip = Await<Request::AudioClipPtr>(m_queue, [](auto done) { Request::LoadAudioCallback("b.mp3", done); });
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Kind(), Platform::Audio::ClipKind::Streamed);
    // The clip must be usable from the downloaded bytes, not depend on a cache file that was never
    // written.
    EXPECT_GT(clip->LengthFrames(), 0);
    EXPECT_TRUE(capture.Contains("cannot write")); // the cache write failed, and said so
    EXPECT_FALSE(capture.Contains("loadMp3AsAudioClip fail"));
}
