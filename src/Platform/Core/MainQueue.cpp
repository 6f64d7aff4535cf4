/*
 * Takes callbacks from any thread and runs them in batches on the main one. The queue's mutex is
 * held just long enough to push, swap or count. A weak poster locks the link's mutex first and the
 * queue's second, so a callback must not be run under either.
 */
#include "Platform/Core/MainQueue.h"

#include "Platform/Core/Guard.h"

namespace Platform {

MainQueue::MainQueue() : m_link(std::make_shared<Link>()) { m_link->queue = this; }

MainQueue::~MainQueue()
{
    std::lock_guard lock(m_link->mutex);
    m_link->queue = nullptr;
}

bool MainQueue::WeakPoster::Post(Callback callback) const
{
    if (!m_link)
        return false;
    {
        std::lock_guard lock(m_link->mutex);
        if (m_link->queue) {
            m_link->queue->Post(std::move(callback));
            return true;
        }
    }
    // Dropped outside the lock: its captures may post again while they die.
    callback = nullptr;
    return false;
}

void MainQueue::Post(Callback callback)
{
    if (!callback)
        return;
    std::lock_guard lock(m_mutex);
    m_inbox.push_back(std::move(callback));
}

std::size_t MainQueue::Drain()
{
    // Without this, a nested drain would run newly posted callbacks before the rest of the outer
    // batch. The flag has no lock because it belongs to the main thread.
    if (m_draining)
        return 0;
    std::deque<Callback> batch;
    {
        std::lock_guard lock(m_mutex);
        batch.swap(m_inbox);
    }
    m_draining = true;
    for (Callback& callback : batch)
        Guarded("Main queue callback", callback);
    m_draining = false;
    return batch.size();
}

std::size_t MainQueue::PendingCount() const
{
    std::lock_guard lock(m_mutex);
    return m_inbox.size();
}

void MainQueue::Clear()
{
    std::deque<Callback> dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped.swap(m_inbox);
    }
    // Destroyed outside the lock: a callback's captures may post again while they die.
}

} // namespace Platform
