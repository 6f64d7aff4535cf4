#pragma once
// Tasks: C++20 coroutines for the main thread.
//
//  - `Task<T>` / `Task<void>`: a coroutine started eagerly (it runs up to its first suspension inside
//    the call). Awaiting a finished task continues inline; a task that finishes resumes its awaiters
//    inline, in the order they started waiting. Several coroutines may await one task.
//  - `Promise<T>`: a result that someone sets later; `GetTask()` gives the task others await.
//  - `Delay(ms)`: a task that finishes in the first frame whose time is due (through `Timers`);
//    `Delay(0)` is finished at once. `NextFrame()`: finishes in the next frame. `WaitUntil(test)`:
//    finishes in the first frame in which the test holds.
//  - `WhenAll`: finishes when every task of the list has finished; the first failure is rethrown.
//  - `GuardedAwait(where, task)`: the awaiting form of `Guarded` (Guard.h) for the boundaries of the
//    frame that wait for a task: what the task throws is logged and swallowed.
//  - `Detach()`: fire and forget; an exception the task throws is logged. An exception nobody
//    observed (not awaited, not read, not detached) is logged when the last handle of the task goes.
//
// Lifetime: a suspended coroutine is owned by whatever will resume it (a timer, a promise, the task
// it awaits). When that owner goes away without resuming it (a `Promise` dropped unset, the engine
// shut down), the coroutine frame is destroyed: its locals are released and it never continues.
// Coroutines run on the main thread only; workers hand results over with `MainQueue::Post` (a
// `Promise` may be captured by a callback a worker posts; it is set when the callback runs).
#include "Platform/Core/Guard.h"
#include "Platform/Core/Timers.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Platform {

template <class T = void>
class Task;
template <class T = void>
class Promise;

