#pragma once
// The outcome of an operation that can fail: a value, or an error text that names what went wrong
// (the file, the key, what was read and what was expected). Callers must look at it: the type is
// [[nodiscard]], and reading the value of a failed result is a programmer's mistake (asserted).
//
//   Result<BitmapPtr> picture = Decode(bytes);
//   if (!picture) { Log(picture.Error()); return; }
//   Use(*picture);
//
// `Result<void>` carries only the error. Build failures with `Failure("why")`, which converts to
// any Result.
#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace Platform {

// An error on its way into a Result of any type.
struct [[nodiscard]] Failure {
    std::string error;
    explicit Failure(std::string text) : error(std::move(text)) {}
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : m_state(std::in_place_index<1>, std::move(failure.error)) {}

    [[nodiscard]] bool Ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return Ok(); }

    // Valid only when Ok().
    [[nodiscard]] T& Value() &
    {
        assert(Ok());
        return std::get<0>(m_state);
    }
    [[nodiscard]] const T& Value() const&
    {
        assert(Ok());
        return std::get<0>(m_state);
    }
    [[nodiscard]] T&& Value() &&
    {
        assert(Ok());
        return std::get<0>(std::move(m_state));
    }
    T& operator*() & { return Value(); }
    const T& operator*() const& { return Value(); }
    T&& operator*() && { return std::move(*this).Value(); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }

    // The value, or `fallback` when the operation failed.
    [[nodiscard]] T ValueOr(T fallback) const&
    {
        return Ok() ? std::get<0>(m_state) : std::move(fallback);
    }

    // Empty when Ok().
    [[nodiscard]] const std::string& Error() const
    {
        static const std::string none;
        return Ok() ? none : std::get<1>(m_state);
    }

private:
    std::variant<T, std::string> m_state;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : m_error(std::move(failure.error)) {}

    [[nodiscard]] bool Ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return Ok(); }

    // Empty when Ok().
    [[nodiscard]] const std::string& Error() const
    {
        static const std::string none;
        return m_error ? *m_error : none;
    }

private:
    std::optional<std::string> m_error;
};

using Status = Result<void>;

}  // namespace Platform
