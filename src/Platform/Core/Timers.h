#pragma once
// Main-thread timers on the frame clock. A timer is due at (time of the frame it was made in +
// delay); `RunDue`, called once per frame, runs every timer whose due time has come, ordered by due
// time and then by creation (a min-heap on due time and sequence number), so timers due at the same
// time run in the order they were made. A delay of 0 or less (or NaN) runs the callback at once,
// inside `After`. Handles cancel and restart a timer (a restart counts the delay again from the current
// frame and takes a new place in the creation order: what debounces need).
// Not thread-safe: workers use the main queue instead (or a worker-thread one-shot timer).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Platform {

class Clock;

class Timers {
    struct Entry;
    struct State;

public:
    using Callback = std::function<void()>;

    // A restartable, cancellable handle. A default handle, or one whose `Timers` is gone, does
    // nothing. Copies refer to the same timer.
    class Handle {
    public:
        Handle() = default;
        // The timer will not run (until restarted).
        void Cancel();
        // Counts the timer's delay again from now; also re-arms a timer that already ran or was
        // cancelled. A delay of 0 or less runs the callback at once.
        void Restart();
        void Restart(double delayMs);
        [[nodiscard]] bool IsPending() const;

    private:
        friend class Timers;
        std::shared_ptr<Entry> m_entry;
        std::weak_ptr<State> m_state;
    };

    explicit Timers(const Clock& clock);
    ~Timers();
    Timers(const Timers&) = delete;
    Timers& operator=(const Timers&) = delete;

    Handle After(double delayMs, Callback callback);

    // Runs the callback in the first `RunDue` of a later frame than the current one (before the
    // timers due in that frame).
    void NextFrame(Callback callback);

    // Runs the next-frame callbacks of earlier frames, then every due timer in order. A callback
    // that throws is logged. Returns how many callbacks ran.
    std::size_t RunDue();

    [[nodiscard]] std::size_t PendingCount() const;

    // Drops every timer and next-frame callback without running it.
    void Clear();

    // The timers `Delay` and `NextFrame` of Task.h use when none is named: the running engine's.
    [[nodiscard]] static Timers* Current();
    void MakeCurrent();

private:
    static void Schedule(const std::shared_ptr<State>& state, const std::shared_ptr<Entry>& entry, double delayMs);

    std::shared_ptr<State> m_state;
};

} // namespace Platform
