#pragma once
// The one place where the engine catches what a callback throws: every boundary of the frame (queue
// items, timers, hooks, tween callbacks, widget listeners, pointer handlers) runs user code through
// `Guarded`, so a failing callback is logged as an error line and the frame goes on. A boundary that
// waits for a task uses the awaiting form, `GuardedAwait` (Task.h); a detached task's failure is
// logged through `LogFailure`.
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace Platform {

// The message of an exception ("unknown error" for an object that is not a std::exception).
[[nodiscard]] std::string DescribeException(const std::exception_ptr& error);

// Logs "<where> failed: <message>" through the console.
void LogFailure(std::string_view where, const std::exception_ptr& error);

// Runs `action`; an exception is logged with `where` and swallowed. Returns false when it threw.
template <class Action>
bool Guarded(std::string_view where, Action&& action) noexcept
{
    try {
        std::forward<Action>(action)();
        return true;
    } catch (...) {
        LogFailure(where, std::current_exception());
        return false;
    }
}

} // namespace Platform
