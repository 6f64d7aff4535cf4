#pragma once
// A story with one scene for the tests of the visual elements: records read from JSON, pictures
// the loader finds in its file cache, the text layout (real fonts, or the fixed-advance font whose
// measures are plain arithmetic), and a scene drawn headless for the reference pictures.
#include "Render/App/StoryHarness.h"

#include "Render/Models/I18n.h"
#include "Render/Request.h"

#include "Platform/Image/ImageCodec.h"
#include "Platform/Render/Offscreen.h"
#include "Platform/Render/ReferencePicture.h"
#include "Platform/Widgets/CanvasTree.h"
#include "Platform/Scene/Screen.h"
#include "Platform/Text/FixedAdvanceFont.h"
#include "Platform/Text/FontLibrary.h"
#include "Platform/Widgets/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace ElementTesting {

using Render::Structs::Game::Element;
using StoryTesting::Json;

inline Element Record(const std::string& json)
{
    return Render::Structs::RecordFromJson<Element>(Json::parse(json), "test element");
}

// A bitmap of two colours in squares of `square` pixels.
inline Platform::Image::BitmapPtr Checker(int width, int height, int square, Platform::Image::Pixel a,
                                          Platform::Image::Pixel b)
{
    auto bitmap = Platform::Image::MakeBitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap->Set(x, y, ((x / square) + (y / square)) % 2 == 0 ? a : b);
    bitmap->MarkChanged();
    return bitmap;
}

// The screen of the reference pictures (tests/fixtures/elements/*.png): the design canvas of
// 1920 x 1080 at half size.
inline constexpr int ReferenceWidth = 960;
inline constexpr int ReferenceHeight = 540;

class ElementStoryTest : public StoryTesting::StoryTest {
protected:
    // A game of one scene "s1" that stays; `scene` holds what goes into the scene record besides
    // its uuid, type and seq, `app` what goes into the app record besides its uuid and language,
    // `root` what goes into the description besides the app and the scenes.
    void StartScene(const std::string& scene = "", const std::string& appFields = "", const std::string& root = "")
    {
        Render::Request::SetCacheFolder(Folder());
        Start(R"({"app": {"uuid": "elements", "default_lang": "en")" + (appFields.empty() ? "" : ", " + appFields) +
              "}, " + (root.empty() ? "" : root + ", ") + R"("scenes": [{"uuid": "s1", "type": "stay", "seq": 0)" +
              (scene.empty() ? "" : ", " + scene) + "}]}");
        Frames(3);
        current = app->currentZoScene;
        ASSERT_TRUE(current);
    }

    void TearDown() override
    {
        current.reset();
        Render::Request::WaitForFileWrites();
        Render::Request::SetHttpClient(nullptr);
        Render::Request::useBundle = false;
        Render::Request::assetBundles.clear();
        StoryTest::TearDown();
        Platform::Widgets::Text::SetDefaultLayout(nullptr);
        Platform::Scene::Screen::SetSize(1920, 1080);
        Render::Models::I18n::SetLocale("");
        Render::Models::Game::staticData = {};
    }

    // The layout of the real fonts.
    static void UseFonts()
    {
        Platform::Widgets::Text::SetDefaultLayout(std::make_shared<Platform::Text::TextLayout>(
            std::make_shared<Platform::Text::FontLibrary>()));
    }
    // Every font is the fixed-advance font: a character is size / 2 wide, a line size high.
    static void UseFixedFont()
    {
        Platform::Widgets::Text::SetDefaultLayout(std::make_shared<Platform::Text::TextLayout>(
            std::make_shared<Platform::Text::FixedAdvanceFontSource>()));
    }

    // Puts a picture where the loader looks for `url` (its file cache, archives being off).
    static void CachePicture(const std::string& url, const Platform::Image::Bitmap& picture)
    {
        WriteCacheFile(url, Platform::Image::EncodePng(picture).Value());
    }
    static void WriteCacheFile(const std::string& url, const std::vector<std::uint8_t>& bytes)
    {
        const std::filesystem::path path = Render::Request::CacheFilePath(url);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));
    }

    // What the scene's layer shows.
    static Platform::Image::BitmapPtr DrawGameView()
    {
        Platform::Render::DrawList list;
        Platform::Widgets::BuildDrawList(list, {.layer = "GameView"});
        return Platform::Render::Testing::DrawOffscreen(list, ReferenceWidth, ReferenceHeight);
    }

    static void ExpectMatchesReference(const std::string& name)
    {
        const auto picture = DrawGameView();
        ASSERT_TRUE(picture);
        Platform::Render::Testing::ExpectMatchesReference(
            *picture, std::string(STORYPLAYER_FIXTURES) + "/elements/" + name + ".png", name);
    }

    template <class T>
    std::shared_ptr<T> Make(const std::string& json)
    {
        return std::make_shared<T>(*current, Record(json));
    }

    std::shared_ptr<StoryTesting::ZoScene> current;
};

} // namespace ElementTesting
