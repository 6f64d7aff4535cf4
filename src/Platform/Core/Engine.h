#pragma once
// The frame loop. One frame runs these steps, in this order:
//   AdvanceClock     the clock moves (constant for the rest of the frame)
//   Input            the input snapshot of the frame is taken
//   Update           the update callbacks (the shell, then the director)
//   PointerDispatch  pointer events go to the widgets
//   TimersAndQueue   due timers run, then the main queue is drained
//   Tweens           tweens advance by the scaled frame delta
//   Render           the frame is drawn
// Each step first does the engine's own work (clock, timers and queue, tweens) and then runs the
// hooks added for it, in the order they were added. A hook that throws is logged and the frame goes
// on with the next hook. Hooks added or removed during a frame take effect from the next step that
// starts. The engine owns the clock, the main queue, the timers and the tweens; while it lives its
// timers are the current ones (`Delay`, `NextFrame`) and it is `Engine::Current()`.
#include "Platform/Core/AppEvents.h"
#include "Platform/Core/Clock.h"
#include "Platform/Core/MainQueue.h"
#include "Platform/Core/Timers.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Platform {

class TweenManager;

enum class FrameStep { AdvanceClock, Input, Update, PointerDispatch, TimersAndQueue, Tweens, Render };
inline constexpr std::size_t FrameStepCount = 7;

class Engine {
public:
    using Hook = std::function<void()>;
    using HookId = std::uint64_t;

    explicit Engine(ClockMode mode = ClockMode::Headless);
    // Window mode with a given time source (tests of the window clock).
    Engine(ClockMode mode, Clock::TimeSource source);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    HookId AddHook(FrameStep step, Hook hook);
    void RemoveHook(HookId id);

    // Runs one frame. A call from inside a frame is refused with an error line.
    void RunFrame();
    void RunFrames(int count);
    // Runs frames until `done` answers true (checked before each frame) or `maxFrames` ran.
    // Returns whether `done` answered true.
    bool RunUntil(const std::function<bool()>& done, int maxFrames);

    [[nodiscard]] Clock& GetClock() { return m_clock; }
    [[nodiscard]] MainQueue& GetMainQueue() { return m_queue; }
    [[nodiscard]] Timers& GetTimers() { return m_timers; }
    [[nodiscard]] TweenManager& GetTweens() { return *m_tweens; }
    // Pause, resume, quit and low memory (AppEvents.h); the program's frame loop raises them.
    [[nodiscard]] AppEvents& GetAppEvents() { return m_appEvents; }

    // The newest engine that still lives (nullptr when none).
    [[nodiscard]] static Engine* Current();

private:
    struct HookSlot {
        Hook hook;
        bool removed = false;
    };
    struct HookEntry {
        HookId id;
        std::shared_ptr<HookSlot> slot; // shared with a running step's snapshot
    };

    void RunStep(FrameStep step);

    Clock m_clock;
    MainQueue m_queue;
    Timers m_timers;
    std::unique_ptr<TweenManager> m_tweens;
    AppEvents m_appEvents;
    std::array<std::vector<HookEntry>, FrameStepCount> m_hooks;
    HookId m_nextHookId = 1;
    bool m_inFrame = false;
};

} // namespace Platform
