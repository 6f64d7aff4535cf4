/*
 * Pins down the life of a single tween: start delay, loops, completion, killing, callbacks and
 * waiting coroutines. The fixture tests advance a bare manager frame by frame, while the
 * completion tests run a whole Engine, so that awaiting tasks and shutdown take part. Two ends are
 * kept apart throughout: completing puts the end value in place and fires OnComplete, whereas
 * killing leaves the value where it was and reports Killed. The tweens write to variables captured
 * by reference, which therefore have to outlive the updates that move them.
 */
#include "TweenTestSupport.h"

#include "Platform/Core/Console.h"
#include "Platform/Core/Engine.h"

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Platform;
using TweenTest::TweenFixture;

namespace {

// One row of the loop table, giving the settings, the values expected at chosen frames, and the
// frame on which the tween should complete.
struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    // Samples after n frames (value tweens 0 -> 10 over one second, linear).
    std::vector<std::pair<int, float>> samples;
    int completesOnFrame; // 0: never within 600 frames
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LoopCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const LoopCase& c, std::ostream* out) { *out << c.name; }

class TweenLoops : public TweenFixture, public ::testing::WithParamInterface<LoopCase> {};

} // namespace

// A loop boundary belongs to the loop that follows it: with three restart loops frame 60 reads 0,
// while frame 180 reads 10 because no loop comes after. Endless cases go through the full 600
// frames, and 599 is 59 frames into its loop, hence 10 * 59 / 60.
TEST_P(TweenLoops, ValuesAndEndFollowTheLoopRule)
{
    const LoopCase& c = GetParam();
    auto tween = ValueTo(10.0f, 1.0f);
    tween->SetLoops(c.loops, c.type);
    int steps = 0;
    tween->OnStepComplete([&] { ++steps; });
    int completedOn = 0;
    int frame = 0;
    std::size_t next = 0;
    while (frame < 600 && completedOn == 0) {
        Frames(1);
        ++frame;
        // Samples must be listed by rising frame. The cursor moves on only after a match, so an
        // entry whose frame has already passed would block those behind it without failing the
        // test. Samples later than the completing frame are not compared either.
        if (next < c.samples.size() && c.samples[next].first == frame) {
            EXPECT_NEAR(value, c.samples[next].second, 1e-3) << c.name << " frame " << frame;
            ++next;
        }
        // Checked after the sample, so a value expected on the completing frame itself is still
        // compared.
        if (tween->IsCompleted())
            completedOn = frame;
    }
    EXPECT_EQ(completedOn, c.completesOnFrame) << c.name;
    if (c.completesOnFrame > 0) {
        // Zero loops count as one step. Negative counts do not get here, since their expected
        // completion frame is 0.
        EXPECT_EQ(steps, c.loops < 1 ? 1 : c.loops) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Tween, TweenLoops,
    ::testing::Values(
        LoopCase{"zero loops is one run", 0, LoopType::Restart, {{30, 5.0f}, {60, 10.0f}}, 60},
        LoopCase{"one loop", 1, LoopType::Restart, {{59, 10.0f * 59 / 60}}, 60},
        LoopCase{"restart loops jump back", 3, LoopType::Restart, {{59, 10.0f * 59 / 60}, {60, 0.0f}, {75, 2.5f}, {150, 5.0f}, {180, 10.0f}}, 180},
        LoopCase{"yoyo loops come back", 2, LoopType::Yoyo, {{30, 5.0f}, {60, 10.0f}, {90, 5.0f}, {120, 0.0f}}, 120},
        LoopCase{"yoyo odd count ends at the far end", 3, LoopType::Yoyo, {{150, 5.0f}, {180, 10.0f}}, 180},
        LoopCase{"negative loops are endless", -1, LoopType::Restart, {{90, 5.0f}, {599, 10.0f * 59 / 60}}, 0},
        LoopCase{"endless yoyo", -3, LoopType::Yoyo, {{90, 5.0f}, {120, 0.0f}, {150, 5.0f}}, 0}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must be
        // unique: "one loop" becomes "one_loop", so two names that differ only in punctuation
        // would clash. The cast matters because isalnum is undefined for negative char values.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// The delay takes frames 1 to 30, and each pass takes 30 more. The start value 4 is read once,
// when the delay ends, and the second pass reuses it: halfway is (4 + 10) / 2 = 7 both times.
TEST_F(TweenFixture, DelayWaitsOnceAndStartValueIsReadWhenItEnds)
{
    auto tween = ValueTo(10.0f, 0.5f);
    tween->SetDelay(0.5f).SetLoops(2, LoopType::Restart);
    int starts = 0;
    tween->OnStart([&] { ++starts; });
    Frames(15);
    value = 4.0f; // changed during the delay: the tween starts from here
    Frames(15);
    EXPECT_EQ(starts, 1);
    EXPECT_FLOAT_EQ(value, 4.0f);
    Frames(15);
    EXPECT_NEAR(value, 7.0f, 1e-4);
    Frames(15); // the first pass ends at 1.0 s; the second starts over at once, without a delay
    EXPECT_NEAR(value, 4.0f, 1e-4);
    Frames(15);
    EXPECT_NEAR(value, 7.0f, 1e-4);
    Frames(15);
    EXPECT_TRUE(tween->IsCompleted());
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_EQ(starts, 1);
}

// Covers completing during the delay, in the middle of a later loop, and on the way out of a yoyo.
// An even number of yoyo passes ends at the start value 0. With a billion loops the end has to be
// worked out from the count, as playing them through would take far too long.
TEST_F(TweenFixture, CompleteJumpsToTheEndFiresStartAndCompleteOnce)
{
    struct Case {
        int loops;
        LoopType type;
        int framesBefore;
        float end;
    };
    for (Case c : {Case{1, LoopType::Restart, 0, 10.0f}, Case{3, LoopType::Restart, 70, 10.0f},
                   Case{2, LoopType::Yoyo, 10, 0.0f}, Case{1000000000, LoopType::Yoyo, 1, 0.0f}}) {
        value = 0.0f;
        auto tween = ValueTo(10.0f, 1.0f);
        // Only the case that runs no frames gets a delay, so its Complete arrives while the tween
        // is still waiting; "start" is expected there too.
        tween->SetLoops(c.loops, c.type).SetDelay(c.framesBefore == 0 ? 1.0f : 0.0f);
        std::vector<std::string> log;
        tween->OnStart([&] { log.push_back("start"); });
        tween->OnComplete([&] { log.push_back("complete"); });
        Frames(c.framesBefore);
        tween->Complete();
        // The second call must change nothing: the log below still holds one "complete".
        tween->Complete();
        EXPECT_FLOAT_EQ(value, c.end) << c.loops;
        EXPECT_EQ(log, (std::vector<std::string>{"start", "complete"})) << c.loops;
        EXPECT_TRUE(tween->IsCompleted());
        EXPECT_EQ(tween->Finished().Result(), TweenEnd::Completed);
    }
}

// An endless tween has no end value to jump to, so Complete leaves it running at 5 and OnComplete
// stays silent even when the kill asks for completion.
TEST_F(TweenFixture, CompleteDoesNothingOnEndlessLoopsAndKillStopsThem)
{
    auto tween = ValueTo(10.0f, 1.0f);
    tween->SetLoops(-1);
    bool completed = false;
    tween->OnComplete([&] { completed = true; });
    Frames(30);
    tween->Complete();
    EXPECT_TRUE(tween->IsActive());
    EXPECT_NEAR(value, 5.0f, 1e-3);
    tween->Kill(Complete::Yes); // cannot complete: it is killed
    EXPECT_TRUE(tween->IsKilled());
    EXPECT_FALSE(completed);
    Frames(10);
    EXPECT_NEAR(value, 5.0f, 1e-3);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenFixture, KillWithOrWithoutCompleting)
{
    std::vector<std::string> log;
    auto kept = ValueTo(10.0f, 1.0f);
    kept->OnComplete([&] { log.push_back("kept complete"); }).OnKill([&] { log.push_back("kept kill"); });
    Frames(30);
    kept->Kill(Complete::No);
    EXPECT_NEAR(value, 5.0f, 1e-3); // stays where it was
    EXPECT_EQ(kept->Finished().Result(), TweenEnd::Killed);

    float other = 0.0f;
    auto completed = tweens.To<float>([&] { return other; }, [&](const float& v) { other = v; }, 8.0f, 1.0f);
    completed->OnComplete([&] { log.push_back("completed complete"); }).OnKill([&] { log.push_back("completed kill"); });
    Frames(1);
    completed->Kill(Complete::Yes);
    EXPECT_FLOAT_EQ(other, 8.0f);
    // One kind of end, one callback: a kill that completes the tween fires OnComplete and not
    // OnKill, and the plain kill does the reverse.
    EXPECT_EQ(log, (std::vector<std::string>{"kept kill", "completed complete"}));
    EXPECT_EQ(completed->Finished().Result(), TweenEnd::Completed);
}

// The sequence has no target of its own and is found through the tween inside it, although that
// tween is not due before 0.5 s and only 10 frames have run.
TEST_F(TweenFixture, KillByTargetReachesTweensInsideSequences)
{
    int nodeA = 0, nodeB = 0;
    float a = 0.0f, b = 0.0f;
    auto direct = tweens.To<float>([&] { return a; }, [&](const float& v) { a = v; }, 1.0f, 1.0f);
    direct->SetTarget(&nodeA);
    auto sequence = tweens.CreateSequence();
    auto nested = tweens.To<float>([&] { return a; }, [&](const float& v) { a = v; }, 2.0f, 1.0f);
    nested->SetTarget(&nodeA);
    sequence->AppendInterval(0.5f).Append(nested);
    auto other = tweens.To<float>([&] { return b; }, [&](const float& v) { b = v; }, 1.0f, 1.0f);
    other->SetTarget(&nodeB);
    Frames(10);
    EXPECT_TRUE(tweens.IsTweening(&nodeA));
    // Two, although three objects end: the nested tween and its sequence count as one.
    EXPECT_EQ(tweens.Kill(&nodeA), 2u);
    EXPECT_FALSE(tweens.IsTweening(&nodeA));
    EXPECT_TRUE(direct->IsKilled() && sequence->IsKilled() && nested->IsKilled());
    EXPECT_TRUE(other->IsActive());
    EXPECT_EQ(tweens.Kill(TweenTarget()), 0u); // the empty key matches nothing
    EXPECT_EQ(tweens.CompleteTarget(TweenTarget::FromId(12345)), 0u);
    EXPECT_EQ(tweens.CompleteTarget(&nodeB), 1u);
    EXPECT_FLOAT_EQ(b, 1.0f);
}

namespace {

// Both pointers are taken by value, so the coroutine keeps its own copies while it is suspended.
// References could dangle once the caller has moved on.
Task<void> AwaitEnd(std::shared_ptr<Tween> tween, std::shared_ptr<std::vector<TweenEnd>> ends)
{
    ends->push_back(co_await tween->Finished());
}

} // namespace

TEST(TweenCompletion, WaitersHearOfCompletionAndOfKills)
{
    Engine engine;
    auto ends = std::make_shared<std::vector<TweenEnd>>();
    float x = 0.0f;
    auto setter = [&x](const float& v) { x = v; };
    auto runs = engine.GetTweens().To<float>([&x] { return x; }, setter, 1.0f, 0.1f);
    auto killed = engine.GetTweens().To<float>([&x] { return x; }, setter, 1.0f, 10.0f);
    auto endless = engine.GetTweens().To<float>([&x] { return x; }, setter, 1.0f, 1.0f);
    endless->SetLoops(-1);
    Task<void> a = AwaitEnd(runs, ends);
    Task<void> b = AwaitEnd(killed, ends);
    Task<void> c = AwaitEnd(endless, ends);
    // Six frames are 0.1 s, just enough for `runs`; the other two waiters have to stay silent.
    engine.RunFrames(6);
    EXPECT_EQ(*ends, (std::vector<TweenEnd>{TweenEnd::Completed}));
    killed->Kill();
    // No frame runs between the kill and this check, so the waiter must have been resumed within
    // Kill itself.
    EXPECT_EQ(ends->back(), TweenEnd::Killed);
    engine.GetTweens().KillAll();
    EXPECT_EQ(*ends, (std::vector<TweenEnd>{TweenEnd::Completed, TweenEnd::Killed, TweenEnd::Killed}));
    EXPECT_TRUE(a.IsDone() && b.IsDone() && c.IsDone());
    // Asking after the end answers at once.
    EXPECT_EQ(runs->Finished().Result(), TweenEnd::Completed);
}

TEST(TweenCompletion, EngineShutdownResolvesRunningTweensAsKilled)
{
    // Lives outside the inner scope, because the waiter adds its entry while that scope is being
    // torn down.
    auto ends = std::make_shared<std::vector<TweenEnd>>();
    {
        Engine engine;
        float x = 0.0f;
        auto tween = engine.GetTweens().To<float>([&x] { return x; }, [&x](const float& v) { x = v; }, 1.0f, 5.0f);
        AwaitEnd(tween, ends).Detach();
        engine.RunFrame();
    }
    EXPECT_EQ(*ends, (std::vector<TweenEnd>{TweenEnd::Killed}));
}

TEST_F(TweenFixture, ThrowingCallbacksAreLoggedAndTheTweenGoesOn)
{
    // Has to exist before the frames run, since it counts the messages logged by the throwing
    // callbacks.
    ConsoleCapture capture;
    auto tween = ValueTo(10.0f, 0.1f);
    tween->OnStart([] { throw std::runtime_error("start broke"); });
    tween->OnUpdate([] { throw std::runtime_error("update broke"); });
    bool completed = false;
    tween->OnComplete([&] { completed = true; });
    auto failingSetter = tweens.To<float>([] { return 0.0f; }, [](const float&) { throw std::runtime_error("setter broke"); }, 1.0f, 0.1f);
    Frames(6);
    EXPECT_TRUE(completed);
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_TRUE(failingSetter->IsCompleted());
    EXPECT_EQ(capture.Count("start broke"), 1u);
    // The update and setter counts are lower bounds, which leaves open how often either is called
    // around the final frame. OnStart is held to exactly one call.
    EXPECT_GE(capture.Count("update broke"), 5u);
    EXPECT_GE(capture.Count("setter broke"), 1u);
}

TEST_F(TweenFixture, CallbacksMayKillOrCompleteTheirOwnTween)
{
    auto sequence = tweens.CreateSequence();
    int ran = 0;
    sequence->AppendCallback([&] { ++ran; });
    sequence->AppendInterval(0.1f);
    // Captures `sequence` by reference. A copy of the shared pointer, held by a callback the
    // sequence itself owns, would form a cycle and keep it alive.
    sequence->AppendCallback([&] {
        ++ran;
        sequence->Kill();
    });
    sequence->AppendCallback([&] { ++ran; }); // same time, after the kill: never runs
    sequence->SetLoops(-1);
    // 20 frames would cover three passes of 0.1 s, so a kill without effect would push the count
    // well past 2.
    Frames(20);
    EXPECT_EQ(ran, 2);
    EXPECT_TRUE(sequence->IsKilled());

    auto tween = ValueTo(10.0f, 1.0f);
    tween->OnUpdate([&] { tween->Complete(); });
    // A single frame would bring the value only to about 0.17; reaching 10 shows that Complete
    // took effect from inside the update.
    Frames(1);
    EXPECT_TRUE(tween->IsCompleted());
    EXPECT_FLOAT_EQ(value, 10.0f);
}

TEST_F(TweenFixture, TweensMadeDuringAnUpdateFirstMoveAtTheNextOne)
{
    std::shared_ptr<ValueTweener<float>> late;
    auto first = tweens.DelayedCall(0.0f, [&] { late = ValueTo(10.0f, 1.0f); });
    Frames(1);
    ASSERT_TRUE(late);
    EXPECT_FLOAT_EQ(value, 0.0f);
    // Six frames give 0.1 s and the value 1.0. Had the tween also moved in the update that created
    // it, the value would be about 1.17.
    Frames(6);
    EXPECT_NEAR(value, 1.0f, 1e-4);
}
