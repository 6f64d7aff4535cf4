#pragma once
// The player's logger: error lines and, once debugging is on, coloured debug lines that name the
// source file and member they come from. Lines go to the engine's log console (standard error;
// the colour markup becomes terminal colour or is stripped). Main thread only.
#include <array>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>

namespace Render {

class LogLog {
public:
    static constexpr size_t ColorCount = 76;

    // ".{millisecond} {message}" as an error line.
    static void Error(std::string_view message);

    // ".{millisecond} <color={file colour}>[{path from Render}:{member}] {message}</color>" as an
    // information line, written only once debugging is on. The call site supplies its location.
    static void Debug(std::string_view message, std::source_location where = std::source_location::current());
    // Numbers and booleans are written in the invariant form ("0.5", "True").
    template <class T>
        requires std::is_arithmetic_v<T>
    static void Debug(T value, std::source_location where = std::source_location::current())
    {
        Debug(std::string_view(ValueText(value)), where);
    }
    // The same line for a caller that names its source path and member itself.
    static void Debug(std::string_view message, std::string_view callerPath, std::string_view memberName);

    // The director's environment word; "dev" switches debug lines on for the rest of the run.
    static void SetEnv(std::string_view env);
    [[nodiscard]] static bool DebugEnabled();

    // The fixed table of colours a source file's debug lines are drawn from: "#RRGGBB", every
    // channel one of 00, 33, 66, 99, CC, FF, in ascending order.
    [[nodiscard]] static const std::array<std::string_view, ColorCount>& Colors();
    // The colour of a source file's lines: drawn at random from Colors() on its first line and
    // kept for the rest of the run.
    [[nodiscard]] static std::string_view FileColor(std::string_view callerPath);
    // The caller's path from its folder "Render" on ("/src/Render/App/Dispatcher.cpp" gives
    // "Render/App/Dispatcher.cpp"); a path without such a folder is shown whole.
    [[nodiscard]] static std::string ShownPath(std::string_view callerPath);
    // The member's bare name out of the compiler's function signature
    // ("void Render::App::Play(int)" gives "Play").
    [[nodiscard]] static std::string MemberName(std::string_view functionSignature);

private:
    static std::string ValueText(bool value);
    static std::string ValueText(long long value);
    static std::string ValueText(unsigned long long value);
    static std::string ValueText(double value);
    static std::string ValueText(float value);
    template <class T>
    static std::string ValueText(T value)
    {
        if constexpr (std::is_same_v<T, bool>)
            return ValueText(static_cast<bool>(value));
        else if constexpr (std::is_floating_point_v<T>)
            return ValueText(static_cast<double>(value));
        else if constexpr (std::is_signed_v<T>)
            return ValueText(static_cast<long long>(value));
        else
            return ValueText(static_cast<unsigned long long>(value));
    }
};

} // namespace Render
