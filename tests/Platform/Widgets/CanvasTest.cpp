#include "Platform/Text/FixedAdvanceFont.h"
#include "Platform/Widgets/CanvasGroup.h"
#include "Platform/Widgets/CanvasTree.h"
#include "Platform/Widgets/PreferredSizeFitter.h"
#include "Platform/Widgets/Mask.h"
#include "Platform/Widgets/Text.h"
#include "WidgetFixture.h"

using namespace WidgetTesting;
namespace Render = Platform::Render;

TEST_F(WidgetTest, SortingOrderIsClampedToTheShortRange)
{
    const std::pair<int, int> cases[] = {{40000, 32767}, {32767, 32767}, {-5, -5}, {-40000, -32768}, {0, 0}};
    for (const auto& [given, kept] : cases) {
        canvas->SetSortingOrder(given);
        EXPECT_EQ(canvas->SortingOrder(), kept) << given;
    }
}

TEST_F(WidgetTest, ScalerMatchesWidthOrHeightInLogSpace)
{
    struct Case {
        int width, height;
        float match, factor;
    };
    const Case cases[] = {
        {1920, 1080, 0.0f, 1.0f},     {2340, 1080, 1.0f, 1.0f},      {2340, 1080, 0.0f, 1.21875f},
        {1080, 1920, 0.0f, 0.5625f},  {960, 540, 0.5f, 0.5f},        {3840, 1080, 0.5f, 1.41421356f},
    };
    auto& scaler = canvasNode->AddComponent<CanvasScaler>();
    scaler.SetScaleMode(ScaleMode::WithScreenSize);
    for (const Case& c : cases) {
        Screen::SetSize(c.width, c.height);
        scaler.SetMatchWidthOrHeight(c.match);
        EXPECT_NEAR(canvas->ScaleFactor(), c.factor, 1e-4f) << c.width << "x" << c.height << " match " << c.match;
    }
}

TEST_F(WidgetTest, RootCanvasMapsDesignUnitsToScreenPixels)
{
    // A 1920 x 1080 design on a 960 x 540 screen: the canvas rectangle stays 1920 x 1080 units and a
    // node at the design's top-left corner lands at the screen's top-left corner.
    auto& scaler = canvasNode->AddComponent<CanvasScaler>();
    scaler.SetScaleMode(ScaleMode::WithScreenSize);
    Screen::SetSize(960, 540);
    Canvas::UpdateAllCanvases();
    EXPECT_EQ(canvasNode->Transform().Size(), (Vec2{1920, 1080}));

    NodeHandle node = canvasNode->CreateChild("topLeft");
    node->Transform().SetPivot({0, 1});
    node->Transform().SetSizeOffset({100, 50});
    node->Transform().SetAnchoredPosition({-960, 540});  // design (0, 0) from the centre
    const auto corners = node->Transform().WorldCorners();
    EXPECT_NEAR(corners[1].x, 0.0f, 1e-3f);
    EXPECT_NEAR(corners[1].y, 540.0f, 1e-3f);
    EXPECT_NEAR(corners[3].x, 50.0f, 1e-3f);  // 100 units are 50 pixels
    EXPECT_NEAR(corners[3].y, 515.0f, 1e-3f);
}

TEST_F(WidgetTest, DrawListCarriesColourGroupAlphaMaskClipAndLayers)
{
    NodeHandle panel = canvasNode->CreateChild("panel");
    panel->AddComponent<CanvasGroup>().SetAlpha(0.5f);
    NodeHandle box = AddImage(*panel, "box", 200, 980, 100, 100);  // screen y down: 30..130
    box->GetComponent<Image>()->SetColor({1, 0, 0, 0.8f});
    box->AddComponent<Mask>();
    NodeHandle inner = AddImage(*box, "inner", 200, 980, 300, 20);
    inner->Transform().SetLocalRotation(90);

    Render::DrawList list;
    BuildDrawList(list);
    // The box and what it masks share one untextured batch clipped to the box.
    ASSERT_EQ(list.Batches().size(), 1u);
    const auto& batch = list.Batches()[0];
    EXPECT_EQ(batch.texture, nullptr);
    ASSERT_TRUE(batch.clip);
    EXPECT_EQ(*batch.clip, (Render::ClipRect{150, 50, 100, 100}));
    ASSERT_EQ(batch.vertices.size(), 8u);
    EXPECT_FLOAT_EQ(batch.vertices[0].color.a, 0.4f);  // 0.8 x group alpha 0.5
    EXPECT_FLOAT_EQ(batch.vertices[0].position.x, 150);
    EXPECT_FLOAT_EQ(batch.vertices[0].position.y, 50);  // top-left corner, y down
    // Rotated a quarter turn: the 300 x 20 bar stands upright.
    EXPECT_NEAR(batch.vertices[4].position.x, 190, 1e-3f);  // counter-clockwise: top-left goes down-left
    EXPECT_NEAR(batch.vertices[4].position.y, 250, 1e-3f);

    // Only canvases on the asked layer are drawn; inactive and transparent things never.
    NodeHandle game = Node::Create("game");
    game->SetLayer("GameView");
    game->AddComponent<Canvas>();
    AddImage(*game, "g", 10, 10, 4, 4);
    list.Clear();
    BuildDrawList(list, {.layer = "GameView"});
    EXPECT_EQ(list.Batches().size(), 1u);
    list.Clear();
    panel->GetComponent<CanvasGroup>()->SetAlpha(0.0f);
    game->SetActive(false);
    BuildDrawList(list);
    EXPECT_TRUE(list.Empty());
}

