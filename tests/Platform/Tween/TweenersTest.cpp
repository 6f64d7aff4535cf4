/*
 * Tests the ready-made tweens built on the manager, namely rotation, shake, text reveal, vector
 * and colour moves, together with the easing curves behind them. Each tween gets a getter and
 * setter, or a setter alone for text, over a local variable, and the tests read that variable
 * after a known number of frames. Where halfway values are compared the ease is set to Linear, so
 * that 30 of 60 frames means exactly half the distance. The curves are checked directly through
 * Evaluate, without a manager.
 */
#include "TweenTestSupport.h"

#include <cmath>
#include <vector>

using namespace Platform;
using TweenTest::Rgba;
using TweenTest::TweenFixture;
using TweenTest::Vec2;

// The turn is at most 180 degrees either way, and the angle is not wrapped into 0 to 360. From 350
// to 10 is +20 and ends at 370; from 10 to 350 is -20 and ends at -10; from 720 to 90 is +90,
// passing 765 and ending at 810.
TEST_F(TweenFixture, ShortestWayRotation)
{
    struct Case {
        float from, to;
        float halfway, end;
    };
    for (Case c : {Case{350, 10, 360, 370}, Case{0, 270, -45, -90}, Case{10, 350, 0, -10}, Case{0, -90, -45, -90},
                   Case{0, 180, 90, 180}, Case{720, 90, 765, 810}}) {
        float angle = c.from;
        auto tween = tweens.Rotate([&] { return angle; }, [&](const float& v) { angle = v; }, c.to, 1.0f);
        tween->SetEase(Ease::Linear);
        Frames(30);
        EXPECT_NEAR(angle, c.halfway, 1e-3) << c.from << " -> " << c.to;
        Frames(30);
        EXPECT_NEAR(angle, c.end, 1e-3) << c.from << " -> " << c.to;
        // The end may differ from the requested angle by whole turns, here from -360 (-90 for 270)
        // to +720 (810 for 90). Adding 720 keeps the dividend positive, because fmod takes the
        // sign of its first argument.
        EXPECT_NEAR(std::fmod(angle - c.to + 720.0f, 360.0f), 0.0f, 1e-3);
    }
}

TEST_F(TweenFixture, ShakeStaysWithinItsStrengthAndFadesOutToTheOrigin)
{
    struct Case {
        Vec2 strength;
        FadeOut fadeOut;
    };
    for (Case c : {Case{{20, 20}, FadeOut::Yes}, Case{{20, 0}, FadeOut::Yes}, Case{{30, 10}, FadeOut::No}}) {
        Vec2 position{100, 50};
        auto tween = tweens.ShakePosition<Vec2>([&] { return position; }, [&](const Vec2& v) { position = v; }, 1.0f,
                                                c.strength, 100, 90.0f, Snapping::No, c.fadeOut);
        float largestX = 0, largestY = 0, lateX = 0;
        for (int frame = 1; frame <= 60; ++frame) {
            Frames(1);
            largestX = std::max(largestX, std::abs(position.x - 100));
            largestY = std::max(largestY, std::abs(position.y - 50));
            // Frame 60 is left out because the shake is back at its origin there; frames 50 to 59
            // show how weak it has become just before.
            if (frame >= 50 && frame < 60)
                lateX = std::max(lateX, std::abs(position.x - 100));
        }
        EXPECT_LE(largestX, c.strength.x + 1e-3);
        EXPECT_LE(largestY, c.strength.y + 1e-3);
        EXPECT_GT(largestX, c.strength.x * 0.5f); // it did shake
        if (c.strength.y == 0) {
            EXPECT_FLOAT_EQ(largestY, 0.0f); // horizontal only
        }
        if (c.fadeOut == FadeOut::Yes) {
            EXPECT_LE(lateX, c.strength.x * 0.2f); // the last sixth is weak
        }
        // Expected without fade-out too: the last frame restores the origin exactly, however
        // strong the shake still was.
        EXPECT_FLOAT_EQ(position.x, 100.0f);
        EXPECT_FLOAT_EQ(position.y, 50.0f);
        EXPECT_TRUE(tween->IsCompleted());
    }
}

