/*
 * Runs timers from a shared list of entries, the book, under two clocks: a worker thread that
 * sleeps on the steady clock, and a virtual time that the caller moves by hand. A timer just arms
 * or disarms its entry; the driving loop asks NextDue, then TakeDue, and calls the callback after
 * releasing the mutex. TimerBook takes no lock itself, so its callers must hold that mutex. An
 * entry is shared by its timer and the book, and is erased some time after the timer has gone.
 */
#include "Platform/Core/OneShotTimer.h"

#include "Platform/Core/Guard.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <vector>

namespace Platform {

// ---- bookkeeping ---------------------------------------------------------------------------------

struct TimerBook::Entry {
    double intervalMs = 0;
    OneShotTimer::Callback callback;
    bool armed = false;
    bool removed = false;
    // Absolute time in milliseconds on the source's clock; it has a meaning only while the entry
    // is armed.
    double due = 0;
    // Taken from a counter that grows with each Arm in the book, so a restart moves the timer
    // behind others with the same due time.
    uint64_t sequence = 0;
};

std::shared_ptr<TimerBook::Entry> TimerBook::Add(double intervalMs, OneShotTimer::Callback callback)
{
    std::erase_if(m_entries, [](const std::shared_ptr<Entry>& old) { return old->removed; });
    auto entry = std::make_shared<Entry>();
    // A negative interval counts as 0: the timer is due at the very time it is started.
    entry->intervalMs = std::max(0.0, intervalMs);
    entry->callback = std::move(callback);
    m_entries.push_back(entry);
    return entry;
}

void TimerBook::Arm(const std::shared_ptr<Entry>& entry, double now)
{
    entry->armed = true;
    entry->due = now + entry->intervalMs;
    entry->sequence = ++m_sequence;
}

void TimerBook::Disarm(const std::shared_ptr<Entry>& entry) { entry->armed = false; }

bool TimerBook::Armed(const std::shared_ptr<Entry>& entry) const { return entry->armed; }

size_t TimerBook::ArmedCount() const
{
    return static_cast<size_t>(std::count_if(m_entries.begin(), m_entries.end(),
                                             [](const std::shared_ptr<Entry>& entry) { return entry->armed; }));
}

double TimerBook::NextDue() const
{
    // -1 means that nothing is armed, so real due times must not be negative.
    double next = -1;
    for (const auto& entry : m_entries)
        if (entry->armed && (next < 0 || entry->due < next))
            next = entry->due;
    return next;
}

OneShotTimer::Callback TimerBook::TakeDue(double now)
{
    // Entries whose timer is gone are dropped here, where no callback holds them.
    std::erase_if(m_entries, [](const std::shared_ptr<Entry>& entry) { return entry->removed; });
    Entry* first = nullptr;
    for (const auto& entry : m_entries) {
        if (!entry->armed || entry->due > now)
            continue;
        // The earliest due time wins, then the lower sequence: with entries due at 100 (sequence
        // 3), 100 (sequence 2) and 120, a call with now = 110 takes sequence 2 and leaves the
        // other two armed.
        if (!first || entry->due < first->due || (entry->due == first->due && entry->sequence < first->sequence))
            first = entry.get();
    }
    if (!first)
        return {};
    first->armed = false;
    // A copy, so the entry keeps its callback for the next Restart, and the caller's callback
    // survives even if it destroys its own timer.
    return first->callback;
}

// ---- a timer over a book locked by a mutex -----------------------------------------------------

namespace {

// The mutex guards the book and the state of its entries; `changed` wakes a worker whose wait may
// no longer fit the earliest due time.
struct LockedBook {
    mutable std::mutex mutex;
    TimerBook book;
    std::condition_variable changed;
};

class BookTimer : public OneShotTimer {
public:
    BookTimer(std::shared_ptr<LockedBook> owner, std::function<double()> now, double intervalMs, Callback callback)
        : m_owner(std::move(owner))
        , m_now(std::move(now))
    {
        std::lock_guard lock(m_owner->mutex);
        m_entry = m_owner->book.Add(intervalMs, std::move(callback));
    }
    ~BookTimer() override
    {
        std::lock_guard lock(m_owner->mutex);
        m_owner->book.Disarm(m_entry);
        // The book still holds the entry until the next Add or TakeDue erases it; being disarmed,
        // it is skipped by NextDue and ArmedCount until then.
        m_entry->removed = true;
        m_owner->changed.notify_all();
    }
    void Restart() override
    {
        // Read before locking: the virtual clock locks this same mutex, which is not recursive, so
        // asking it under the lock would deadlock.
        double now = m_now();
        std::lock_guard lock(m_owner->mutex);
        // Must be read before Arm, as it may be this timer's own old due time. If that was 500 and
        // the restart moves it to 700, nobody is woken: the worker wakes at 500, finds nothing due
        // and waits on until 700.
        const double earliestBefore = m_owner->book.NextDue();
        m_owner->book.Arm(m_entry, now);
        // A worker that waits for an earlier due time re-reads the book when it wakes, so only a
        // timer that is now the first due needs to wake it (a debounce restart mostly moves later).
        if (earliestBefore < 0 || m_entry->due < earliestBefore)
            m_owner->changed.notify_all();
    }
    void Stop() override
    {
        std::lock_guard lock(m_owner->mutex);
        m_owner->book.Disarm(m_entry);
        m_owner->changed.notify_all();
    }
    bool Pending() const override
    {
        std::lock_guard lock(m_owner->mutex);
        return m_owner->book.Armed(m_entry);
    }

private:
    std::shared_ptr<LockedBook> m_owner;
    std::function<double()> m_now;
    std::shared_ptr<TimerBook::Entry> m_entry;
};

// A monotonic clock, so a change of the system time does not shift due times; fractions of a
// millisecond are kept.
double SteadyMilliseconds()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// One worker thread serves every real timer.
class RealTimerSource : public OneShotTimerSource {
public:
    RealTimerSource()
        : m_book(std::make_shared<LockedBook>())
        , m_worker([this] { Run(); })
    {
    }
    // Never destroyed (see Real()), so the worker never outlives it.
    ~RealTimerSource() override = default;

