/*
 * Checks which side of the screen the popup canvases are scaled against, first through the plain
 * rule for a width and a height, then on the live scalers as the screen size changes between
 * frames.
 */
#include "OverlayFixture.h"

#include "Render/View/Popup/Popup.h"

#include "Platform/Widgets/Canvas.h"

namespace {

using namespace OverlayTesting;
using Render::View::Popup::Popup;

class PopupTest : public OverlayTest {};

TEST_F(PopupTest, TheMatchFollowsTheScreensShape)
{
    struct Case {
        int width, height;
        float match;
    };
    // A tie gives 1, so 1000 x 1000 is 1 while 1999 x 2000 is 0; a zero height gives 0 although
    // the width is larger.
    const Case cases[] = {{1920, 1080, 1}, {1080, 1920, 0}, {1000, 1000, 1}, {1999, 2000, 0}, {800, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Popup::MatchFor(c.width, c.height), c.match) << c.width << " x " << c.height;
}

TEST_F(PopupTest, EveryPopupCanvasIsMatchedOnItsFirstFrameAndWhenTheScreenChanges)
{
    const auto scalers = root->ComponentsInTree<Platform::Widgets::CanvasScaler>();
    // Stops on a wrong count, because the loops below would pass on an empty list.
    ASSERT_EQ(scalers.size(), 4u);
    Frames(1);
    for (const auto* scaler : scalers)
        EXPECT_EQ(scaler->MatchWidthOrHeight(), 1) << scaler->GetNode().Path();

    Screen::SetSize(1080, 1920);
    Frames(1);
    for (const auto* scaler : scalers)
        EXPECT_EQ(scaler->MatchWidthOrHeight(), 0) << scaler->GetNode().Path();
    // Matched to the width, a portrait screen shows the whole design width.
    Platform::Widgets::Canvas::UpdateAllCanvases();
    const auto* panel = Node::FindByPath("Popup/PopupLoadingPanel");
    EXPECT_NEAR(panel->Transform().Size().x, 1920, 0.5);

    Screen::SetSize(1200, 1200);
    Frames(1);
    for (const auto* scaler : scalers)
        EXPECT_EQ(scaler->MatchWidthOrHeight(), 1) << scaler->GetNode().Path();
}

} // namespace
