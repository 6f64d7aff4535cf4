/*
 * Checks coroutine tasks and the engine frames that resume them. The helper coroutines run at once
 * when called, suspend on a delay, a frame or another task, and note their progress in shared logs
 * that the tests compare after a known number of frames. A frame is 16.67 ms long, so a delay ends
 * on the first frame at or after its due time. A failure stays in its task until somebody awaits
 * or reads it, and is logged if nobody does. A positive Delay needs a living Engine.
 */
#include "Platform/Core/Console.h"
#include "Platform/Core/Engine.h"
#include "Platform/Core/Task.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using Platform::Delay;
using Platform::Engine;
using Platform::Promise;
using Platform::Task;

namespace {

// Coroutines take what they need by value (references would dangle across suspensions).
Task<int> Immediate(int value) { co_return value; }

// Writes its entry only after the awaited task has finished, so the order of the log is the order
// in which the waiters were resumed.
Task<void> AwaitAndNote(Task<int> task, std::shared_ptr<std::vector<std::string>> log, std::string name)
{
    int value = co_await task;
    log->push_back(name + "=" + std::to_string(value));
}

// A delay of 20 ms is due on the second frame, at 33.33, so a test must run at least two frames
// before it looks for the exception.
Task<void> Throws(std::string message)
{
    co_await Delay(20);
    throw std::runtime_error(message);
}

Task<int> DelayedValue(double ms, int value)
{
    co_await Delay(ms);
    co_return value;
}

Task<int> DelayedFailure(double ms, std::string message)
{
    co_await Delay(ms);
    throw std::runtime_error(message);
}

// A frame boundary that waits for a hook and goes on whatever the hook does.
Task<void> GuardedHook(Task<void> hook, std::shared_ptr<std::vector<std::string>> log)
{
    // An exception from the hook comes back as false instead of being thrown into this coroutine.
    const bool ok = co_await Platform::GuardedAwait("Scene hook", hook);
    log->push_back(ok ? "ok" : "failed");
}

// The engine is a plain pointer, so it must outlive the last resumption of this coroutine.
Task<void> NoteFramesOfDelays(Engine* engine, std::shared_ptr<std::vector<std::uint64_t>> frames)
{
    co_await Delay(50);
    frames->push_back(engine->GetClock().FrameCount());
    co_await Delay(1000.0 / 60.0);
    frames->push_back(engine->GetClock().FrameCount());
    co_await Platform::NextFrame();
    frames->push_back(engine->GetClock().FrameCount());
    co_await Delay(0);
    frames->push_back(engine->GetClock().FrameCount());
}

// Counts down on destruction, while WaitsForever counts up by hand. The count returns to 0 only
// when the coroutine's frame, which holds the tracker, is destroyed.
struct Tracker {
    std::shared_ptr<int> alive;
    ~Tracker() { --*alive; }
};

Task<void> WaitsForever(Task<void> never, std::shared_ptr<int> alive, std::shared_ptr<bool> continued)
{
    ++*alive;
    Tracker tracker{alive};
    co_await never;
    *continued = true;
}

} // namespace

TEST(Task, AwaitingAFinishedTaskContinuesInline)
{
    Engine engine;
    auto log = std::make_shared<std::vector<std::string>>();
    Task<int> done = Immediate(7);
    ASSERT_TRUE(done.IsDone());
    Task<void> waiter = AwaitAndNote(done, log, "a");
    // No frame ran: the awaiting coroutine finished inside the call.
    EXPECT_TRUE(waiter.IsDone());
    EXPECT_EQ(*log, (std::vector<std::string>{"a=7"}));
}

TEST(Task, FinishingTaskResumesItsAwaitersInlineInOrder)
{
    Engine engine;
    auto log = std::make_shared<std::vector<std::string>>();
    Promise<int> promise;
    Task<void> first = AwaitAndNote(promise.GetTask(), log, "first");
    Task<void> second = AwaitAndNote(promise.GetTask(), log, "second");
    EXPECT_TRUE(log->empty());
    // Both waiters hang on the same promise. SetResult resumes them before it returns, so the log
    // is complete although no frame has run.
    EXPECT_TRUE(promise.SetResult(5));
    EXPECT_EQ(*log, (std::vector<std::string>{"first=5", "second=5"}));
    EXPECT_TRUE(first.IsDone() && second.IsDone());
    EXPECT_FALSE(promise.SetResult(6)); // set once
    EXPECT_EQ(promise.GetTask().Result(), 5);
}

