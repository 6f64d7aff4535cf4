/*
 * Builds log lines and hands them to the engine's console: errors at once, debug lines after
 * SetEnv has been given "dev". A debug call with a source location is reduced to path and member
 * name, then goes through the three-argument Debug, which adds the shortened path and the file's
 * colour. Colours come from a table computed at compile time. The debug flag and the
 * path-to-colour map are the state that lasts between calls.
 */
#include "Render/LogLog.h"

#include "Numora/Invariant.h"
#include "Platform/Core/Console.h"

#include <chrono>
#include <fmt/format.h>
#include <map>
#include <mutex>
#include <random>

namespace Render {

namespace {

bool g_enableDebug = false;

// Gives 0 to 999, the part within the current second, and is written without padding, so 7 ms
// appears as ".7".
int CurrentMillisecond()
{
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000);
}

// The table keeps the cube colours that read well on dark and on light backgrounds: one channel
// at CC or above (not too dark), one at 33 or below (not washed out), and green below FF (the
// brightest greens, yellows and cyans vanish on white). 76 colours pass, in ascending order.
constexpr bool KeepColor(int r, int g, int b)
{
    int high = r > g ? (r > b ? r : b) : (g > b ? g : b);
    int low = r < g ? (r < b ? r : b) : (g < b ? g : b);
    // For example CC,33,00 passes (highest CC, lowest 00), while 66,99,99 fails because its
    // highest channel is below CC.
    return high >= 0xCC && low <= 0x33 && g != 0xFF;
}

constexpr std::array<std::array<char, 8>, LogLog::ColorCount> MakeColorTexts()
{
    constexpr int levels[] = {0x00, 0x33, 0x66, 0x99, 0xCC, 0xFF};
    constexpr char digits[] = "0123456789ABCDEF";
    std::array<std::array<char, 8>, LogLog::ColorCount> texts{};
    size_t count = 0;
    // Red is the outermost loop and the levels rise, which is what makes the finished table
    // ascending.
    for (int r : levels)
        for (int g : levels)
            for (int b : levels) {
                // The rule admits exactly ColorCount colours; the bound keeps the write inside the
                // array should the rule be widened without changing the count.
                if (!KeepColor(r, g, b) || count >= texts.size())
                    continue;
                std::array<char, 8>& text = texts[count++];
                // Each channel is split into its two hex digits: 0xCC >> 4 and 0xCC & 15 are both
                // 12, giving "CC". The eighth character is the terminator.
                text = {'#', digits[r >> 4], digits[r & 15], digits[g >> 4], digits[g & 15], digits[b >> 4], digits[b & 15], '\0'};
            }
    return texts;
}

// Has static storage, so views into it stay valid for the whole run; Colors() and the colour map
// depend on that.
constexpr auto g_colorTexts = MakeColorTexts();

// The transparent comparison std::less<> lets FileColor search with a string_view without building
// a string. The mapped views point into g_colorTexts, so they need no owner here.
std::map<std::string, std::string_view, std::less<>>& FilePathColor()
{
    static std::map<std::string, std::string_view, std::less<>> colors;
    return colors;
}

} // namespace

const std::array<std::string_view, LogLog::ColorCount>& LogLog::Colors()
{
    static const std::array<std::string_view, ColorCount> colors = [] {
        std::array<std::string_view, ColorCount> views{};
        for (size_t i = 0; i < ColorCount; ++i)
            views[i] = std::string_view(g_colorTexts[i].data(), 7);
        return views;
    }();
    return colors;
}

std::string_view LogLog::FileColor(std::string_view callerPath)
{
    // Debug lines belong to the main thread, but a stray one from a worker must not corrupt the map.
    static std::mutex mutex;
    std::lock_guard guard(mutex);
    auto& colors = FilePathColor();
    auto found = colors.find(callerPath);
    if (found != colors.end())
        return found->second;
    // The generator's state changes with each draw, so it too is used under the lock. Two files
    // may draw the same colour.
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, ColorCount - 1);
    std::string_view color = Colors()[pick(random)];
    colors.emplace(std::string(callerPath), color);
    return color;
}

