/*
 * Parses colour texts and prints them as hex. ToRGBAObj does the reading for ToHex and ToRGBAHex,
 * which clamp its channels before printing, and it answers text it cannot read with black. FromHex
 * works on its own with a stricter pattern and returns no value instead.
 */
#include "Render/Utils/Color.h"

#include "Platform/Regex/Regex.h"
#include "Render/LogLog.h"
#include "Render/Utils/Number.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace Render::Utils {

namespace {

using Platform::Regex;
using Platform::RegexOptions;

// Length in characters, not bytes, so that "#ééé" is no 7-character hex text.
size_t CharacterCount(std::string_view text)
{
    size_t count = 0;
    // UTF-8 continuation bytes have 10 as their top bits and are not counted, so "#ééé" has 7
    // bytes but 4 characters.
    for (char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// A channel as two hex digits take it: colour texts may hold numbers up to 999.
int Channel(int value) { return std::clamp(value, 0, 255); }

} // namespace

Structs::ColorRgba Color::ToRGBAObj(std::string_view text)
{
    static const Regex shortHex(R"(^#?([a-f\d])([a-f\d])([a-f\d])$)", RegexOptions::IgnoreCase);
    static const Regex longHex(R"(^#?([a-f\d]{2})([a-f\d]{2})([a-f\d]{2})$)", RegexOptions::IgnoreCase);
    // Group 1 is the function name, so the channels are groups 2 to 4, each including its trailing
    // comma and space. The pattern has no anchors and also matches inside a longer text.
    static const Regex function(R"((rgb|hsl)a?\((\d{1,3},?\s?)(\d{1,3},?\s?)(\d{1,3},?\s?)(?<alpha>1|0?\.\d+)?\))",
                                RegexOptions::IgnoreCase);

    if (text.starts_with('#')) {
        std::string hex(text);
        // Doubles each digit: "#fa0" becomes "#ffaa00" and goes on to the long form.
        if (CharacterCount(hex) == 4)
            hex = shortHex.Replace(hex, "#$1$1$2$2$3$3");
        if (CharacterCount(hex) == 7) {
            // Seven characters that are not all hex, as "#12345g", give opaque black; other
            // lengths give transparent black.
            auto match = longHex.Match(hex);
            if (!match)
                return {0, 0, 0, 1};
            return {std::stoi(match[1], nullptr, 16), std::stoi(match[2], nullptr, 16), std::stoi(match[3], nullptr, 16), 1};
        }
        LogLog::Debug("hex string format invalid: " + std::string(text));
        return {0, 0, 0, 0};
    }
    auto match = function.Match(text);
    if (!match) {
        LogLog::Debug("input string format invalid: " + std::string(text));
        return {0, 0, 0, 0};
    }
    const auto& alpha = match.Group("alpha");
    // The pattern lets the opacity drop its leading zero (".5"); the number reader needs it.
    float opacity = 1.0f;
    if (alpha.matched)
        opacity = Float::FromString(alpha.text.starts_with('.') ? "0" + alpha.text : alpha.text);
    return {Number::FromString(match[2]), Number::FromString(match[3]), Number::FromString(match[4]), opacity};
}

std::string Color::ToHex(std::string_view text)
{
    auto color = ToRGBAObj(text);
    return fmt::format("#{:02X}{:02X}{:02X}", Channel(color.r), Channel(color.g), Channel(color.b));
}

std::string Color::ToRGBAHex(std::string_view text)
{
    auto color = ToRGBAObj(text);
    // Rounding up keeps a faint opacity from becoming 0; 0.5 gives 127.5, then 128, printed as 80.
    int alpha = Channel(static_cast<int>(std::ceil(static_cast<double>(color.a * 255.0f))));
    return fmt::format("#{:02X}{:02X}{:02X}{:02X}", Channel(color.r), Channel(color.g), Channel(color.b), alpha);
}

std::optional<Platform::Color> Color::FromHex(std::string_view hex)
{
    // The "#" is required, and the three-digit form is not accepted.
    static const Regex pattern(R"(^#([a-f\d]{2})([a-f\d]{2})([a-f\d]{2})([a-f\d]{2})?$)", RegexOptions::IgnoreCase);
    auto match = pattern.Match(hex);
    if (!match)
        return std::nullopt;
    // Maps 00 to FF onto 0 to 1: "80" is 128 / 255, about 0.502.
    const auto channel = [&](size_t group) { return static_cast<float>(std::stoi(match[group], nullptr, 16)) / 255.0f; };
    return Platform::Color {channel(1), channel(2), channel(3), match.Group(4).matched ? channel(4) : 1.0f};
}

} // namespace Render::Utils
