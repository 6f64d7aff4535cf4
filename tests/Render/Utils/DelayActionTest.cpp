#include "Render/Utils/DelayAction.h"

#include <gtest/gtest.h>
#include <vector>

using Platform::ManualTimerSource;
using Render::Utils::DelayAction;

namespace {

// Stands in for the main queue: takes actions and runs them when drained.
struct Inbox {
    std::vector<DelayAction::Action> queued;
    DelayAction::Invoker Invoker()
    {
        return [this](DelayAction::Action action) { queued.push_back(std::move(action)); };
    }
    void Drain()
    {
        auto now = std::move(queued);
        queued.clear();
        for (auto& action : now)
            action();
    }
};

} // namespace

TEST(DelayAction, DebounceRunsTheFirstCallsActionOnceAfterTheLastCall)
{
    ManualTimerSource clock;
    DelayAction delay(clock);
    std::vector<std::pair<int, double>> runs;  // (call number, virtual time)
    for (int call = 1; call <= 10; ++call) {
        delay.Debounce(300, nullptr, [&, call] { runs.emplace_back(call, clock.Now()); });
        if (call < 10)
            clock.Advance(100);
    }
    // The last call was at 900 ms.
    clock.Advance(299);
    EXPECT_TRUE(runs.empty());
    clock.Advance(1);
    EXPECT_EQ(runs, (std::vector<std::pair<int, double>>{{1, 1200}}));
    clock.Advance(5000);
    EXPECT_EQ(runs.size(), 1u);

    // After expiry, the next call makes a new timer with its own interval and action.
    delay.Debounce(50, nullptr, [&] { runs.emplace_back(11, clock.Now()); });
    clock.Advance(50);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].first, 11);
}

TEST(DelayAction, InvokerHandsTheActionOver)
{
    ManualTimerSource clock;
    DelayAction delay(clock);
    Inbox inbox;
    int saves = 0;
    delay.Debounce(300, inbox.Invoker(), [&] { ++saves; });
    clock.Advance(300);
    EXPECT_EQ(saves, 0);  // handed over, not run on the timer's thread
    ASSERT_EQ(inbox.queued.size(), 1u);
    inbox.Drain();
    EXPECT_EQ(saves, 1);

    EXPECT_TRUE(DelayAction::InvokeAction([&] { ++saves; }, inbox.Invoker()));
    EXPECT_FALSE(DelayAction::InvokeAction([&] { ++saves; }, nullptr));
    EXPECT_EQ(saves, 2);
    inbox.Drain();
    EXPECT_EQ(saves, 3);
}

TEST(DelayAction, ThrottleDropsCallsInsideTheWindow)
{
    ManualTimerSource clock;
    DelayAction delay(clock);
    std::vector<double> runs;
    auto call = [&] { delay.Throttle(100, nullptr, [&] { runs.push_back(clock.Now()); }); };
    call();  // runs at once
    clock.Advance(50);
    call();  // dropped
    clock.Advance(50);
    call();  // the window closed at 100
    clock.Advance(99);
    call();  // dropped
    EXPECT_EQ(runs, (std::vector<double>{0, 100}));
    // Debounce and throttle keep separate timers.
    delay.Debounce(10, nullptr, [&] { runs.push_back(-1); });
    clock.Advance(10);
    EXPECT_EQ(runs.back(), -1);
}

TEST(DelayAction, DestroyedInstanceDropsItsPendingAction)
{
    ManualTimerSource clock;
    int runs = 0;
    {
        DelayAction delay(clock);
        delay.Debounce(100, nullptr, [&] { ++runs; });
    }
    clock.Advance(1000);
    EXPECT_EQ(runs, 0);
}
