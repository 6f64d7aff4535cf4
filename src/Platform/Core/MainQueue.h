#pragma once
// The main thread's FIFO of callbacks. `Post` may be called from any thread (workers hand their
// results over this way); `Drain` runs on the main thread, once per frame, and runs only the
// callbacks that were queued when it began: whatever is posted while it runs waits for the next
// drain. A callback that throws is logged and the drain goes on with the next one.
//
// A worker that may outlive the queue posts through a WeakPoster: it reaches the queue while the
// queue lives and drops the callback (unrun) once the queue is gone.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace Platform {

class MainQueue {
    struct Link;

public:
    using Callback = std::function<void()>;

    // Copyable and thread-safe; usable as a `std::function<void(Callback)>` poster.
    class WeakPoster {
    public:
        // True when the callback was queued; false (the callback dropped) once the queue is gone.
        bool Post(Callback callback) const;
        void operator()(Callback callback) const { (void)Post(std::move(callback)); }
        // The same queue's posters are equal; a later queue's never equal an earlier one's.
        bool operator==(const WeakPoster& other) const { return m_link == other.m_link; }

    private:
        friend class MainQueue;
        explicit WeakPoster(std::shared_ptr<Link> link) : m_link(std::move(link)) {}
        std::shared_ptr<Link> m_link;
    };

    MainQueue();
    // Waits for a post that is under way through a weak poster; later ones are dropped.
    ~MainQueue();
    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;

    [[nodiscard]] WeakPoster GetWeakPoster() const { return WeakPoster(m_link); }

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
    // The queue as weak posters see it: null once the queue is gone. Posts hold the mutex while
    // they reach the queue, so the queue cannot die under one.
    struct Link {
        std::mutex mutex;
        MainQueue* queue = nullptr;
    };

    std::shared_ptr<Link> m_link;
    mutable std::mutex m_mutex;
    std::deque<Callback> m_inbox;
    bool m_draining = false;
};

} // namespace Platform