    std::unique_ptr<OneShotTimer> Make(double intervalMs, OneShotTimer::Callback callback) override
    {
        return std::make_unique<BookTimer>(m_book, SteadyMilliseconds, intervalMs, std::move(callback));
    }

private:
    std::shared_ptr<LockedBook> m_book;
    // Must stay declared after m_book: members are initialized in this order, and the thread uses
    // m_book as soon as it starts.
    std::thread m_worker;

    void Run()
    {
        std::unique_lock lock(m_book->mutex);
        while (true) {
            double next = m_book->book.NextDue();
            if (next < 0) {
                // Both waits release the mutex while they sleep. Neither trusts the reason for
                // waking: the loop goes back to NextDue, so an early or spurious wake does no
                // harm.
                m_book->changed.wait(lock);
                continue;
            }
            double now = SteadyMilliseconds();
            if (next > now) {
                m_book->changed.wait_for(lock, std::chrono::duration<double, std::milli>(next - now));
                continue;
            }
            OneShotTimer::Callback callback = m_book->book.TakeDue(now);
            // A timer made with an empty callback ends up here; TakeDue has already disarmed it,
            // so the loop does not find it again.
            if (!callback)
                continue;
            // The callback may restart, stop or destroy timers, and each of those locks this
            // mutex.
            lock.unlock();
            // What a callback throws is logged here: it must not end the worker (and the process).
            Guarded("One-shot timer callback", callback);
            lock.lock();
        }
    }
};

} // namespace

OneShotTimerSource& OneShotTimerSource::Real()
{
    // Deliberately never destroyed: timers held by other statics may outlive any destruction order.
    static RealTimerSource* source = new RealTimerSource();
    return *source;
}

// ---- the virtual-time twin ------------------------------------------------------------------------

struct ManualTimerSource::State : LockedBook {
    // Virtual milliseconds, guarded by the inherited mutex.
    double now = 0;
};

ManualTimerSource::ManualTimerSource()
    : m_state(std::make_shared<State>())
{
}

ManualTimerSource::~ManualTimerSource() = default;

std::unique_ptr<OneShotTimer> ManualTimerSource::Make(double intervalMs, OneShotTimer::Callback callback)
{
    std::weak_ptr<State> state = m_state;
    auto now = [state] {
        auto alive = state.lock();
        if (!alive)
            return 0.0;
        std::lock_guard lock(alive->mutex);
        return alive->now;
    };
    return std::make_unique<BookTimer>(m_state, now, intervalMs, std::move(callback));
}

// Steps from one due time to the next, not straight to the target. For a timer of 100 ms that
// restarts itself, Advance(250) from 0 fires at 100 and 200 and ends at 250, with the timer due at
// 300.
void ManualTimerSource::Advance(double ms)
{
    double target;
    {
        std::lock_guard lock(m_state->mutex);
        target = m_state->now + std::max(0.0, ms);
    }
    while (true) {
        OneShotTimer::Callback callback;
        {
            std::lock_guard lock(m_state->mutex);
            double next = m_state->book.NextDue();
            if (next < 0 || next > target)
                break;
            // Set before the callback runs, so that a Restart inside it counts from the due time
            // and not from the target.
            m_state->now = std::max(m_state->now, next);
            callback = m_state->book.TakeDue(m_state->now);
        }
        if (callback)
            Guarded("One-shot timer callback", callback);
    }
    std::lock_guard lock(m_state->mutex);
    m_state->now = target;
}

double ManualTimerSource::Now() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->now;
}

size_t ManualTimerSource::PendingCount() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->book.ArmedCount();
}

} // namespace Platform