TEST(Task, DelayResumesOnTheFrameItsTimeIsDue)
{
    Engine engine;
    auto frames = std::make_shared<std::vector<std::uint64_t>>();
    Task<void> task = NoteFramesOfDelays(&engine, frames);
    engine.RunFrames(6);
    // 50 ms from time 0 is frame 3; one more frame step is frame 4; the next frame is 5; Delay(0)
    // continues at once, in frame 5.
    EXPECT_EQ(*frames, (std::vector<std::uint64_t>{3, 4, 5, 5}));
    EXPECT_TRUE(task.IsDone());
}

TEST(Task, DetachedTaskExceptionIsLoggedAndPlayGoesOn)
{
    Platform::ConsoleCapture capture;
    Engine engine;
    // Detaching gives up the handle, so nobody can read the failure later and the log is the one
    // place where it can show.
    Throws("detached failure").Detach();
    Task<int> other = DelayedValue(40, 3);
    engine.RunFrames(3);
    EXPECT_EQ(capture.Count("detached failure"), 1u);
    EXPECT_EQ(capture.Count("Detached task"), 1u);
    ASSERT_TRUE(other.IsDone());
    EXPECT_EQ(other.Result(), 3);
}

TEST(Task, AwaitedExceptionReachesTheAwaiterAndIsNotLoggedTwice)
{
    Platform::ConsoleCapture capture;
    Engine engine;
    Task<void> failing = Throws("awaited failure");
    engine.RunFrames(2);
    ASSERT_TRUE(failing.IsFailed());
    // Reading the result rethrows the exception and counts as looking at it, so dropping the last
    // handle on the next line logs nothing.
    EXPECT_THROW(failing.Result(), std::runtime_error);
    failing = Task<void>();
    EXPECT_EQ(capture.Count("awaited failure"), 0u);

    // A failure nobody looked at is logged when its last handle goes.
    {
        Task<void> ignored = Throws("ignored failure");
        engine.RunFrames(2);
    }
    EXPECT_EQ(capture.Count("ignored failure"), 1u);
}

TEST(Task, WaitUntilChecksOncePerFrame)
{
    Engine engine;
    int checks = 0;
    bool ready = false;
    Task<void> wait = Platform::WaitUntil([&] {
        ++checks;
        return ready;
    });
    // The condition is checked once inside the WaitUntil call itself; three frames then bring the
    // count to four.
    EXPECT_EQ(checks, 1);
    engine.RunFrames(3);
    EXPECT_EQ(checks, 4);
    ready = true;
    // Setting the flag resumes nothing by itself. The fifth check, in the next frame, is the one
    // that sees it.
    EXPECT_FALSE(wait.IsDone());
    engine.RunFrame();
    EXPECT_TRUE(wait.IsDone());
    EXPECT_EQ(checks, 5);
}

TEST(Task, WhenAllWaitsForEveryTaskAndKeepsListOrder)
{
    Engine engine;
    std::vector<Task<int>> tasks;
    tasks.push_back(DelayedValue(50, 1));
    tasks.push_back(DelayedValue(10, 2));
    tasks.push_back(Immediate(3));
    Task<std::vector<int>> all = Platform::WhenAll(tasks);
    // Two frames reach 33.33 ms, enough for the task of 10 ms but not for the one of 50 ms, which
    // is due on the third frame.
    engine.RunFrames(2);
    EXPECT_FALSE(all.IsDone());
    engine.RunFrame();
    ASSERT_TRUE(all.IsDone());
    EXPECT_EQ(all.Result(), (std::vector<int>{1, 2, 3}));

    std::vector<Task<void>> voids{Throws("first"), Task<void>::Completed()};
    Task<void> failed = Platform::WhenAll(voids);
    engine.RunFrames(2);
    ASSERT_TRUE(failed.IsDone());
    EXPECT_THROW(failed.Result(), std::runtime_error);
    // The failed task keeps its exception even after WhenAll has passed it on.
    EXPECT_TRUE(voids[0].Exception() != nullptr);
}

