/*
 * Exercises sequences of tweens, intervals and callbacks on a timeline that is stepped by hand.
 * Most tests build a sequence, advance the fixture's manager by a number of 1/60 s frames, and
 * compare a log of callback names or the tweened value with what the timeline should give at that
 * moment. The log and the value belong to the fixture, so callbacks, nested tweens and assertions
 * all work on the same state. Frame counts translate directly into timeline positions: 30 frames
 * are 0.5 s.
 */
#include "TweenTestSupport.h"

#include <string>
#include <vector>

using namespace Platform;
using TweenTest::TweenFixture;

namespace {

struct SequenceFixture : TweenFixture {
    std::vector<std::string> log;
    // The lambda keeps its own copy of the text but reaches the log through `this`, so it must not
    // run after the fixture is gone.
    Tween::Callback Note(std::string text)
    {
        return [this, text] { log.push_back(text); };
    }
};

} // namespace

// The interval 0.016666668f is a hair longer than a frame. After 21 loops the frames lag it by
// about 0.00000002 s, yet a run is expected in every frame, so comparing times without a tolerance
// would shift the later runs. Zero loops count as one run, at frame 15 for 0.25 s.
TEST_F(SequenceFixture, TimedCallbackRunsEveryLoopAfterItsInterval)
{
    // A timed job: every loop waits its interval, then runs.
    struct Case {
        float interval;
        int loops;
        std::vector<int> frames;
    };
    std::vector<int> everyFrame;
    for (int i = 1; i <= 21; ++i)
        everyFrame.push_back(i);
    for (const Case& c : {Case{1.0f, 4, {60, 120, 180, 240}}, Case{0.016666668f, 21, everyFrame},
                          Case{0.5f, 1, {30}}, Case{0.25f, 0, {15}}}) {
        auto sequence = tweens.CreateSequence();
        std::vector<int> frames;
        int frame = 0;
        sequence->AppendInterval(c.interval).AppendCallback([&] { frames.push_back(frame); }).SetLoops(c.loops);
        // 300 frames go well past the longest case, which ends at 240, so a surplus run would show
        // up in the list.
        while (frame < 300) {
            // Counted before the update, so a callback that runs in the first update records 1,
            // not 0.
            ++frame;
            tweens.Update(TweenTest::Frame);
        }
        EXPECT_EQ(frames, c.frames) << c.interval;
        EXPECT_TRUE(sequence->IsCompleted());
    }

    // A start delay instead of an interval: waits once, then runs once per frame (zero-length loops).
    auto delayed = tweens.CreateSequence();
    std::vector<int> frames;
    int frame = 0;
    delayed->AppendCallback([&] { frames.push_back(frame); }).SetDelay(0.5f).SetLoops(3);
    // The loop counts with the same `frame` the callback captured by reference; a separate counter
    // would leave the recorded numbers at zero.
    for (frame = 1; frame <= 40; ++frame)
        tweens.Update(TweenTest::Frame);
    EXPECT_EQ(frames, (std::vector<int>{30, 31, 32}));
}

// A loop of no length could repeat without end inside a single update. One pass per update is the
// rule that lets Update return, and it holds for finite counts as well.
TEST_F(SequenceFixture, ZeroLengthEndlessSequenceRunsOncePerUpdate)
{
    auto sequence = tweens.CreateSequence();
    int runs = 0;
    sequence->AppendCallback([&] { ++runs; }).SetLoops(-1);
    Frames(5);
    EXPECT_EQ(runs, 5);
    EXPECT_TRUE(sequence->IsActive());

    // Finite zero-length loops: one per update, complete with the last.
    auto finite = tweens.CreateSequence();
    int finiteRuns = 0;
    finite->AppendCallback([&] { ++finiteRuns; }).SetLoops(3);
    Frames(2);
    EXPECT_EQ(finiteRuns, 2);
    EXPECT_TRUE(finite->IsActive());
    Frames(1);
    EXPECT_EQ(finiteRuns, 3);
    EXPECT_TRUE(finite->IsCompleted());
}

