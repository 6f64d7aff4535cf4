#pragma once
// The engine's log console: information, warning and error lines on standard error.
// Information lines may carry colour markup ("<color=#RRGGBB>text</color>"); on a terminal it
// becomes ANSI 24-bit colour, elsewhere it is stripped. Tests install a sink to read the lines.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

enum class LogLevel { Info, Warning, Error };

class Console {
public:
    using Sink = std::function<void(LogLevel, std::string_view line)>;

    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);
    static void Write(LogLevel level, std::string_view line);

    // Replaces the output for every later line (the markup is left in); an empty sink restores
    // standard error. Returns the sink that was installed before.
    static Sink SetSink(Sink sink);

    // "<color=#RRGGBB>" ... "</color>" to ANSI colour, or removed when `ansi` is false.
    [[nodiscard]] static std::string RenderMarkup(std::string_view line, bool ansi);
};

// Collects the console's lines while it lives; restores the previous sink when destroyed.
class ConsoleCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    [[nodiscard]] const std::vector<Line>& Lines() const { return m_lines; }
    [[nodiscard]] bool Contains(std::string_view fragment) const;
    [[nodiscard]] size_t Count(std::string_view fragment) const;
    void Clear() { m_lines.clear(); }

private:
    std::vector<Line> m_lines;
    Console::Sink m_previous;
};

} // namespace Platform
