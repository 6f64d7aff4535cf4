/*
 * Reads the description's texts as flags and integers; both readers trim with one ASCII
 * white-space test first, so padding never changes a result and the locale plays no part.
 */
#include "Render/Structs/Game/Types.h"

#include <algorithm>
#include <charconv>

namespace Render::Structs::Game {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    // Still a view into the caller's characters, so it must not outlive them.
    return text;
}

std::string ToLowerAscii(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
    return lower;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    // Sizes go first: std::equal would read past the end of a shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool IsBlank(std::string_view text) { return std::all_of(text.begin(), text.end(), IsSpace); }

bool IsNotBlank(const Text& text) { return text && !IsBlank(*text); }

bool TryParseInteger(std::string_view text, int& result)
{
    text = Trim(text);
    // std::from_chars takes a minus but no plus, so " +7 " becomes "7" here.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12px" stops after 12 and fails the end check; on failure result keeps its old value.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return false;
    result = value;
    return true;
}

bool ReadFlag(const Text& text, bool whenMissing)
{
    if (!text)
        return whenMissing;
    // A present but blank text gives false even when whenMissing is true.
    return EqualsIgnoringCase(Trim(*text), "true");
}

} // namespace Render::Structs::Game