TEST_F(SequenceFixture, AppendJoinInsertAndPrependPlaceItemsOnTheTimeline)
{
    float a = 0.0f, b = 0.0f;
    auto sequence = tweens.CreateSequence();
    auto tweenA = tweens.To<float>([&] { return a; }, [&](const float& v) { a = v; }, 10.0f, 1.0f);
    auto tweenB = tweens.To<float>([&] { return b; }, [&](const float& v) { b = v; }, 10.0f, 0.5f);
    tweenA->SetEase(Ease::Linear);
    tweenB->SetEase(Ease::Linear);
    // Join starts B together with A at 0, not after it. The next append still lands at 1.0, where
    // the longer A ends, although B is over at 0.5.
    sequence->Append(tweenA).Join(tweenB);
    sequence->AppendCallback(Note("end of A"));
    sequence->InsertCallback(0.25f, Note("quarter"));
    sequence->PrependInterval(0.5f); // everything moves 0.5 s later: A and B at 0.5, "quarter" at 0.75
    EXPECT_DOUBLE_EQ(sequence->LoopDuration(), 1.5);
    Frames(30);
    EXPECT_FLOAT_EQ(a, 0.0f);
    EXPECT_TRUE(log.empty());
    Frames(15);
    EXPECT_EQ(log, (std::vector<std::string>{"quarter"}));
    // Frame 60 is 1.0 s. Both tweens began at 0.5, so A is halfway through its second and B has
    // just finished.
    Frames(15);
    EXPECT_NEAR(a, 5.0f, 1e-3);
    EXPECT_NEAR(b, 10.0f, 1e-3);
    Frames(30);
    EXPECT_FLOAT_EQ(a, 10.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"quarter", "end of A"}));
    EXPECT_TRUE(sequence->IsCompleted());
    EXPECT_TRUE(tweenA->IsCompleted()); // nested tweens end with their sequence
}

// Completing jumps over callbacks that were not reached yet, but a tween further along still has
// to deliver its end value. "first" sits at time 0 and so has already run in the single frame
// before.
TEST_F(SequenceFixture, CompleteSkipsPendingCallbacksButSetsEveryEndValue)
{
    auto sequence = tweens.CreateSequence();
    auto move = ValueTo(10.0f, 1.0f);
    sequence->AppendCallback(Note("first"));
    sequence->AppendInterval(1.0f);
    sequence->AppendCallback(Note("pending"));
    sequence->Append(move);
    sequence->OnComplete(Note("complete"));
    Frames(1);
    sequence->Complete();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "complete"}));
    EXPECT_FLOAT_EQ(value, 10.0f);
    // Two seconds would cover the whole timeline, so a sequence that was still running would log
    // "pending" here.
    Frames(120);
    EXPECT_EQ(log.size(), 2u);
}

// One loop lasts 1 s. At frame 75 the second loop is 0.25 s old: Restart is back in the interval
// with the value rewound to 0, while Yoyo has come back to position 0.75, halfway through the
// tween, which gives 5. At frame 90 Yoyo reaches the tween's start, and the interval that remains
// leaves the value at 0.
TEST_F(SequenceFixture, LoopsOfASequenceRewindOrRetraceTheirTweens)
{
    struct Case {
        LoopType type;
        int frames;
        float expected;
    };
    // [interval 0.5][value 0 -> 10 over 0.5], two loops.
    for (Case c : {Case{LoopType::Restart, 75, 0.0f}, Case{LoopType::Restart, 105, 5.0f},
                   Case{LoopType::Yoyo, 75, 5.0f}, Case{LoopType::Yoyo, 90, 0.0f}, Case{LoopType::Yoyo, 120, 0.0f}}) {
        value = 0.0f;
        auto sequence = tweens.CreateSequence();
        sequence->AppendInterval(0.5f).Append(ValueTo(10.0f, 0.5f)).SetLoops(2, c.type);
        Frames(c.frames);
        EXPECT_NEAR(value, c.expected, 1e-3) << static_cast<int>(c.type) << " after " << c.frames;
        // Some cases stop before the second loop ends. A sequence left alive would go on writing
        // the shared `value` during the next case.
        sequence->Kill();
    }
}

