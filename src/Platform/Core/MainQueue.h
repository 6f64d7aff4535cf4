#pragma once
// The main thread's FIFO of callbacks. `Post` may be called from any thread (workers hand their
// results over this way); `Drain` runs on the main thread, once per frame, and runs only the
// callbacks that were queued when it began: whatever is posted while it runs waits for the next
// drain. A callback that throws is logged and the drain goes on with the next one.
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace Platform {

class MainQueue {
public:
    using Callback = std::function<void()>;

    MainQueue() = default;
    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;

    // Thread-safe. An empty callback is ignored.
    void Post(Callback callback);

    // Main thread. Runs the callbacks queued before the call, in posting order; returns how many
    // ran. A drain started from inside a callback of a running drain does nothing.
    std::size_t Drain();

    // Thread-safe. Callbacks waiting for a drain.
    [[nodiscard]] std::size_t PendingCount() const;

    // Drops every waiting callback without running it.
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::deque<Callback> m_inbox;
    bool m_draining = false;
};

} // namespace Platform
