/*
 * Debounce and Throttle keep their timers in separate slots of a state shared with the timer
 * callbacks. A callback holds that state weakly and empties its slot through DropTimer, after
 * which the next call can start a new timer. A debounced action goes to InvokeAction once its slot
 * is empty, a throttled one as soon as its window has started.
 */
#include "Render/Utils/DelayAction.h"

#include <mutex>

namespace Render::Utils {

struct DelayAction::Shared {
    std::mutex lock;
    Platform::OneShotTimerSource* timers = nullptr;
    std::unique_ptr<Platform::OneShotTimer> timerDbc;  // the pending debounce, or none
    std::unique_ptr<Platform::OneShotTimer> timerTrt;  // the running throttle window, or none
};

namespace {

using Slot = std::unique_ptr<Platform::OneShotTimer> DelayAction::Shared::*;

// Stops and drops the timer in `slot` under the instance's lock; the timer is destroyed after the
// lock is released, since its source may be the one calling us.
bool DropTimer(const std::weak_ptr<DelayAction::Shared>& weak, Slot slot)
{
    // Fails once the instance is gone; the false result keeps Debounce's callback from running its
    // action.
    auto shared = weak.lock();
    if (!shared)
        return false;
    std::unique_ptr<Platform::OneShotTimer> dropped;
    {
        std::lock_guard guard(shared->lock);
        dropped = std::move((*shared).*slot);
        if (dropped)
            dropped->Stop();
    }
    return true;
}

} // namespace

DelayAction::DelayAction(Platform::OneShotTimerSource& timers)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->timers = &timers;
}

DelayAction::~DelayAction()
{
    // Declared before the guard, so the timers are destroyed only after the lock is released.
    std::unique_ptr<Platform::OneShotTimer> debounce, throttle;
    std::lock_guard guard(m_shared->lock);
    debounce = std::move(m_shared->timerDbc);
    throttle = std::move(m_shared->timerTrt);
}

bool DelayAction::InvokeAction(const Action& action, const Invoker& invoker)
{
    if (invoker) {
        invoker(action);
        return true;
    }
    if (action)
        action();
    return false;
}

void DelayAction::Debounce(double timeMs, Invoker invoker, Action action)
{
    std::lock_guard guard(m_shared->lock);
    if (!m_shared->timerDbc) {
        // A strong pointer in the callback would form a cycle (state, timer, callback, state) and
        // keep the state alive past its instance.
        std::weak_ptr<Shared> weak = m_shared;
        m_shared->timerDbc = m_shared->timers->Make(
            timeMs, [weak, invoker = std::move(invoker), action = std::move(action)] {
                if (DropTimer(weak, &Shared::timerDbc))
                    InvokeAction(action, invoker);
            });
    }
    m_shared->timerDbc->Restart();
}

void DelayAction::Throttle(double timeMs, Invoker invoker, Action action)
{
    {
        std::lock_guard guard(m_shared->lock);
        if (m_shared->timerTrt)
            return;
        std::weak_ptr<Shared> weak = m_shared;
        m_shared->timerTrt = m_shared->timers->Make(timeMs, [weak] { (void)DropTimer(weak, &Shared::timerTrt); });
        m_shared->timerTrt->Restart();
    }
    // Outside the lock, because the mutex is not recursive and the action may call Debounce or
    // Throttle itself.
    InvokeAction(action, invoker);
}

} // namespace Render::Utils
