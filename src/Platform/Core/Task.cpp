/*
 * Finishes tasks and builds the waiting functions on top of that. Finish runs the continuations
 * gathered so far, and AddContinuation runs later ones at once. Delay and NextFrame set a promise
 * from a timer callback, while WaitUntil and WhenAll are coroutines that await other tasks.
 * Logging an error here also marks it observed, so the destructor does not log it again.
 */
#include "Platform/Core/Task.h"

#include "Platform/Core/Guard.h"

namespace Platform {

namespace Detail {

TaskStateBase::~TaskStateBase()
{
    if (m_error && !m_observed)
        LogFailure("Task (exception not observed)", m_error);
}

void TaskStateBase::Detach()
{
    m_detached = true;
    if (m_done && m_error && !m_observed) {
        m_observed = true;
        LogFailure("Detached task", m_error);
    }
}

void TaskStateBase::AddContinuation(Continuation continuation)
{
    if (!m_done) {
        m_continuations.push_back(std::move(continuation));
        return;
    }
    if (continuation.callback)
        Guarded("Task continuation", continuation.callback);
    else
        continuation.coroutine.Resume();
}

void TaskStateBase::Finish() noexcept
{
    m_done = true;
    if (m_error && m_detached && !m_observed) {
        m_observed = true;
        LogFailure("Detached task", m_error);
    }
    // m_done is already set, so a continuation added during the loop runs inline and does not grow
    // the list being walked.
    std::vector<Continuation> continuations;
    continuations.swap(m_continuations);
    for (Continuation& continuation : continuations) {
        if (continuation.callback)
            Guarded("Task continuation", continuation.callback);
        else
            continuation.coroutine.Resume();
    }
}

void TaskStateBase::Abandon() noexcept
{
    std::vector<Continuation> continuations;
    continuations.swap(m_continuations);
    // Destroying the list destroys the waiting coroutine frames.
}

} // namespace Detail

namespace {

Timers& RequireCurrentTimers()
{
    Timers* timers = Timers::Current();
    if (!timers)
        throw std::logic_error("Delay: no engine is running (no current timers)");
    return *timers;
}

} // namespace

Task<void> Delay(Timers& timers, double ms)
{
    if (ms <= 0.0)
        return Task<void>::Completed();
    Promise<void> promise;
    // After the return the callback alone keeps the promise alive; dropping it unrun abandons the
    // task.
    timers.After(ms, [promise]() mutable { promise.SetResult(); });
    return promise.GetTask();
}

Task<void> Delay(double ms)
{
    // Checked before the timers are looked up, so a zero delay works even with no engine running.
    if (ms <= 0.0)
        return Task<void>::Completed();
    return Delay(RequireCurrentTimers(), ms);
}

Task<void> NextFrame(Timers& timers)
{
    Promise<void> promise;
    timers.NextFrame([promise]() mutable { promise.SetResult(); });
    return promise.GetTask();
}

Task<void> NextFrame() { return NextFrame(RequireCurrentTimers()); }

Task<void> WaitUntil(Timers& timers, std::function<bool()> condition)
{
    // The coroutine keeps `timers` by reference, so it must outlive the wait; `condition` is held
    // by value.
    while (!condition())
        co_await NextFrame(timers);
}

Task<void> WaitUntil(std::function<bool()> condition) { return WaitUntil(RequireCurrentTimers(), std::move(condition)); }

Task<void> WhenAll(std::vector<Task<void>> tasks)
{
    std::exception_ptr first;
    for (const Task<void>& task : tasks) {
        // Settled does not throw, so the tasks after a failed one are still awaited. If the third
        // fails before the second, the second's error is still the one rethrown.
        std::exception_ptr error = co_await task.Settled();
        if (error && !first)
            first = std::move(error);
    }
    if (first)
        std::rethrow_exception(first);
}

} // namespace Platform