namespace Detail {

// One suspended coroutine to resume once. Dropping it unresumed destroys the coroutine frame.
class ResumeToken {
public:
    ResumeToken() = default;
    explicit ResumeToken(std::coroutine_handle<> handle)
        : m_handle(handle)
    {
    }
    ResumeToken(ResumeToken&& other) noexcept
        : m_handle(std::exchange(other.m_handle, {}))
    {
    }
    ResumeToken& operator=(ResumeToken&& other) noexcept
    {
        if (this != &other) {
            Drop();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    ~ResumeToken() { Drop(); }

    void Resume()
    {
        if (std::coroutine_handle<> handle = std::exchange(m_handle, {}))
            handle.resume();
    }

private:
    void Drop()
    {
        if (std::coroutine_handle<> handle = std::exchange(m_handle, {}))
            handle.destroy();
    }

    std::coroutine_handle<> m_handle;
};

// What runs when a task finishes: a waiting coroutine or a plain callback.
struct Continuation {
    ResumeToken coroutine;
    std::function<void()> callback;
};

// Shared between a task's coroutine (or promise) and every handle of the task.
class TaskStateBase {
public:
    TaskStateBase() = default;
    TaskStateBase(const TaskStateBase&) = delete;
    TaskStateBase& operator=(const TaskStateBase&) = delete;
    ~TaskStateBase();

    [[nodiscard]] bool IsDone() const { return m_done; }
    [[nodiscard]] const std::exception_ptr& Error() const { return m_error; }

    void SetError(std::exception_ptr error) { m_error = std::move(error); }
    void MarkObserved() { m_observed = true; }
    void Detach();
    void AddContinuation(Continuation continuation);

    // Marks the task finished and runs the continuations inline.
    void Finish() noexcept;
    // The task can never finish: its waiting coroutines are destroyed.
    void Abandon() noexcept;

private:
    bool m_done = false;
    bool m_observed = false;
    bool m_detached = false;
    std::exception_ptr m_error;
    std::vector<Continuation> m_continuations;
};

template <class T>
class TaskState : public TaskStateBase {
public:
    std::optional<T> value;
};

template <>
class TaskState<void> : public TaskStateBase {};

template <class T>
class PromiseBase {
public:
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();
    bool finished = false;

    PromiseBase() = default;
    PromiseBase(const PromiseBase&) = delete;
    PromiseBase& operator=(const PromiseBase&) = delete;
    ~PromiseBase()
    {
        if (!finished)
            state->Abandon();
    }

    std::suspend_never initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class Promise>
        void await_suspend(std::coroutine_handle<Promise> handle) noexcept
        {
            std::shared_ptr<TaskState<T>> state = handle.promise().state;
            handle.promise().finished = true;
            handle.destroy(); // the frame (with this awaiter) is gone; only `state` is used below
            state->Finish();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }

    void unhandled_exception() noexcept { state->SetError(std::current_exception()); }
};

template <class T>
struct TaskAwaiter {
    std::shared_ptr<TaskState<T>> state;

    bool await_ready() const noexcept { return state->IsDone(); }
    void await_suspend(std::coroutine_handle<> handle) { state->AddContinuation({ResumeToken(handle), {}}); }
    T await_resume()
    {
        state->MarkObserved();
        if (state->Error())
            std::rethrow_exception(state->Error());
        if constexpr (!std::is_void_v<T>)
            return *state->value;
    }
};

// Waits like TaskAwaiter but never rethrows: gives the task's exception (none when it succeeded).
template <class T>
struct SettledAwaiter {
    std::shared_ptr<TaskState<T>> state;

    bool await_ready() const noexcept { return state->IsDone(); }
    void await_suspend(std::coroutine_handle<> handle) { state->AddContinuation({ResumeToken(handle), {}}); }
    std::exception_ptr await_resume()
    {
        state->MarkObserved();
        return state->Error();
    }
};

// What every task handle offers, whatever its result type.
template <class T>
class TaskHandle {
public:
    [[nodiscard]] bool IsValid() const { return m_state != nullptr; }
    [[nodiscard]] bool IsDone() const { return m_state && m_state->IsDone(); }
    [[nodiscard]] bool IsFailed() const { return IsDone() && m_state->Error(); }

    // The exception of a finished task (none while it runs or when it succeeded).
    [[nodiscard]] std::exception_ptr Exception() const
    {
        if (!IsDone())
            return {};
        m_state->MarkObserved();
        return m_state->Error();
    }

    // Runs `callback` once the task has finished (at once when it already has).
    void OnFinished(std::function<void()> callback) const
    {
        RequireValid();
        m_state->AddContinuation({{}, std::move(callback)});
    }

    // Fire and forget: what the task throws is logged.
    void Detach() const
    {
        if (m_state)
            m_state->Detach();
    }

    TaskAwaiter<T> operator co_await() const
    {
        RequireValid();
        return {m_state};
    }

    // `co_await task.Settled()` waits for the task and gives its exception instead of rethrowing
    // it (none when it succeeded; the value, if any, is then in Result()).
    SettledAwaiter<T> Settled() const
    {
        RequireValid();
        return {m_state};
    }

protected:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<TaskState<T>> state)
        : m_state(std::move(state))
    {
    }

    // The result of a finished task; rethrows its exception. Throws std::logic_error while running.
    T FinishedResult() const
    {
        if (!IsDone())
            throw std::logic_error("Task: result of a task that has not finished");
        return TaskAwaiter<T>{m_state}.await_resume();
    }
    void RequireValid() const
    {
        if (!m_state)
            throw std::logic_error("Task: awaiting a task that has no state");
    }

    std::shared_ptr<TaskState<T>> m_state;
};

} // namespace Detail

template <class T>
class Task : public Detail::TaskHandle<T> {
public:
    struct promise_type : Detail::PromiseBase<T> {
        Task get_return_object() { return Task(this->state); }
        template <class Value>
        void return_value(Value&& value)
        {
            this->state->value.emplace(std::forward<Value>(value));
        }
    };

    // A task without a state: awaiting it is a programmer's mistake (it throws std::logic_error).
    Task() = default;

    [[nodiscard]] static Task FromResult(T value)
    {
        auto state = std::make_shared<Detail::TaskState<T>>();
        state->value.emplace(std::move(value));
        state->Finish();
        return Task(std::move(state));
    }

