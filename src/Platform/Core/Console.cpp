/*
 * Sends log lines either to an installed sink, with their markup untouched, or to standard error
 * with the markup turned into ANSI codes or removed. One lock covers writing and replacing the
 * sink, so lines from several threads do not mix. ConsoleCapture builds on this by installing a
 * sink that stores lines and putting the previous one back at its end.
 */
#include "Platform/Core/Console.h"

#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace Platform {

namespace {

// Recursive because Write holds it while the sink runs: a sink that logs on the same thread enters
// again instead of deadlocking.
std::recursive_mutex& SinkMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

Console::Sink& CurrentSink()
{
    static Console::Sink sink;
    return sink;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool ReadHexColour(std::string_view text, int& r, int& g, int& b)
{
    if (text.size() != 7 || text[0] != '#')
        return false;
    int values[6];
    for (int i = 0; i < 6; ++i) {
        values[i] = HexDigit(text[1 + i]);
        if (values[i] < 0)
            return false;
    }
    // Two digits make one channel: "#FF8000" gives 15*16+15 = 255, 8*16+0 = 128 and 0.
    r = values[0] * 16 + values[1];
    g = values[2] * 16 + values[3];
    b = values[4] * 16 + values[5];
    return true;
}

} // namespace

std::string Console::RenderMarkup(std::string_view line, bool ansi)
{
    constexpr std::string_view open = "<color=";
    constexpr std::string_view close = "</color>";
    std::string out;
    out.reserve(line.size());
    size_t i = 0;
    while (i < line.size()) {
        // An opening tag without a '>' falls through and is copied as plain text, character by
        // character.
        if (line.compare(i, open.size(), open) == 0) {
            size_t end = line.find('>', i + open.size());
            if (end != std::string_view::npos) {
                std::string_view colour = line.substr(i + open.size(), end - i - open.size());
                int r = 0, g = 0, b = 0;
                if (ansi && ReadHexColour(colour, r, g, b)) {
                    char code[32];
                    std::snprintf(code, sizeof code, "\x1b[38;2;%d;%d;%dm", r, g, b);
                    out += code;
                }
                // The tag is dropped even when its colour cannot be read, so "<color=red>" adds
                // nothing to the output.
                i = end + 1;
                continue;
            }
        }
        // The reset code ends all colouring, so the closing tag of a nested colour ends the outer
        // one too.
        if (line.compare(i, close.size(), close) == 0) {
            if (ansi)
                out += "\x1b[0m";
            i += close.size();
            continue;
        }
        out += line[i++];
    }
    return out;
}

void Console::Write(LogLevel level, std::string_view line)
{
    std::lock_guard lock(SinkMutex());
    if (CurrentSink()) {
        CurrentSink()(level, line);
        return;
    }
    // Decided once, at the first line that reaches standard error, and kept for the rest of the
    // process.
    static const bool terminal = isatty(STDERR_FILENO) == 1;
    std::string text = RenderMarkup(line, terminal);
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    if (terminal && level == LogLevel::Error)
        std::fprintf(stderr, "\x1b[31m%s\x1b[0m%s\n", prefix, text.c_str());
    else if (terminal && level == LogLevel::Warning)
        std::fprintf(stderr, "\x1b[33m%s\x1b[0m%s\n", prefix, text.c_str());
    else
        std::fprintf(stderr, "%s%s\n", prefix, text.c_str());
}

void Console::Info(std::string_view line) { Write(LogLevel::Info, line); }
void Console::Warning(std::string_view line) { Write(LogLevel::Warning, line); }
void Console::Error(std::string_view line) { Write(LogLevel::Error, line); }

Console::Sink Console::SetSink(Sink sink)
{
    std::lock_guard lock(SinkMutex());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

// The sink holds this object's address, which is why the class cannot be copied.
ConsoleCapture::ConsoleCapture()
{
    m_previous = Console::SetSink([this](LogLevel level, std::string_view line) {
        m_lines.push_back({level, std::string(line)});
    });
}

// Nested captures must end in reverse order of creation, or a sink of a destroyed capture could be
// put back.
ConsoleCapture::~ConsoleCapture() { Console::SetSink(std::move(m_previous)); }

bool ConsoleCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

size_t ConsoleCapture::Count(std::string_view fragment) const
{
    // Counts lines, not occurrences: a line holding the fragment twice adds 1, and an empty
    // fragment matches every line.
    size_t count = 0;
    for (const Line& line : m_lines)
        if (line.text.find(fragment) != std::string::npos)
            ++count;
    return count;
}

} // namespace Platform
