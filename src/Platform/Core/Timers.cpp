/*
 * Schedules callbacks against the frame clock and runs them from one call per frame. `After` and
 * `Restart` both go through `Schedule`, which pushes a heap item stamped with its entry's
 * generation. Cancelling or restarting leaves the old item in the heap, and `RunDue` drops it when
 * it reaches the front. Handles share the entry but hold the state only weakly, so they may
 * outlive the timers. The pending count has to change together with each entry's pending flag,
 * since the heap size also counts stale items.
 */
#include "Platform/Core/Timers.h"

#include "Platform/Core/Clock.h"
#include "Platform/Core/Guard.h"

#include <algorithm>

namespace Platform {

namespace {

// Due times are sums of doubles; a timer due at the same instant as a frame must not slip to the
// next frame because of rounding.
constexpr double DueToleranceMs = 1e-6;

Timers* g_current = nullptr;

} // namespace

struct Timers::Entry {
    Callback callback;
    double delayMs = 0.0;
    std::uint64_t generation = 0; // bumped by cancel and restart; heap items of older ones are stale
    bool pending = false;
};

struct Timers::State {
    struct Item {
        double dueMs;
        std::uint64_t sequence;
        std::uint64_t generation;
        std::shared_ptr<Entry> entry;
    };
    struct Later {
        bool operator()(const Item& a, const Item& b) const
        {
            // The standard heap functions put the greatest item in front, so "later" as the order
            // brings the earliest due time there. With equal due times, sequence 3 runs before
            // sequence 4.
            if (a.dueMs != b.dueMs)
                return a.dueMs > b.dueMs;
            return a.sequence > b.sequence;
        }
    };
    struct FrameCallback {
        std::uint64_t frame;
        Callback callback;
    };

    const Clock* clock = nullptr;
    std::vector<Item> heap;
    std::vector<FrameCallback> nextFrame;
    std::uint64_t nextSequence = 0;
    std::size_t pending = 0;
};

Timers::Timers(const Clock& clock)
    : m_state(std::make_shared<State>())
{
    m_state->clock = &clock;
}

Timers::~Timers()
{
    Clear();
    // Another instance may have been made current since, and that one must stay.
    if (g_current == this)
        g_current = nullptr;
}

void Timers::Clear()
{
    // Moved out first: destroying a callback may destroy a waiting coroutine, which may use the
    // timers again.
    std::vector<State::Item> heap;
    std::vector<State::FrameCallback> nextFrame;
    heap.swap(m_state->heap);
    nextFrame.swap(m_state->nextFrame);
    // Handles can still hold these entries. A flag left set would make a later restart subtract
    // from a count that is already 0, and the unsigned count would wrap.
    for (State::Item& item : heap)
        item.entry->pending = false;
    m_state->pending = 0;
}

Timers* Timers::Current() { return g_current; }
void Timers::MakeCurrent() { g_current = this; }

void Timers::Schedule(const std::shared_ptr<State>& state, const std::shared_ptr<Entry>& entry, double delayMs)
{
    entry->delayMs = delayMs;
    ++entry->generation;
    // A timer restarted while pending gives back its count first, because it is counted again
    // below, or not at all when it runs at once.
    if (entry->pending) {
        entry->pending = false;
        --state->pending;
    }
    if (!(delayMs > 0.0)) { // NaN too: in the heap it would hold back every timer behind it
        Callback callback = entry->callback; // the callback may restart or drop its own timer
        Guarded("Timer callback", callback);
        return;
    }
    entry->pending = true;
    ++state->pending;
    state->heap.push_back({state->clock->NowMs() + delayMs, state->nextSequence++, entry->generation, entry});
    std::push_heap(state->heap.begin(), state->heap.end(), State::Later{});
}

Timers::Handle Timers::After(double delayMs, Callback callback)
{
    Handle handle;
    handle.m_entry = std::make_shared<Entry>();
    handle.m_entry->callback = std::move(callback);
    handle.m_state = m_state;
    // An empty callback is never scheduled; its handle stays inert, as `Restart` checks for the
    // same thing.
    if (handle.m_entry->callback)
        Schedule(m_state, handle.m_entry, delayMs);
    return handle;
}

void Timers::NextFrame(Callback callback)
{
    if (callback)
        m_state->nextFrame.push_back({m_state->clock->FrameCount(), std::move(callback)});
}

std::size_t Timers::RunDue()
{
    // This copy keeps the state alive if a callback destroys the timers object.
    std::shared_ptr<State> state = m_state;
    const std::uint64_t frame = state->clock->FrameCount();
    const double now = state->clock->NowMs();
    std::size_t ran = 0;

    std::vector<State::FrameCallback> waiting;
    waiting.swap(state->nextFrame);
    for (State::FrameCallback& item : waiting) {
        // A callback registered during frame 7 carries 7, so it is put back while the frame is
        // still 7 and runs once the count is 8. One that registers itself again therefore waits
        // for another frame instead of looping here.
        if (item.frame < frame) {
            Guarded("Next-frame callback", item.callback);
            ++ran;
        } else {
            state->nextFrame.push_back(std::move(item));
        }
    }

    while (!state->heap.empty() && state->heap.front().dueMs <= now + DueToleranceMs) {
        std::pop_heap(state->heap.begin(), state->heap.end(), State::Later{});
        State::Item item = std::move(state->heap.back());
        state->heap.pop_back();
        // A timer made at 0 with a delay of 100 and restarted at 50 has two items: generation 1
        // due at 100 and generation 2 due at 150. The first no longer matches its entry and is
        // skipped uncounted.
        if (item.generation != item.entry->generation || !item.entry->pending)
            continue;
        // Cleared before the call, so that a restart from inside the callback can set it again and
        // keep it set.
        item.entry->pending = false;
        --state->pending;
        Callback callback = item.entry->callback;
        Guarded("Timer callback", callback);
        ++ran;
    }
    return ran;
}

std::size_t Timers::PendingCount() const { return m_state->pending; }

void Timers::Handle::Cancel()
{
    std::shared_ptr<State> state = m_state.lock();
    if (!state || !m_entry)
        return;
    ++m_entry->generation;
    if (m_entry->pending) {
        m_entry->pending = false;
        --state->pending;
    }
}

void Timers::Handle::Restart()
{
    if (m_entry)
        Restart(m_entry->delayMs);
}

void Timers::Handle::Restart(double delayMs)
{
    std::shared_ptr<State> state = m_state.lock();
    if (!state || !m_entry || !m_entry->callback)
        return;
    Schedule(state, m_entry, delayMs);
}

bool Timers::Handle::IsPending() const
{
    return m_entry && !m_state.expired() && m_entry->pending;
}

} // namespace Platform