    // The result of a finished task; rethrows its exception. Throws std::logic_error while running.
    [[nodiscard]] T Result() const { return this->FinishedResult(); }

private:
    template <class>
    friend class Promise;

    explicit Task(std::shared_ptr<Detail::TaskState<T>> state)
        : Detail::TaskHandle<T>(std::move(state))
    {
    }
};

template <>
class Task<void> : public Detail::TaskHandle<void> {
public:
    struct promise_type : Detail::PromiseBase<void> {
        Task get_return_object() { return Task(this->state); }
        void return_void() {}
    };

    Task() = default;

    // A task that has already finished (what a job that does not wait returns).
    [[nodiscard]] static Task Completed()
    {
        auto state = std::make_shared<Detail::TaskState<void>>();
        state->Finish();
        return Task(std::move(state));
    }

    // Rethrows the exception of a finished task. Throws std::logic_error while running.
    void Result() const { FinishedResult(); }

private:
    template <class>
    friend class Promise;

    explicit Task(std::shared_ptr<Detail::TaskState<void>> state)
        : Detail::TaskHandle<void>(std::move(state))
    {
    }
};

// A settable result. Copies share the result; when the last copy goes without a result, the
// coroutines waiting on its task are destroyed (see the file comment).
template <class T>
class Promise {
public:
    Promise()
        : m_producer(std::make_shared<Producer>())
    {
    }

    [[nodiscard]] Task<T> GetTask() const { return Task<T>(m_producer->state); }
    [[nodiscard]] bool IsSet() const { return m_producer->state->IsDone(); }

    // Both return false (and change nothing) when the result was already set.
    template <class... Value>
    bool SetResult(Value&&... value)
    {
        auto& state = m_producer->state;
        if (state->IsDone())
            return false;
        if constexpr (!std::is_void_v<T>)
            state->value.emplace(std::forward<Value>(value)...);
        state->Finish();
        return true;
    }
    bool SetException(std::exception_ptr error)
    {
        auto& state = m_producer->state;
        if (state->IsDone())
            return false;
        state->SetError(std::move(error));
        state->Finish();
        return true;
    }

private:
    struct Producer {
        std::shared_ptr<Detail::TaskState<T>> state = std::make_shared<Detail::TaskState<T>>();
        Producer() = default;
        Producer(const Producer&) = delete;
        Producer& operator=(const Producer&) = delete;
        ~Producer()
        {
            if (!state->IsDone())
                state->Abandon();
        }
    };
    std::shared_ptr<Producer> m_producer;
};

// Finishes in the first frame whose time is at least now + ms (at once for ms <= 0).
[[nodiscard]] Task<void> Delay(Timers& timers, double ms);
// The same on `Timers::Current()`; throws std::logic_error when there is none.
[[nodiscard]] Task<void> Delay(double ms);
// Finishes in the next frame's timer step.
[[nodiscard]] Task<void> NextFrame(Timers& timers);
[[nodiscard]] Task<void> NextFrame();

// Checks `condition` now and then once per frame (in the timer step) until it answers true. A
// condition that throws fails the task.
Task<void> WaitUntil(Timers& timers, std::function<bool()> condition);
Task<void> WaitUntil(std::function<bool()> condition);

// Finishes when all have finished; rethrows the first failure (in list order).
Task<void> WhenAll(std::vector<Task<void>> tasks);

template <class T>
Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks)
{
    std::exception_ptr first;
    std::vector<T> results;
    results.reserve(tasks.size());
    for (const Task<T>& task : tasks) {
        std::exception_ptr error = co_await task.Settled();
        if (!error)
            results.push_back(task.Result());
        else if (!first)
            first = std::move(error);
    }
    if (first)
        std::rethrow_exception(first);
    co_return results;
}

// Waits for `task`; what it throws is logged as "<where> failed: <message>" and swallowed.
// Finishes with false when the task failed. (`where` is a string: the coroutine outlives the call.)
template <class T>
Task<bool> GuardedAwait(std::string where, Task<T> task)
{
    if (std::exception_ptr error = co_await task.Settled()) {
        LogFailure(where, error);
        co_return false;
    }
    co_return true;
}

} // namespace Platform