std::string LogLog::ShownPath(std::string_view callerPath)
{
    // A relative path has no slash before the folder, so the search below would miss it.
    if (callerPath.starts_with("Render/"))
        return std::string(callerPath);
    size_t folder = callerPath.find("/Render/");
    if (folder == std::string_view::npos)
        return std::string(callerPath);
    // The first match decides, and + 1 drops its leading slash.
    return std::string(callerPath.substr(folder + 1));
}

std::string LogLog::MemberName(std::string_view signature)
{
    // The parameter list is the first "(" outside template arguments; the member's name is the
    // identifier before it (template arguments of the member itself skipped).
    int depth = 0;
    size_t open = std::string_view::npos;
    for (size_t i = 0; i < signature.size(); ++i) {
        char c = signature[i];
        if (signature.compare(i, 8, "operator") == 0) {
            // Operator symbols such as "<<" or "()" are part of the name, not brackets.
            size_t end = i + 8;
            if (signature.compare(end, 2, "()") == 0)
                end += 2;
            while (end < signature.size() && std::string_view("<>=!+-*/%&|^~[]").find(signature[end]) != std::string_view::npos)
                ++end;
            i = end - 1;
            continue;
        }
        if (c == '<')
            ++depth;
        else if (c == '>' && depth > 0)
            --depth;
        else if (c == '(' && depth == 0) {
            open = i;
            break;
        }
    }
    // A signature without a parameter list is taken whole.
    std::string_view head = signature.substr(0, open == std::string_view::npos ? signature.size() : open);
    if (head.ends_with('>')) {
        int nesting = 0;
        size_t i = head.size();
        while (i > 0) {
            --i;
            if (head[i] == '>')
                ++nesting;
            else if (head[i] == '<' && --nesting == 0)
                break;
        }
        // Cuts "Pool::Get<int>" to "Pool::Get". In "operator<=>" the text before the matching "<"
        // ends with "operator", so that name is left intact.
        if (!head.substr(0, i).ends_with("operator"))
            head = head.substr(0, i);
    }
    size_t scope = head.rfind("::");
    size_t space = head.rfind(' ');
    size_t start = 0;
    if (scope != std::string_view::npos)
        start = scope + 2;
    // The later separator wins: "void Render::App::Play" is cut after the last "::", "int main"
    // after the space.
    if (space != std::string_view::npos && space + 1 > start && !head.substr(space + 1).empty())
        start = space + 1;
    return std::string(head.substr(start));
}

std::string LogLog::ValueText(bool value) { return Numora::Invariant::ToString(value); }
std::string LogLog::ValueText(long long value) { return Numora::Invariant::ToString(value); }
std::string LogLog::ValueText(unsigned long long value) { return std::to_string(value); }
std::string LogLog::ValueText(double value) { return Numora::Invariant::ToString(value); }
// A float matches this overload exactly and is not widened to double first; an int goes through
// the header's template and is widened to long long.
std::string LogLog::ValueText(float value) { return Numora::Invariant::ToString(value); }

void LogLog::Error(std::string_view message)
{
    Platform::Console::Error(fmt::format(".{0} {1}", CurrentMillisecond(), message));
}

void LogLog::Debug(std::string_view message, std::string_view callerPath, std::string_view memberName)
{
    // Tested before the arguments below are evaluated, so a disabled line draws no colour and
    // formats nothing.
    if (!g_enableDebug)
        return;
    Platform::Console::Info(fmt::format(".{0} <color={1}>[{2}:{3}] {4}</color>", CurrentMillisecond(),
                                        FileColor(callerPath), ShownPath(callerPath), memberName, message));
}

void LogLog::Debug(std::string_view message, std::source_location where)
{
    // Tested here as well, to spare MemberName's parsing when debugging is off.
    if (!g_enableDebug)
        return;
    Debug(message, where.file_name(), MemberName(where.function_name()));
}

void LogLog::SetEnv(std::string_view env)
{
    // Any other word leaves the flag as it is, so a later call cannot switch debugging off.
    if (env == "dev")
        g_enableDebug = true;
}

bool LogLog::DebugEnabled() { return g_enableDebug; }

} // namespace Render
