// Screenshots of the scene layer for save slots: the PNG file and the Base64 JPEG snapshot.
#include "Render/App/StoryHarness.h"

#include "Platform/Core/Console.h"
#include "Platform/Crypto/Base64.h"
#include "Platform/Image/ImageCodec.h"
#include "Platform/Scene/Screen.h"
#include "Platform/Widgets/Canvas.h"
#include "Platform/Widgets/Graphic.h"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace StoryTesting {
namespace {

// Checks the size, cropping, scaling and content of scene screenshots, both as a file and as a
// Base64 snapshot. RedScene starts a story and lays coloured canvases over the screen, so that
// single pixels tell which layer was captured and where the picture was cropped. A test sets the
// screen size first, then builds the scene, takes the screenshot under a name, and asks for the
// snapshot by that same name. TearDown destroys the canvases and restores the screen size, which
// is static and would otherwise carry over into later tests.
class ScreenshotTest : public StoryTest {
protected:
    void TearDown() override
    {
        // The test made these nodes itself, so it destroys them itself. A handle whose node is
        // already gone gives null and is skipped.
        for (const Platform::Scene::NodeHandle& layer : m_layers)
            if (Platform::Scene::Node* node = layer.Get())
                node->Destroy();
        Platform::Scene::Screen::SetSize(1920, 1080);
        StoryTest::TearDown();
    }
    // A stay scene, and over the whole screen a red picture on the scene layer with a green strip at
    // its left edge 240 pixels wide, and a blue picture on another layer.
    std::shared_ptr<ZoScene> RedScene()
    {
        Start(
            R"({"app": {"uuid": "shots", "default_lang": "en"}, "scenes": [{"uuid": "s", "type": "stay", "seq": 0}]})");
        Frames(2);
        // Blue sorts above red, 20 against 10, so it would cover the red in any capture that did
        // not keep to the "GameView" layer.
        Layer("blue", "Default", {0, 0, 1, 1}, 20);
        Platform::Scene::Node& red = Layer("red", "GameView", {1, 0, 0, 1}, 10);
        Platform::Scene::NodeHandle strip = red.CreateChild("strip");
        // Anchored to the left edge over the full height, with the pivot on that edge. The size
        // offset therefore adds 240 to the width, growing to the right, and nothing to the height.
        strip->Transform().SetAnchors({0, 0}, {0, 1});
        strip->Transform().SetPivot({0, 0.5f});
        strip->Transform().SetSizeOffset({240, 0});
        strip->AddComponent<Platform::Widgets::Image>().SetColor(Platform::Color{0, 1, 0, 1});
        return app->currentZoScene;
    }
    // Returns the filling child and not the root, so that a caller can hang further pictures on
    // top of it, as the green strip does.
    Platform::Scene::Node& Layer(const std::string& name, const std::string& layer, Platform::Color colour, int order)
    {
        Platform::Scene::NodeHandle root = Platform::Scene::Node::Create(name);
        root->SetLayer(layer);
        auto& canvas = root->AddComponent<Platform::Widgets::Canvas>();
        canvas.SetRenderMode(Platform::Widgets::RenderMode::ScreenSpaceOverlay);
        canvas.SetSortingOrder(order);
        Platform::Scene::NodeHandle fill = root->CreateChild("fill");
        // Anchors at opposite corners with a zero size offset stretch the picture over the whole
        // canvas at any screen size.
        fill->Transform().SetAnchors({0, 0}, {1, 1});
        fill->Transform().SetSizeOffset({0, 0});
        fill->AddComponent<Platform::Widgets::Image>().SetColor(colour);
        m_layers.push_back(root);
        return *fill;
    }
    std::vector<Platform::Scene::NodeHandle> m_layers;
    // Gives null when the bytes cannot be decoded, so callers assert on the pointer before reading
    // pixels.
    static Platform::Image::BitmapPtr DecodeFile(const std::filesystem::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        return Platform::Image::Decode(bytes).ValueOr(nullptr);
    }
    static Platform::Image::BitmapPtr DecodeSnapshot(const std::string& text)
    {
        auto bytes = Platform::Crypto::DecodeBase64(text);
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and null is returned for the caller to stop on.
        EXPECT_TRUE(bytes.Ok());
        return bytes ? Platform::Image::Decode(*bytes).ValueOr(nullptr) : nullptr;
    }
};

TEST(ZoSceneScreenshot, TheScreenshotIsTheScreenCroppedTo16By9)
{
    struct Case {
        int width, height, shotWidth, shotHeight;
    };
    // The longer side is cut: 1080 high allows a width of 1080 * 16 / 9 = 1920, and 1600 wide
    // allows a height of 1600 * 9 / 16 = 900. A 16:9 screen stays as it is.
    for (const Case& each : {Case{2400, 1080, 1920, 1080}, Case{1600, 1200, 1600, 900}, Case{1920, 1080, 1920, 1080}})
        EXPECT_EQ(ZoScene::ScreenshotSize(each.width, each.height), std::make_pair(each.shotWidth, each.shotHeight))
            << each.width << "x" << each.height;
}

TEST(ZoSceneScreenshot, ScalingSamplesBilinearlyAboutPixelCentres)
{
    // Builds a bitmap one pixel high, so that only horizontal sampling decides the result.
    const auto row = [](std::vector<std::uint8_t> reds) {
        auto bitmap = Platform::Image::MakeBitmap(static_cast<int>(reds.size()), 1);
        for (size_t x = 0; x < reds.size(); ++x)
            bitmap->Set(static_cast<int>(x), 0, {reds[x], 0, 0, 255});
        return bitmap;
    };
    const auto reds = [](const Platform::Image::Bitmap& bitmap) {
        std::vector<int> values;
        for (int x = 0; x < bitmap.Width(); ++x)
            values.push_back(bitmap.At(x, 0).r);
        return values;
    };
    // Halving puts target pixel 0 at (0 + 0.5) * 2 - 0.5 = 0.5, midway between two zeros, and
    // pixel 1 at 2.5, midway between two 255s.
    EXPECT_EQ(reds(*ZoScene::ScaleTexture(*row({0, 0, 255, 255}), 2, 1)), (std::vector<int>{0, 255}));
    // Doubling samples at -0.25, 0.25, 0.75 and 1.25. The outer two are held at the edge pixels,
    // and the inner two give 63.75 and 191.25, rounded to 64 and 191.
    EXPECT_EQ(reds(*ZoScene::ScaleTexture(*row({0, 255}), 4, 1)), (std::vector<int>{0, 64, 191, 255}));
    EXPECT_EQ(reds(*ZoScene::ScaleTexture(*row({10, 20, 30, 40, 50}), 5, 1)), (std::vector<int>{10, 20, 30, 40, 50}));
}

TEST_F(ScreenshotTest, TheFileShowsTheLayerAndTheSnapshotIsAFifthOfTheScreen)
{
    struct Case {
        int width, height, shotWidth, shotHeight, snapWidth, snapHeight;
    };
    // The snapshot is a fifth of the whole screen and not of the cropped file: 2400x1080 gives
    // 480x216, and 1600x1200 gives 320x240.
    for (const Case& each : {Case{2400, 1080, 1920, 1080, 480, 216}, Case{1600, 1200, 1600, 900, 320, 240}}) {
        // Set before the scene is built, so that the story and its canvases start at this size.
        Platform::Scene::Screen::SetSize(each.width, each.height);
        const auto scene = RedScene();
        scene->CaptureScreenshot("screenshot");
        const auto file = DecodeFile(Folder() / "screenshot");
        ASSERT_TRUE(file) << each.width;
        EXPECT_EQ(file->Width(), each.shotWidth);
        EXPECT_EQ(file->Height(), each.shotHeight);
        const Platform::Image::Pixel middle = file->At(each.shotWidth / 2, each.shotHeight / 2);
        EXPECT_EQ(middle, (Platform::Image::Pixel{255, 0, 0, 255})) << "the scene layer only, opaque";
        const Platform::Image::Pixel left = file->At(2, each.shotHeight / 2);
        // Cropped about the middle: a screen wider than 16:9 loses the strip at its left edge.
        EXPECT_EQ(left.g == 255, each.width == 1600) << each.width;

        const auto snapshot = scene->GetCaptureScreenshot("screenshot");
        ASSERT_TRUE(snapshot.Ok()) << snapshot.Error();
        const auto picture = DecodeSnapshot(*snapshot);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->Width(), each.snapWidth);
        EXPECT_EQ(picture->Height(), each.snapHeight);
        // JPEG is lossy, so the red is checked against a bound and not for an exact 255.
        EXPECT_GT(picture->At(each.snapWidth / 2, each.snapHeight / 2).r, 200);
        app->Destroy().Detach();
        Frames(2);
        app.reset();
    }
}

