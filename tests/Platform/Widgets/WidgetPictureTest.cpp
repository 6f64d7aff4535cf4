// A small widget tree drawn headless and compared with a reference picture (tests/fixtures/widgets/
// tree.png), within the tolerance of the renderer's reference test: pictures, a rotated and faded
// picture, wrapped text in two scripts with an outline, and a masked scroll view scrolled by the
// wheel. Run with STORYPLAYER_WRITE_REFERENCE=1 to write the reference again (then look at it).
#include "../Render/ReferencePicture.h"
#include "../Render/ReferenceScene.h"
#include "Platform/Image/ImageCodec.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Text/FontLibrary.h"
#include "Platform/Widgets/CanvasGroup.h"
#include "Platform/Widgets/CanvasTree.h"
#include "Platform/Widgets/Mask.h"
#include "Platform/Widgets/ScrollRect.h"
#include "Platform/Widgets/Text.h"
#include "WidgetFixture.h"

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace WidgetTesting;
namespace Testing = Platform::Render::Testing;

namespace {

Platform::Image::BitmapPtr Checker(int size)
{
    auto bitmap = Platform::Image::MakeBitmap(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool dark = ((x / 8) + (y / 8)) % 2 == 0;
            bitmap->Set(x, y, dark ? Platform::Image::Pixel{30, 90, 200, 255} : Platform::Image::Pixel{240, 200, 40, 255});
        }
    bitmap->MarkChanged();
    return bitmap;
}

// A node of the given size with its top-left corner at (left, top) in design pixels (y down).
NodeHandle Place(Node& parent, std::string name, float left, float top, float width, float height)
{
    NodeHandle node = parent.CreateChild(std::move(name));
    auto& t = node->Transform();
    t.SetAnchors({0, 1}, {0, 1});
    t.SetPivot({0, 1});
    t.SetSizeOffset({width, height});
    t.SetAnchoredPosition({left, -top});
    return node;
}

}  // namespace

class SmallTreeTest : public WidgetTest {
protected:
    void TearDown() override
    {
        Text::SetDefaultLayout(nullptr);
        WidgetTest::TearDown();
    }

    // Builds the tree, scrolls its view by the wheel and gives what it draws.
    Platform::Render::DrawList BuildTree()
    {
        Screen::SetSize(Testing::kSceneWidth, Testing::kSceneHeight);
        auto layout = std::make_shared<Platform::Text::TextLayout>(std::make_shared<Platform::Text::FontLibrary>());
        Text::SetDefaultLayout(layout);

        NodeHandle background = Place(*canvasNode, "background", 0, 0, 320, 240);
        background->AddComponent<Image>().SetColor({0.12f, 0.14f, 0.18f, 1});
        Place(*canvasNode, "picture", 10, 10, 64, 64)->AddComponent<Image>().SetSprite(Sprite::Create(Checker(64)));

        NodeHandle faded = Place(*canvasNode, "faded", 90, 20, 60, 40);
        faded->AddComponent<Image>().SetSprite(Sprite::Create(Checker(32)));
        faded->Transform().SetPivot({0.5f, 0.5f});
        faded->Transform().SetLocalRotation(360 - 30);  // 30 degrees clockwise
        faded->AddComponent<CanvasGroup>().SetAlpha(0.5f);

        NodeHandle words = Place(*canvasNode, "words", 170, 8, 140, 110);
        auto& text = words->AddComponent<Text>();
        text.SetFont("NotoSansCJKtc-Medium");
        text.SetFontSize(16);
        text.SetText("Wrapped words in a box. 文字が折り返される。");
        words->AddComponent<Outline>().SetEffectDistance({1, 1});

        // A masked scroll view: a 120 x 80 window over a taller text, scrolled by two wheel notches.
        NodeHandle viewport = Place(*canvasNode, "viewport", 10, 120, 150, 80);
        viewport->AddComponent<Image>().SetColor({0.3f, 0.1f, 0.1f, 1});
        viewport->AddComponent<Mask>();
        NodeHandle content = viewport->CreateChild("content");
        content->Transform().SetAnchors({0, 1}, {1, 1});
        content->Transform().SetPivot({0.5f, 1});
        content->Transform().SetSizeOffset({0, 200});
        auto& scrolled = content->AddComponent<Text>();
        scrolled.SetFontSize(14);
        scrolled.SetText("line one\nline two\nline three\nline four\nline five\nline six\nline seven\nline eight");
        auto& scroll = viewport->AddComponent<ScrollRect>();
        scroll.SetContent(content);
        scroll.SetScrollSensitivity(20);
        source.MoveTo(At(1), {60, 80}).Wheel(At(1), -2);
        Frames(1);
        EXPECT_FLOAT_EQ(content->Transform().AnchoredPosition().y, 40);

        Platform::Render::DrawList list;
        BuildDrawList(list);
        return list;
    }

    void ExpectMatchesReference(const Platform::Image::Bitmap& picture)
    {
        Testing::ExpectMatchesReference(picture, std::string(STORYPLAYER_FIXTURES) + "/widgets/tree.png", "widget tree");
    }
};

TEST_F(SmallTreeTest, HeadlessPictureMatchesTheReference)
{
    const Platform::Render::DrawList list = BuildTree();
    auto opened = Platform::Render::Renderer::CreateOffscreen(Testing::kSceneWidth, Testing::kSceneHeight);
    ASSERT_TRUE(opened) << opened.Error();
    Platform::Render::Renderer& renderer = **opened;
    renderer.BeginFrame();
    renderer.Draw(list);
    const auto picture = renderer.ReadPixels();
    renderer.EndFrame();
    ExpectMatchesReference(*picture);
}

// The same tree in a real window (scripts/test gives the tests a virtual display): what a player
// sees matches what the headless tests check.
TEST_F(SmallTreeTest, WindowPictureMatchesTheReference)
{
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        GTEST_SKIP() << "no display (DISPLAY is not set); scripts/test runs the tests under xvfb-run";
    // Keep the display open to the end of the process, as the renderer's window test does, so the
    // graphics driver's one-time state stays reachable.
    static const bool displayHeld = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    (void)displayHeld;
    const Platform::Render::DrawList list = BuildTree();
    auto opened = Platform::Render::Renderer::OpenWindow("small tree", Testing::kSceneWidth, Testing::kSceneHeight);
    ASSERT_TRUE(opened) << opened.Error();
    Platform::Render::Renderer& renderer = **opened;
    ASSERT_TRUE(renderer.IsWindow());
    renderer.BeginFrame();
    renderer.Draw(list);
    const auto picture = renderer.ReadPixels();
    renderer.EndFrame();
    ExpectMatchesReference(*picture);
}