TEST_F(WidgetTest, PixelPerfectSnapsAxisAlignedPicturesOnly)
{
    canvas->SetPixelPerfect(true);
    NodeHandle node = AddImage(*canvasNode, "p", 100.3f, 100.3f, 10, 10);
    Render::DrawList list;
    BuildDrawList(list);
    EXPECT_FLOAT_EQ(list.Batches()[0].vertices[0].position.x, 95.0f);
    node->Transform().SetLocalRotation(45);
    list.Clear();
    BuildDrawList(list);
    EXPECT_NE(list.Batches()[0].vertices[0].position.x, std::round(list.Batches()[0].vertices[0].position.x));
}

TEST_F(WidgetTest, TextMeasuresThroughTheLayoutAndRevealsByGrapheme)
{
    auto layout = std::make_shared<Platform::Text::TextLayout>(std::make_shared<Platform::Text::FixedAdvanceFontSource>());
    NodeHandle node = canvasNode->CreateChild("text");
    auto& text = node->AddComponent<Text>();
    text.SetLayout(layout);
    text.SetFontSize(20);  // 10 pixels a character, 20 a line
    text.SetText("aaaa bbbb cccc");
    node->Transform().SetSizeOffset({100, 200});

    EXPECT_FLOAT_EQ(text.PreferredWidth(), 140);
    EXPECT_EQ(text.LineCount(), 2);  // "aaaa bbbb" fits 100 pixels, "cccc" wraps
    EXPECT_FLOAT_EQ(text.PreferredHeight(), 40);
    node->Transform().SetSizeOffset({45, 200});
    EXPECT_EQ(text.LineCount(), 3);  // the measures follow the rectangle
    EXPECT_FLOAT_EQ(text.PreferredHeight(), 60);

    // Drawn glyphs: all 12 letters, then only the first 6 grapheme clusters (the space counts).
    Render::DrawList list;
    BuildDrawList(list);
    std::size_t vertices = 0;
    for (const auto& b : list.Batches()) vertices += b.vertices.size();
    EXPECT_EQ(vertices, 12u * 4u);
    text.SetRevealCount(6);
    list.Clear();
    BuildDrawList(list);
    vertices = 0;
    for (const auto& b : list.Batches()) vertices += b.vertices.size();
    EXPECT_EQ(vertices, 5u * 4u);

    // Without any layout engine a text measures 0 and draws nothing.
    text.SetLayout(nullptr);
    EXPECT_EQ(text.PreferredWidth(), 0.0f);
    list.Clear();
    BuildDrawList(list);
    EXPECT_TRUE(list.Empty());
}

TEST_F(WidgetTest, ContentSizeFitterSizesToThePreferredTextSize)
{
    auto layout = std::make_shared<Platform::Text::TextLayout>(std::make_shared<Platform::Text::FixedAdvanceFontSource>());
    NodeHandle node = canvasNode->CreateChild("label");
    auto& text = node->AddComponent<Text>();
    text.SetLayout(layout);
    text.SetFontSize(20);
    text.SetText("abcdef");
    auto& fitter = node->AddComponent<PreferredSizeFitter>();
    fitter.SetHorizontalFit(FitMode::PreferredSize);
    fitter.SetVerticalFit(FitMode::PreferredSize);
    EXPECT_EQ(node->Transform().Size(), (Vec2{60, 20}));

    // A changed text is measured again by the immediate rebuild (or the next canvas update).
    text.SetText("abcdefghij\nxyz");
    RebuildLayoutNow(*canvasNode);
    EXPECT_EQ(node->Transform().Size(), (Vec2{100, 40}));
    fitter.SetHorizontalFit(FitMode::Unconstrained);
    node->Transform().SetSizeOffset({50, 0});
    Canvas::UpdateAllCanvases();
    EXPECT_EQ(node->Transform().Size(), (Vec2{50, 60}));  // wraps to three lines at 50 pixels
}

TEST_F(WidgetTest, AnUnchangedTreeDoesNotCountAsChangedByDrawingOrHitTesting)
{
    NodeHandle holder = Node::Create("holder");  // a root canvas below a plain node
    holder->Transform().SetAnchoredPosition({37, 11});
    NodeHandle inner = holder->CreateChild("inner");
    inner->AddComponent<Canvas>();
    AddImage(*inner, "a", 100, 100, 10, 10);
    AddImage(*canvasNode, "b", 200, 200, 10, 10);
    Render::DrawList list;
    BuildDrawList(list);
    const auto serial = Node::ChangeSerial();
    for (int i = 0; i < 3; ++i) {
        list.Clear();
        BuildDrawList(list);
        (void)events.RaycastAll({100, 100});
    }
    EXPECT_EQ(Node::ChangeSerial(), serial);
    EXPECT_NEAR(inner->Transform().WorldPosition().x, 960.0f, 1e-3f);  // still driven to the screen
}
