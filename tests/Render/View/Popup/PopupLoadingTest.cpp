#include "OverlayFixture.h"

#include "Render/View/Popup/PopupLoading.h"

#include "Platform/Tween/TweenManager.h"
#include "Platform/Widgets/Graphic.h"

namespace {

using namespace OverlayTesting;
using Render::View::Popup::PopupLoading;

class PopupLoadingTest : public OverlayTest {
protected:
    PopupLoading& Busy()
    {
        PopupLoading* busy = PopupLoading::Singleton();
        EXPECT_NE(busy, nullptr);
        return *busy;
    }
    Node& Indicator() { return *Node::FindByPath("Popup/PopupLoading"); }
    Node& Square(int i) { return *Node::FindByPath("Popup/PopupLoading/Square" + std::to_string(i)); }
    float X(int i) { return Square(i).Transform().WorldPosition().x; }
    float Alpha(int i) { return Square(i).GetComponent<Platform::Widgets::RawImage>()->GetColor().a; }

    // Runs `ms` of frames and counts the times the indicator went from shown to hidden.
    int Hidings(double ms)
    {
        int count = 0;
        bool was = Indicator().IsActive();
        const double until = engine.GetClock().NowMs() + ms;
        while (engine.GetClock().NowMs() < until) {
            Frames(1);
            if (was && !Indicator().IsActive())
                ++count;
            was = Indicator().IsActive();
        }
        return count;
    }
};

TEST_F(PopupLoadingTest, AStepPausesThenLightsAndBouncesTheSquaresLastFirst)
{
    const float x1 = X(1), x3 = X(3);
    const double start = engine.GetClock().NowMs();
    auto runTo = [&](double ms) { RunFor(start + ms - engine.GetClock().NowMs()); };
    Busy().Display(true);
    EXPECT_FALSE(Indicator().IsActive()); // the pause of the step
    runTo(80);
    EXPECT_FALSE(Indicator().IsActive());
    runTo(133);
    ASSERT_TRUE(Indicator().IsActive());
    // Alphas start at 2/3, 1/3 and 0 and rise towards 1; the last square has no delay.
    EXPECT_GT(Alpha(1), 0.6f);
    EXPECT_LT(Alpha(3), 0.5f);
    EXPECT_GT(X(3), x3 + 20);  // on its way out
    EXPECT_FLOAT_EQ(X(1), x1); // waits 0.2 s
    runTo(250);
    EXPECT_NEAR(X(3), x3, 0.01); // out by 50 and back
    EXPECT_FLOAT_EQ(X(1), x1);
    runTo(333);
    EXPECT_GT(X(1), x1 + 20);
    runTo(450);
    EXPECT_NEAR(X(1), x1, 0.01);
    runTo(916); // 0.8 s after it began, the last square has lit up fully
    EXPECT_GT(Alpha(3), 0.95f);
    runTo(1000); // the next step
    EXPECT_FALSE(Indicator().IsActive());
    runTo(1133);
    EXPECT_TRUE(Indicator().IsActive());
    EXPECT_GT(X(3), x3 + 20);
}

TEST_F(PopupLoadingTest, HidingDuringThePauseKeepsTheIndicatorHidden)
{
    Busy().Display(true);
    RunFor(50);
    Busy().Display(false);
    RunFor(2500);
    EXPECT_FALSE(Indicator().IsActive());
    EXPECT_FALSE(Busy()._display);
    EXPECT_EQ(engine.GetTweens().ActiveCount(), 0u);
}

TEST_F(PopupLoadingTest, ShowingAgainRestartsTheOneRepetition)
{
    Busy().Display(true);
    EXPECT_EQ(Hidings(1500), 1); // the step at 1 s
    Busy().Display(true);        // restarted: a step now, then every second from now
    EXPECT_FALSE(Indicator().IsActive());
    EXPECT_EQ(Hidings(3050), 3);

    // Hiding and showing again within a step's pause does not let the older step go on too.
    Busy().Display(false);
    Busy().Display(true);
    RunFor(50);
    Busy().Display(false);
    Busy().Display(true);
    RunFor(150);
    EXPECT_TRUE(Indicator().IsActive());
    EXPECT_EQ(Hidings(3050), 3);

    Busy().Display(false);
    EXPECT_EQ(Hidings(3000), 0);
    EXPECT_FALSE(Indicator().IsActive());
}

} // namespace
