/*
 * Checks timers that are driven by frames: the clock moves one step per Advance, and RunDue then
 * runs the callbacks whose time has come. The two calls belong together in that order, which is
 * what the fixture's Frame does. Callbacks write to a log, so the tests compare what ran, in which
 * order and on which frame. Handles restart, cancel and query a timer, and stay usable after the
 * timer has run or its Timers object is gone.
 */
#include "Platform/Core/Clock.h"
#include "Platform/Core/Console.h"
#include "Platform/Core/Timers.h"

#include <gtest/gtest.h>

#include <cmath>

#include <stdexcept>
#include <string>
#include <vector>

using Platform::Clock;
using Platform::Timers;

namespace {

// The clock is declared before the timers because members are built in order and the timers need
// it in their constructor.
struct TimersFixture : ::testing::Test {
    Clock clock;
    Timers timers{clock};
    std::vector<std::string> log;

    // Advances the headless clock one frame and runs what is due.
    void Frame()
    {
        clock.Advance();
        timers.RunDue();
    }
    // The callback copies the text but holds a pointer to the fixture, so it may run only while
    // the fixture lives.
    Timers::Callback Note(std::string text)
    {
        return [this, text] { log.push_back(text); };
    }
};

} // namespace

TEST_F(TimersFixture, EqualDueTimesRunInCreationOrderAndEarlierDueFirst)
{
    timers.After(50, Note("a50"));
    timers.After(20, Note("b20"));
    timers.After(50, Note("c50"));
    timers.After(20, Note("d20"));
    // Created last but due first: 16 falls on frame 1 at 16.67, the two timers of 20 on frame 2
    // and the two of 50 on frame 3.
    timers.After(16.0, Note("e16"));
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"e16", "b20", "d20", "a50", "c50"}));
}

TEST_F(TimersFixture, TimerRunsOnTheFrameItsTimeIsDue)
{
    // Frames are at 16.67, 33.33, 50, ...: a 50 ms timer must run on the third frame exactly, not
    // one frame late because of rounding.
    struct Case {
        double delayMs;
        int frame;
    };
    // The first three cases surround a frame edge: 1 and exactly one frame length run on frame 1,
    // while 17 just misses 16.67 and waits for frame 2. The case of 1000 shows that rounding has
    // not added up after sixty steps.
    for (Case c : {Case{1, 1}, Case{1000.0 / 60.0, 1}, Case{17, 2}, Case{50, 3}, Case{100, 6}, Case{1000, 60}}) {
        Clock localClock;
        Timers localTimers(localClock);
        int ranOn = 0;
        localTimers.After(c.delayMs, [&] { ranOn = static_cast<int>(localClock.FrameCount()); });
        // Stops at the first run. The limit of 70 lies beyond the latest expected frame, 60, so a
        // timer that is a little late reports its real frame, and one that never runs leaves 0.
        for (int i = 0; i < 70 && ranOn == 0; ++i) {
            localClock.Advance();
            localTimers.RunDue();
        }
        EXPECT_EQ(ranOn, c.frame) << "delay " << c.delayMs;
    }
}

TEST_F(TimersFixture, ZeroDelayRunsInsideAfter)
{
    timers.After(0, Note("zero"));
    timers.After(-5, Note("negative"));
    // A delay that is no number runs at once too, and must not hold back the timers behind it.
    timers.After(std::nan(""), Note("not a number"));
    EXPECT_EQ(log, (std::vector<std::string>{"zero", "negative", "not a number"}));
    EXPECT_EQ(timers.PendingCount(), 0u);
    timers.After(10, Note("later"));
    Frame();
    EXPECT_EQ(log.back(), "later");
}

TEST_F(TimersFixture, RestartCountsAgainAndTakesANewPlaceInOrder)
{
    Timers::Handle first = timers.After(50, Note("first"));
    timers.After(50, Note("second"));
    Frame(); // 16.7
    first.Restart(); // now due at 66.7
    EXPECT_TRUE(first.IsPending());
    Frame();
    Frame(); // 50: only "second"
    EXPECT_EQ(log, (std::vector<std::string>{"second"}));
    Frame(); // 66.7
    EXPECT_EQ(log, (std::vector<std::string>{"second", "first"}));
    EXPECT_FALSE(first.IsPending());

    // A timer that already ran can be armed again, with a new delay.
    first.Restart(16);
    // Counted from 66.67, the new 16 ms end at 82.67, just before this frame at 83.33.
    Frame();
    EXPECT_EQ(log.back(), "first");
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(TimersFixture, CancelledTimerNeverRunsAndStaleEntriesDoNotFire)
{
    Timers::Handle handle = timers.After(20, Note("cancelled"));
    handle.Restart(30);
    handle.Restart(40);
    handle.Cancel();
    EXPECT_FALSE(handle.IsPending());
    EXPECT_EQ(timers.PendingCount(), 0u);
    // Five frames reach 83.33, past 20, 30 and 40, so a due time left over from either restart
    // would show up in the log.
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_TRUE(log.empty());
}

TEST_F(TimersFixture, ThrowingTimerIsLoggedAndLaterTimersStillRun)
{
    Platform::ConsoleCapture capture;
    timers.After(10, [] { throw std::runtime_error("boom"); });
    timers.After(10, Note("after"));
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"after"}));
    EXPECT_EQ(capture.Count("boom"), 1u);
}

TEST_F(TimersFixture, TimerMadeInsideACallbackWaitsForItsOwnDueTime)
{
    timers.After(10, [this] {
        log.push_back("outer");
        // Made on frame 1 at 16.67, so it is due at 17.67 and belongs to frame 2, even though
        // RunDue is still at work.
        timers.After(1, Note("inner"));
    });
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"outer"}));
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(TimersFixture, NextFrameRunsInTheFollowingFrameOnly)
{
    timers.NextFrame(Note("registered before frame 1"));
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"registered before frame 1"}));
    timers.NextFrame([this] {
        log.push_back("frame 2");
        // Registered while the callbacks of frame 2 run, so neither this run nor a second RunDue
        // in the same frame may pick it up.
        timers.NextFrame(Note("frame 3"));
    });
    Frame();
    EXPECT_EQ(log.back(), "frame 2");
    timers.RunDue(); // same frame again: nothing new
    EXPECT_EQ(log.back(), "frame 2");
    Frame();
    EXPECT_EQ(log.back(), "frame 3");
}

TEST(TimersLifetime, HandleOutlivingItsTimersDoesNothing)
{
    Timers::Handle handle;
    {
        Clock clock;
        Timers timers(clock);
        handle = timers.After(10, [] {});
    }
    // The timers and their clock are gone by now, so the handle has to notice that instead of
    // reaching into them.
    handle.Restart();
    handle.Cancel();
    EXPECT_FALSE(handle.IsPending());
}