TEST(Task, WhenAllRethrowsTheFirstFailureInListOrderNotInTimeOrder)
{
    Platform::ConsoleCapture capture;
    Engine engine;
    // The second task fails on frame 1 and the first only on frame 3, so list order and time order
    // disagree about which failure comes first.
    std::vector<Task<int>> tasks{DelayedFailure(50, "listed first"), DelayedFailure(10, "failed first"),
                                 DelayedValue(20, 3)};
    Task<std::vector<int>> all = Platform::WhenAll(tasks);
    engine.RunFrames(4);
    ASSERT_TRUE(all.IsDone());
    try {
        (void)all.Result();
        ADD_FAILURE() << "WhenAll should rethrow";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "listed first");
    }
    // An unread failure is logged when its last handle goes, so all handles must be dropped before
    // the count below means anything.
    all = {};
    tasks.clear();
    // WhenAll looked at every failure: none is reported as unobserved.
    EXPECT_EQ(capture.Count("not observed"), 0u);
}

TEST(Task, GuardedAwaitLogsWhatTheTaskThrowsOnceAndTheBoundaryGoesOn)
{
    Platform::ConsoleCapture capture;
    Engine engine;
    auto log = std::make_shared<std::vector<std::string>>();
    Task<void> failing = GuardedHook(Throws("hook fault"), log);
    Task<void> fine = GuardedHook(Task<void>::Completed(), log);
    EXPECT_EQ(*log, (std::vector<std::string>{"ok"})); // a finished task continues inline
    engine.RunFrames(3);
    ASSERT_TRUE(failing.IsDone());
    EXPECT_FALSE(failing.IsFailed());
    EXPECT_EQ(*log, (std::vector<std::string>{"ok", "failed"}));
    // Dropping the handle gives a second report the chance to appear; the counts below show that
    // there is none.
    failing = {};
    EXPECT_EQ(capture.Count("Scene hook failed: hook fault"), 1u);
    EXPECT_EQ(capture.Count("hook fault"), 1u);
}

TEST(Task, DroppedPromiseReleasesTheCoroutinesWaitingOnIt)
{
    auto alive = std::make_shared<int>(0);
    auto continued = std::make_shared<bool>(false);
    Task<void> waiter;
    {
        // Only this promise could resume the waiter. When it goes out of scope unset, the
        // suspended coroutine is destroyed, although the test still holds the task.
        Promise<void> promise;
        waiter = WaitsForever(promise.GetTask(), alive, continued);
        EXPECT_EQ(*alive, 1);
    }
    EXPECT_EQ(*alive, 0); // the frame's locals were destroyed
    EXPECT_FALSE(*continued);
    EXPECT_FALSE(waiter.IsDone());
}

TEST(Task, EngineShutdownReleasesDelayedCoroutines)
{
    auto alive = std::make_shared<int>(0);
    auto continued = std::make_shared<bool>(false);
    {
        Engine engine;
        // The delay lies far beyond the single frame that is run, so the coroutine can be released
        // only by the engine's destruction.
        WaitsForever(Delay(10000), alive, continued).Detach();
        engine.RunFrame();
        EXPECT_EQ(*alive, 1);
    }
    EXPECT_EQ(*alive, 0);
    EXPECT_FALSE(*continued);
}

TEST(Task, DelayWithoutARunningEngineIsRefused)
{
    // An engine still alive here would make Delay(10) valid and the next expectation meaningless.
    ASSERT_EQ(Platform::Timers::Current(), nullptr);
    EXPECT_THROW((void)Delay(10), std::logic_error);
    EXPECT_TRUE(Delay(0).IsDone()); // nothing to wait for
}
