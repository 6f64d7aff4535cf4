/*
 * Exercises one-shot timers on two sources: a manual one whose time moves when the test calls
 * Advance, and the real one, which fires on a worker thread. Make hands back a stopped timer,
 * Restart arms it, and Stop or destruction disarms it. The manual tests can therefore check order
 * and due times exactly without sleeping, while the real-source tests block on a promise that a
 * callback fulfils.
 */
#include "Platform/Core/OneShotTimer.h"
#include "Platform/Core/Console.h"

#include <future>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

using Platform::ManualTimerSource;
using Platform::OneShotTimer;
using Platform::OneShotTimerSource;

TEST(OneShotTimer, VirtualTimeFiresInDueOrder)
{
    ManualTimerSource source;
    std::vector<std::string> fired;
    auto late = source.Make(300, [&] { fired.push_back("late@" + std::to_string(int(source.Now()))); });
    auto early = source.Make(100, [&] { fired.push_back("early@" + std::to_string(int(source.Now()))); });
    auto tieA = source.Make(200, [&] { fired.push_back("tieA"); });
    auto tieB = source.Make(200, [&] { fired.push_back("tieB"); });
    EXPECT_FALSE(late->Pending());  // made stopped
    // The restart order differs from the creation order, so the tie at 200 shows which of the two
    // decides: tieB is restarted first and fires first.
    late->Restart();
    early->Restart();
    tieB->Restart();
    tieA->Restart();
    EXPECT_EQ(source.PendingCount(), 4u);
    source.Advance(99);
    EXPECT_TRUE(fired.empty());
    // One large step passes all the due times, yet each callback reads its own due time from Now:
    // 100 and 300, not 1099.
    source.Advance(1000);
    EXPECT_EQ(fired, (std::vector<std::string>{"early@100", "tieB", "tieA", "late@300"}));
    EXPECT_EQ(source.Now(), 1099);
    EXPECT_EQ(source.PendingCount(), 0u);
    // One shot: nothing more without a restart.
    source.Advance(1000);
    EXPECT_EQ(fired.size(), 4u);
}

TEST(OneShotTimer, RestartStopAndDestroy)
{
    ManualTimerSource source;
    int count = 0;
    auto timer = source.Make(100, [&] { ++count; });
    timer->Restart();
    source.Advance(80);
    // At 80 the due time moves from 100 to 180. The next advance ends at 160, past the old due
    // time, and the last 20 reach the new one.
    timer->Restart();  // measures again from now
    source.Advance(80);
    EXPECT_EQ(count, 0);
    source.Advance(20);
    EXPECT_EQ(count, 1);

    timer->Restart();
    timer->Stop();
    source.Advance(500);
    EXPECT_EQ(count, 1);

    timer->Restart();
    timer.reset();
    source.Advance(500);
    EXPECT_EQ(count, 1);
}

TEST(OneShotTimer, CallbackMayDestroyAndRearmDuringAnAdvance)
{
    ManualTimerSource source;
    std::unique_ptr<OneShotTimer> self;
    std::vector<double> times;
    int rearms = 0;
    // Captures self by reference, because the pointer is filled in only after Make returns.
    self = source.Make(50, [&] {
        times.push_back(source.Now());
        if (++rearms < 3)
            self->Restart();
        else
            self.reset();
    });
    self->Restart();
    source.Advance(1000);
    EXPECT_EQ(times, (std::vector<double>{50, 100, 150}));
    EXPECT_EQ(self, nullptr);
}

TEST(OneShotTimer, RealSourceFiresOnItsWorkerThread)
{
    std::promise<std::thread::id> firedOn;
    auto timer = OneShotTimerSource::Real().Make(0, [&] { firedOn.set_value(std::this_thread::get_id()); });
    timer->Restart();
    // Waits for the worker without a deadline: a timer that never fires hangs and fails the run.
    EXPECT_NE(firedOn.get_future().get(), std::this_thread::get_id());
    // The promise is set from inside the callback, so this holds only if the timer stops being
    // pending before its callback has finished.
    EXPECT_FALSE(timer->Pending());
}

TEST(OneShotTimer, AThrowingCallbackIsLoggedAndTheSourceGoesOn)
{
    Platform::ConsoleCapture capture;
    {
        ManualTimerSource source;
        int later = 0;
        auto failing = source.Make(10, [] { throw std::runtime_error("virtual timer fault"); });
        auto next = source.Make(20, [&] { ++later; });
        failing->Restart();
        next->Restart();
        source.Advance(100);
        EXPECT_EQ(later, 1);
    }
    // On the real source the exception would otherwise leave the worker thread and end the process.
    std::promise<void> fired;
    auto failing = OneShotTimerSource::Real().Make(0, [] { throw std::runtime_error("worker timer fault"); });
    auto next = OneShotTimerSource::Real().Make(0, [&] { fired.set_value(); });
    failing->Restart();
    next->Restart();
    fired.get_future().get();
    EXPECT_EQ(capture.Count("One-shot timer callback failed: virtual timer fault"), 1u);
    EXPECT_EQ(capture.Count("One-shot timer callback failed: worker timer fault"), 1u);
}
