#pragma once
// Debounce and throttle of an action, with one-shot timers that expire on a worker thread.
//
// The action runs on the timer's thread unless an invoker is given; the invoker takes the action
// and hands it to its own thread (for the main thread: a post to the main queue). The instance's
// lock guards its two timers and is held only while a timer is made, restarted or dropped, never
// while an action runs. An instance may be destroyed while a timer is pending: the pending action
// is then dropped.
#include "Platform/Core/OneShotTimer.h"

#include <functional>
#include <memory>

namespace Render::Utils {

class DelayAction {
public:
    using Action = std::function<void()>;
    using Invoker = std::function<void(Action)>;

    // Timers come from the real worker-thread source unless a test hands in its own.
    explicit DelayAction(Platform::OneShotTimerSource& timers = Platform::OneShotTimerSource::Real());
    ~DelayAction();
    DelayAction(const DelayAction&) = delete;
    DelayAction& operator=(const DelayAction&) = delete;

    // Runs the action once timeMs milliseconds have passed without a further call. The interval,
    // invoker and action of a pending debounce are those of the call that started it; later calls
    // only restart its timer.
    void Debounce(double timeMs, Invoker invoker, Action action);
    void Delay(double timeMs, Invoker invoker, Action action) { Debounce(timeMs, std::move(invoker), std::move(action)); }
    // Runs the action at once unless a throttled action ran less than timeMs ago; then the call is
    // dropped.
    void Throttle(double timeMs, Invoker invoker, Action action);

    // Through the invoker when there is one (true: handed over), else directly (false).
    static bool InvokeAction(const Action& action, const Invoker& invoker);

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

} // namespace Render::Utils