TEST_F(ScreenshotTest, AScreenshotThatCannotBeWrittenStillGivesTheNewPicture)
{
    const auto scene = RedScene();
    // The file's place is taken by a folder, so the write fails and no file can be read there.
    std::filesystem::create_directories(Folder() / "screenshot" / "taken");
    // Has to exist before the capture, or the message about the failed write would be missed.
    Platform::ConsoleCapture console;
    scene->CaptureScreenshot("screenshot");
    EXPECT_EQ(console.Count("could not be written"), 1u);
    // No file can be read under this name, so the picture has to come from what the scene kept of
    // its last capture.
    const auto snapshot = scene->GetCaptureScreenshot("screenshot");
    ASSERT_TRUE(snapshot.Ok()) << snapshot.Error();
    const auto picture = DecodeSnapshot(*snapshot);
    ASSERT_TRUE(picture);
    EXPECT_GT(picture->At(100, 100).r, 200);
}

TEST_F(ScreenshotTest, WithoutAScreenshotThereIsNoSnapshot)
{
    const auto scene = RedScene();
    EXPECT_FALSE(scene->GetCaptureScreenshot("never taken").Ok());
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the next line tries to read it as a picture.
    std::ofstream(Folder() / "broken") << "not a picture";
    EXPECT_FALSE(scene->GetCaptureScreenshot("broken").Ok());
}

} // namespace
} // namespace StoryTesting
