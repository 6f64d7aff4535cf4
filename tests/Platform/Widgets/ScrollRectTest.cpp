#include "Platform/Widgets/ScrollRect.h"
#include "WidgetFixture.h"

using namespace WidgetTesting;

namespace {
// A 400 x 300 viewport at the screen's centre with a 400 x 1000 content pinned to its top.
struct ScrollView {
    NodeHandle viewport, content;
    ScrollRect* scroll = nullptr;
};

ScrollView MakeScrollView(Node& canvas, float contentHeight)
{
    ScrollView view;
    view.viewport = canvas.CreateChild("viewport");
    view.viewport->AddComponent<Image>();
    view.viewport->Transform().SetSizeOffset({400, 300});
    view.content = view.viewport->CreateChild("content");
    auto& t = view.content->Transform();
    t.SetAnchors({0.5f, 1}, {0.5f, 1});
    t.SetPivot({0.5f, 1});
    t.SetSizeOffset({400, contentHeight});
    view.scroll = &view.viewport->AddComponent<ScrollRect>();
    view.scroll->SetContent(view.content);
    view.scroll->SetScrollSensitivity(100);
    return view;
}
}  // namespace

TEST_F(WidgetTest, WheelAndDragScrollTheContentWithinItsBounds)
{
    ScrollView view = MakeScrollView(*canvasNode, 1000);
    std::vector<float> reported;
    view.scroll->OnValueChanged().Add([&](Vec2 p) { reported.push_back(p.y); });

    // A notch towards the user shows what is below: the content moves up by the sensitivity.
    source.MoveTo(At(1), {960, 540}).Wheel(At(1), -1);
    Frames(1);
    EXPECT_FLOAT_EQ(view.content->Transform().AnchoredPosition().y, 100);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NEAR(reported[0], 1.0f - 100.0f / 700.0f, 1e-4f);

    // Far beyond the end: clamped at 700 (1000 - 300), reported once as position 0.
    source.Wheel(At(1), -20);
    Frames(1);
    EXPECT_FLOAT_EQ(view.content->Transform().AnchoredPosition().y, 700);
    EXPECT_NEAR(reported.back(), 0.0f, 1e-4f);
    // Further wheel at the end does not move and reports nothing.
    source.Wheel(At(1), -1);
    Frames(1);
    EXPECT_EQ(reported.size(), 2u);

    // Dragging down by 250 pixels moves the content down by 250; past the top it stops.
    source.ButtonDown(At(1), {960, 540}).MoveTo(At(2), {960, 400}).MoveTo(At(3), {960, 290}).ButtonUp(At(4), {960, 290});
    Frames(4);
    EXPECT_FLOAT_EQ(view.content->Transform().AnchoredPosition().y, 450);
    source.ButtonDown(At(1), {960, 540}).MoveTo(At(2), {960, 50}).ButtonUp(At(3), {960, 50});
    Frames(3);
    EXPECT_FLOAT_EQ(view.content->Transform().AnchoredPosition().y, 0);

    // A content shorter than the viewport stays at the top.
    view.content->Transform().SetSizeOffset({400, 100});
    view.scroll->ScrollBy({0, 50});
    EXPECT_FLOAT_EQ(view.content->Transform().AnchoredPosition().y, 0);
    // A disabled scroll view ignores the wheel.
    view.content->Transform().SetSizeOffset({400, 1000});
    view.scroll->SetEnabled(false);
    source.Wheel(At(1), -1);
    Frames(1);
    EXPECT_FLOAT_EQ(view.content->Transform().AnchoredPosition().y, 0);
}

TEST_F(WidgetTest, ValueChangedListenerMayMoveTheContentWithoutReentry)
{
    // The text block case: the scroll view's content is its own node, so the scroll view does not
    // clamp; the listener keeps the text inside its block by moving it itself.
    NodeHandle block = canvasNode->CreateChild("block");
    block->Transform().SetSizeOffset({400, 200});
    NodeHandle text = block->CreateChild("Text");
    text->AddComponent<Image>();
    text->Transform().SetSizeOffset({400, 600});
    auto& scroll = text->AddComponent<ScrollRect>();
    scroll.SetContent(text);
    scroll.SetScrollSensitivity(100);

    int calls = 0;
    scroll.OnValueChanged().Add([&](Vec2) {
        ++calls;
        auto& t = text->Transform();
        const float H = 200, h = 600, y = t.AnchoredPosition().y;
        if (y <= (H - h) / 2)
            t.SetAnchoredPosition({0, (H - h) / 2});
        else if (y >= (h - H) / 2)
            t.SetAnchoredPosition({0, (h - H) / 2});
        scroll.ScrollBy({0, 1});  // a move from inside the listener is not reported again
    });

    source.MoveTo(At(1), {960, 540}).Wheel(At(1), -1);
    Frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(text->Transform().AnchoredPosition().y, 101);
    source.Wheel(At(1), -5);
    Frames(1);
    EXPECT_EQ(calls, 2);
    EXPECT_FLOAT_EQ(text->Transform().AnchoredPosition().y, 201);
}