// The way back meets "middle" at 1.5 s and "start" at 2.0 s, the very last frame, so the reversed
// order includes the callback at position 0.
TEST_F(SequenceFixture, YoyoSequenceRunsCallbacksOnTheWayBackToo)
{
    auto sequence = tweens.CreateSequence();
    sequence->AppendCallback(Note("start"));
    sequence->AppendInterval(0.5f);
    sequence->AppendCallback(Note("middle"));
    sequence->AppendInterval(0.5f);
    sequence->SetLoops(2, LoopType::Yoyo);
    Frames(120);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "middle", "middle", "start"}));
}

TEST_F(SequenceFixture, RefusesItemsThatCannotBelongToIt)
{
    auto sequence = tweens.CreateSequence();
    auto started = ValueTo(1.0f, 1.0f);
    Frames(1); // both have started now
    sequence->Append(started);
    sequence->Append(nullptr);
    auto other = tweens.CreateSequence();
    auto fresh = ValueTo(1.0f, 1.0f);
    other->Append(fresh);
    other->Append(fresh); // already in a sequence
    other->Append(other);
    EXPECT_DOUBLE_EQ(sequence->LoopDuration(), 0.0);
    // One second, not two: the repeated append of `fresh` and the append of the sequence to itself
    // added nothing.
    EXPECT_DOUBLE_EQ(other->LoopDuration(), 1.0);
    EXPECT_FALSE(started->IsNested());
}

TEST_F(SequenceFixture, DelayedEffectBuiltOnCompletionOfItsWaitCompletesWhenSkipped)
{
    // An effect with a start delay: an empty waiting sequence whose completion builds the real one.
    // Whoever skips it completes the wait; the real sequence then appears, and is completed too.
    std::vector<std::shared_ptr<Tween>> handed;
    bool skipping = false;
    auto handOver = [&](std::shared_ptr<Tween> tween) {
        handed.push_back(tween);
        if (skipping)
            tween->Complete();
    };
    auto wait = tweens.CreateSequence();
    wait->AppendInterval(2.0f);
    wait->OnComplete([&] {
        auto real = tweens.CreateSequence();
        real->Append(ValueTo(10.0f, 1.0f));
        // Registered before handOver, which may complete the sequence on the spot; a later
        // registration would miss the end.
        real->OnComplete(Note("real complete"));
        handOver(real);
    });
    Frames(10);
    // Must be set before Complete, because the wait's completion callback runs inside that call
    // and reads it.
    skipping = true;
    wait->Complete();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_TRUE(handed[0]->IsCompleted());
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"real complete"}));
}

TEST_F(SequenceFixture, NestedSequenceRunsItsCallbacksOncePerOuterPass)
{
    auto inner = tweens.CreateSequence();
    inner->AppendCallback(Note("inner start"));
    inner->Append(ValueTo(10.0f, 0.5f));
    inner->AppendCallback(Note("inner end"));
    auto outer = tweens.CreateSequence();
    outer->AppendCallback(Note("outer"));
    outer->Append(inner);
    outer->SetLoops(2);
    // Frame 45 is 0.75 s: the first 0.5 s pass is over, and the second is halfway, with its start
    // callbacks run again but "inner end" still ahead.
    Frames(45);
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner start", "inner end", "outer", "inner start"}));
    EXPECT_NEAR(value, 5.0f, 1e-3); // the second pass moves it again from the start
    Frames(15);
    EXPECT_EQ(log.size(), 6u);
    EXPECT_EQ(log.back(), "inner end");
    EXPECT_TRUE(outer->IsCompleted());
}
