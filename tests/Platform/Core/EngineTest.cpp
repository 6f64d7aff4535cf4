/*
 * Runs whole Engine frames with hooks that log, count or throw, and checks step order, error
 * handling, the clock and which engine is current. A frame advances the clock first, then goes
 * through input, update, pointer dispatch, timers, the main queue, tweens and render. Hooks of the
 * same step run in the order they were added. Without a supplied time source the clock moves
 * 1000/60 ms a frame, so results do not depend on real time.
 */
#include "Platform/Core/Console.h"
#include "Platform/Core/Engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using Platform::ClockMode;
using Platform::Engine;
using Platform::FrameStep;

TEST(Engine, StepsRunInFrameOrderWithTimersBeforeTheQueue)
{
    Engine engine;
    std::vector<std::string> log;
    // Hooks added out of order still run by step.
    engine.AddHook(FrameStep::Render, [&] { log.push_back("render"); });
    engine.AddHook(FrameStep::Tweens, [&] { log.push_back("tweens"); });
    engine.AddHook(FrameStep::TimersAndQueue, [&] { log.push_back("after timers and queue"); });
    engine.AddHook(FrameStep::PointerDispatch, [&] { log.push_back("pointer"); });
    engine.AddHook(FrameStep::Update, [&] {
        log.push_back("update shell");
        engine.GetMainQueue().Post([&] { log.push_back("queue"); });
        // Set in frame 1 at 16.67 ms, so due at 17.67 ms and run in frame 2 at 33.33 ms. Frame 2
        // sets another, which is not yet due there.
        engine.GetTimers().After(1, [&] { log.push_back("timer"); });
    });
    engine.AddHook(FrameStep::Update, [&] { log.push_back("update director"); });
    engine.AddHook(FrameStep::Input, [&] { log.push_back("input"); });
    engine.AddHook(FrameStep::AdvanceClock, [&] { log.push_back("clock " + std::to_string(engine.GetClock().FrameCount())); });
    engine.RunFrame();
    // The post from the update step is drained in the same frame; the timer is due 1 ms later.
    EXPECT_EQ(log, (std::vector<std::string>{"clock 1", "input", "update shell", "update director", "pointer",
                                             "queue", "after timers and queue", "tweens", "render"}));
    log.clear();
    // Frame 2: frame 1's timer runs before the queue that frame 2's update filled.
    engine.RunFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"clock 2", "input", "update shell", "update director", "pointer",
                                             "timer", "queue", "after timers and queue", "tweens", "render"}));
}

TEST(Engine, ThrowingHookIsLoggedAndTheFrameGoesOn)
{
    Platform::ConsoleCapture capture;
    Engine engine;
    int rendered = 0;
    engine.AddHook(FrameStep::Update, [] { throw std::runtime_error("director broke"); });
    engine.AddHook(FrameStep::Render, [&] { ++rendered; });
    engine.RunFrames(2);
    EXPECT_EQ(rendered, 2);
    // One line for each of the two frames: a hook that throws stays registered.
    EXPECT_EQ(capture.Count("director broke"), 2u);
}

TEST(Engine, HooksRemovedDuringAStepDoNotRunAndNestedFramesAreRefused)
{
    Platform::ConsoleCapture capture;
    Engine engine;
    std::vector<std::string> log;
    // Declared ahead of the first hook, which captures both ids by reference and reads them only
    // when a frame runs, after both are assigned.
    Engine::HookId second = 0;
    Engine::HookId first = engine.AddHook(FrameStep::Update, [&] {
        log.push_back("first");
        engine.RemoveHook(second);
        engine.RemoveHook(first); // removing itself while it runs is safe
        engine.RunFrame();
    });
    second = engine.AddHook(FrameStep::Update, [&] { log.push_back("second"); });
    engine.RunFrames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    // The first hook ran only in frame 1, so its nested call was refused and logged once.
    EXPECT_EQ(capture.Count("inside a frame"), 1u);
    // The refused call did not advance the clock, or this would be 3.
    EXPECT_EQ(engine.GetClock().FrameCount(), 2u);
}

TEST(Engine, HeadlessClockStepsAFixedSixtiethAndTimeScaleOnlyScalesTheDelta)
{
    Engine engine;
    EXPECT_EQ(Engine::Current(), &engine);
    engine.RunFrames(60);
    EXPECT_DOUBLE_EQ(engine.GetClock().NowMs(), 1000.0);
    engine.GetClock().SetTimeScale(0.5);
    engine.RunFrame();
    EXPECT_DOUBLE_EQ(engine.GetClock().UnscaledDeltaMs(), 1000.0 / 60.0);
    EXPECT_DOUBLE_EQ(engine.GetClock().DeltaMs(), 500.0 / 60.0);
    // 61 full steps of 1000/60 ms: the half time scale leaves NowMs alone.
    EXPECT_DOUBLE_EQ(engine.GetClock().NowMs(), 61000.0 / 60.0);
}

TEST(Engine, WindowClockReadsTheMonotonicSourceOncePerFrame)
{
    // The starting value is arbitrary; the clock counts from the reading at construction, so 5010
    // gives 10 ms.
    double source = 5000.0;
    Engine engine(ClockMode::Window, [&] { return source; });
    source += 10.0;
    engine.RunFrame();
    EXPECT_DOUBLE_EQ(engine.GetClock().NowMs(), 10.0);
    double seenInUpdate = -1;
    engine.AddHook(FrameStep::Update, [&] {
        source += 100.0; // time passing inside the frame does not show until the next frame
        seenInUpdate = engine.GetClock().NowMs();
    });
    source += 25.0;
    engine.RunFrame();
    // Read at 5035, so 35 ms; the hook's extra 100 came after that reading.
    EXPECT_DOUBLE_EQ(seenInUpdate, 35.0);
    EXPECT_DOUBLE_EQ(engine.GetClock().DeltaMs(), 25.0);
    // The source stands at 5135 after the hook and drops to 4135, below the last reading of 5035,
    // so the delta is 0.
    source -= 1000.0; // a source that went back never moves the clock back
    engine.RunFrame();
    EXPECT_DOUBLE_EQ(engine.GetClock().NowMs(), 35.0);
    EXPECT_DOUBLE_EQ(engine.GetClock().DeltaMs(), 0.0);
}

TEST(Engine, CurrentIsTheNewestLiveEngineWhateverOrderTheyGoIn)
{
    auto older = std::make_unique<Engine>();
    auto newer = std::make_unique<Engine>();
    EXPECT_EQ(Engine::Current(), newer.get());
    EXPECT_EQ(Platform::Timers::Current(), &newer->GetTimers());
    // Destroying an engine that is not current must leave the newer one's pointers in place, for
    // the engine and its timers alike.
    older.reset();
    EXPECT_EQ(Engine::Current(), newer.get());
    EXPECT_EQ(Platform::Timers::Current(), &newer->GetTimers());
    newer.reset();
    EXPECT_EQ(Engine::Current(), nullptr);
    EXPECT_EQ(Platform::Timers::Current(), nullptr);
}
