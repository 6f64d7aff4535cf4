#pragma once
// Restartable one-shot timers that fire on a worker thread.
//
// A timer source makes timers; a timer calls its callback once its interval has passed since the
// last Restart(), unless it was stopped or destroyed first. Restarting a pending timer moves its
// due time. Callbacks of the real source run on the source's worker thread, one at a time, never
// under the source's lock, so a callback may stop, restart or destroy any timer (its own too). What a
// callback throws is logged as an error line; the source goes on.
//
// ManualTimerSource is the twin for tests: time is virtual and only moves when the test calls
// Advance(), which fires the due callbacks on the test's thread in due order (equal due times in
// the order they were started).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Platform {

class OneShotTimer {
public:
    using Callback = std::function<void()>;
    virtual ~OneShotTimer() = default;

    // (Re)starts measuring the interval from now.
    virtual void Restart() = 0;
    // Cancels a pending expiry; Restart() arms it again.
    virtual void Stop() = 0;
    [[nodiscard]] virtual bool Pending() const = 0;
};

class OneShotTimerSource {
public:
    virtual ~OneShotTimerSource() = default;
    // A stopped timer; Restart() arms it. Destroying it cancels it.
    [[nodiscard]] virtual std::unique_ptr<OneShotTimer> Make(double intervalMs, OneShotTimer::Callback callback) = 0;

    // The process-wide real source with its worker thread (made on first use, lives to the end).
    static OneShotTimerSource& Real();
};

// Shared bookkeeping of both sources: the armed timers and their due times.
class TimerBook {
public:
    struct Entry;

    std::shared_ptr<Entry> Add(double intervalMs, OneShotTimer::Callback callback);
    void Arm(const std::shared_ptr<Entry>& entry, double now);
    void Disarm(const std::shared_ptr<Entry>& entry);
    [[nodiscard]] bool Armed(const std::shared_ptr<Entry>& entry) const;
    [[nodiscard]] size_t ArmedCount() const;
    // The earliest due time, or a negative value when nothing is armed.
    [[nodiscard]] double NextDue() const;
    // Disarms the earliest timer due at or before `now` and gives its callback (empty when none).
    [[nodiscard]] OneShotTimer::Callback TakeDue(double now);

private:
    std::vector<std::shared_ptr<Entry>> m_entries;
    uint64_t m_sequence = 0;
};

class ManualTimerSource : public OneShotTimerSource {
public:
    ManualTimerSource();
    ~ManualTimerSource() override;

    [[nodiscard]] std::unique_ptr<OneShotTimer> Make(double intervalMs, OneShotTimer::Callback callback) override;

    // Moves virtual time forward by `ms`, firing every timer that falls due on the way (also
    // those armed by a callback during the advance).
    void Advance(double ms);
    [[nodiscard]] double Now() const;
    [[nodiscard]] size_t PendingCount() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace Platform