TEST_F(TweenFixture, ShakeIsTheSameOnEveryRunWithTheSameSeed)
{
    // Every run builds its own manager, so no random state carries over from the run before.
    auto run = [](std::uint32_t seed) {
        TweenManager manager;
        manager.SetRandomSeed(seed);
        Vec2 position{};
        std::vector<float> xs;
        manager.ShakePosition<Vec2>([&] { return position; }, [&](const Vec2& v) { position = v; }, 0.5f, Vec2{10, 10});
        for (int i = 0; i < 30; ++i) {
            manager.Update(TweenTest::Frame);
            xs.push_back(position.x);
        }
        return xs;
    };
    EXPECT_EQ(run(7), run(7));
    // Guards the check above, which would also pass if the seed were ignored.
    EXPECT_NE(run(7), run(8));
}

TEST_F(TweenFixture, TextRevealCountsCharactersEvenlyAndEndsWithAll)
{
    std::vector<int> shown;
    auto tween = tweens.TextReveal([&](int count) { shown.push_back(count); }, 20, 1.0f);
    Frames(30);
    // 20 characters in 60 frames is one every three frames, so frame 30 shows 10.
    EXPECT_EQ(shown.back(), 10);
    Frames(30);
    EXPECT_EQ(shown.back(), 20);
    // Each count once, in order (the setter is called only on changes).
    for (std::size_t i = 1; i < shown.size(); ++i)
        EXPECT_GT(shown[i], shown[i - 1]);

    std::vector<int> skipped;
    auto skippedTween = tweens.TextReveal([&](int count) { skipped.push_back(count); }, 5, 10.0f);
    Frames(1);
    // After one frame of a ten-second reveal not even the first of five characters is due, so the
    // final count has to come from Complete.
    skippedTween->Complete();
    EXPECT_EQ(skipped.back(), 5);
}

TEST_F(TweenFixture, VectorAndColourTweensMoveEveryMember)
{
    Vec2 position{0, 0};
    Rgba colour{1, 1, 1, 1};
    auto move = tweens.Move<Vec2>([&] { return position; }, [&](const Vec2& v) { position = v; }, Vec2{100, -50}, 1.0f);
    auto fade = tweens.Colour<Rgba>([&] { return colour; }, [&](const Rgba& c) { colour = c; }, Rgba{1, 0, 0, 0}, 1.0f);
    move->SetEase(Ease::Linear);
    fade->SetEase(Ease::Linear);
    Frames(30);
    EXPECT_NEAR(position.x, 50.0f, 1e-3);
    EXPECT_NEAR(position.y, -25.0f, 1e-3);
    EXPECT_NEAR(colour.g, 0.5f, 1e-3);
    EXPECT_NEAR(colour.a, 0.5f, 1e-3);
    // Red starts and ends at 1, so it must hold still while the other members move.
    EXPECT_FLOAT_EQ(colour.r, 1.0f);
    Frames(30);
    EXPECT_FLOAT_EQ(position.x, 100.0f);
    EXPECT_FLOAT_EQ(colour.a, 0.0f);
}

TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndKnownPointsHold)
{
    // Relies on InOutBounce being the last enumerator; a curve added after it would go untested.
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        Ease ease = static_cast<Ease>(i);
        EXPECT_DOUBLE_EQ(Evaluate(ease, 0.0), 0.0) << i;
        EXPECT_DOUBLE_EQ(Evaluate(ease, 1.0), 1.0) << i;
        EXPECT_NEAR(Evaluate(ease, 0.999999), 1.0, 1e-2) << i; // continuous at the end
        EXPECT_NEAR(Evaluate(ease, 0.000001), 0.0, 1e-2) << i; // and at the start
    }
    EXPECT_DOUBLE_EQ(Evaluate(Ease::InQuad, 0.5), 0.25);
    EXPECT_DOUBLE_EQ(Evaluate(Ease::OutQuad, 0.5), 0.75);
    // The first half of the curve is 4t³, so 4 * 0.25³ = 0.0625.
    EXPECT_DOUBLE_EQ(Evaluate(Ease::InOutCubic, 0.25), 0.0625);
    EXPECT_NEAR(Evaluate(Ease::InOutSine, 0.5), 0.5, 1e-12);
    EXPECT_LT(Evaluate(Ease::InBack, 0.2), 0.0);    // pulls back first
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8), 1.0);   // overshoots
    // The first bounce touches the end value here: 7.5625 * (1 / 2.75)² = 1.
    EXPECT_NEAR(Evaluate(Ease::OutBounce, 1.0 / 2.75), 1.0, 1e-12);
    EXPECT_EQ(ParseEase("outquad"), Ease::OutQuad);
    EXPECT_EQ(ParseEase("InOutBounce"), Ease::InOutBounce);
    // Names match regardless of case but must match whole; beginning with "OutQuad" is not enough.
    EXPECT_FALSE(ParseEase("OutQuadratic").has_value());
}
