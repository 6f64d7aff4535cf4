#pragma once
// The player's logger: error lines and, while debugging is on, coloured debug lines that name the
// source file and member they come from. Lines go to the engine's log console.
#include <source_location>
#include <string>
#include <string_view>

namespace Render {

class LogLog {
public:
    // ".{millisecond} {message}" as an error line.
    static void Error(std::string_view message);

    // ".{millisecond} <color={file colour}>[{path from Render}:{member}] {message}</color>" as an
    // information line, written only once debugging is on. The call site supplies its location.
    static void Debug(std::string_view message, std::source_location where = std::source_location::current());

    // The director's environment word; "dev" switches debug lines on for the rest of the run.
    static void SetEnv(std::string_view env);
    [[nodiscard]] static bool DebugEnabled();
};

} // namespace Render
