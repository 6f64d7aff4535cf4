/*
 * Turns the optional text fields of an element record into typed settings. From passes numbers and
 * flags through three strict parsers, which ignore surrounding blanks and accept a text only as a
 * whole, so "12px" is no number. Fields guarded by Blank keep the config's own default when empty;
 * the unguarded ones fall to a fixed value such as zero or empty text. Nothing is logged or thrown
 * for malformed text: it ends as 0, false or, for the time scale, 1.
 */
#include "Render/Components/ZoElementConfig.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

namespace Render::Components {

namespace {

using Structs::Game::Text;

// The result is a view into the caller's characters and must not outlive them.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

bool Blank(const Text& text) { return !text || Trim(*text).empty(); }

float DecimalOrZero(const Text& text) { return text ? ZoElementConfig::ParseDecimal(*text).value_or(0.0f) : 0.0f; }

// The text must be present, so callers test Blank first. "250" gives 0.25, while "1.5" is not
// whole and gives 0.
float MillisecondsToSeconds(const Text& text)
{
    return static_cast<float>(ZoElementConfig::ParseWhole(*text).value_or(0)) / 1000.0f;
}

} // namespace

std::optional<int> ZoElementConfig::ParseWhole(std::string_view text)
{
    text = Trim(text);
    // std::from_chars takes a minus sign but refuses a plus, so the plus is removed by hand.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test refuses trailing characters, and the error test also covers numbers too large
    // for an int.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<float> ZoElementConfig::ParseDecimal(std::string_view text)
{
    text = Trim(text);
    // The sign is left out of the digit checks only; the conversion below still reads the full
    // text.
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    const size_t point = digits.find('.');
    const std::string_view whole = digits.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
    const auto allDigits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (whole.empty() && fraction.empty())
        return std::nullopt;
    // ".5" passes, but "5." and "1e3" do not.
    if (!allDigits(whole) || !allDigits(fraction) || (point != std::string_view::npos && fraction.empty()))
        return std::nullopt;
    // std::strtof needs a terminating null, which a view does not guarantee, hence the temporary
    // string.
    return std::strtof(std::string(text).c_str(), nullptr);
}

std::optional<bool> ZoElementConfig::ParseFlag(std::string_view text)
{
    text = Trim(text);
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "true")
        return true;
    if (lower == "false")
        return false;
    return std::nullopt;
}

ZoElementConfig ZoElementConfig::From(const Structs::Game::Element& record)
{
    ZoElementConfig config;
    if (!Blank(record._cid))
        config.id = *record._cid;
    if (!Blank(record.handoffKey))
        config.handoffKey = *record.handoffKey;
    config.handoffConfig = record.handoffConfig.actions;
    config.x = DecimalOrZero(record.x);
    config.y = DecimalOrZero(record.y);
    config.textureSource = record.texture.value_or("");
    config.text = record.text.value_or("");
    config.url = record.url.value_or("");
    // No Blank test here: an autoplay that is present but empty sets false instead of keeping the
    // default.
    if (record.autoplay)
        config.autoplay = ParseFlag(*record.autoplay).value_or(false);
    if (!Blank(record.delay))
        config.delay = MillisecondsToSeconds(record.delay);
    if (!Blank(record.repeat))
        config.repeat = ParseWhole(*record.repeat).value_or(0);
    if (!Blank(record.repeatDelay))
        config.repeatDelay = MillisecondsToSeconds(record.repeatDelay);
    if (!Blank(record.volume))
        config.volume = DecimalOrZero(record.volume);
    if (record.anims)
        config.anims = *record.anims;
    if (record.skins)
        config.skins = *record.skins;
    if (record.timeScale)
        config.timeScale = ParseDecimal(*record.timeScale).value_or(1.0f);
    if (!Blank(record.mixDuration))
        config.mixDuration = MillisecondsToSeconds(record.mixDuration);
    const Structs::Game::ElementStyle& style = record.style;
    if (!Blank(style.alpha))
        config.alpha = DecimalOrZero(style.alpha);
    if (!Blank(style.angle))
        config.angle = DecimalOrZero(style.angle);
    config.width = DecimalOrZero(style.width);
    config.height = DecimalOrZero(style.height);
    if (!Blank(style.visible))
        config.visible = ParseFlag(*style.visible).value_or(false);
    config.backgroundColor = style.backgroundColor;
    if (!Blank(style.flipX))
        config.flipX = ParseFlag(*style.flipX).value_or(false);
    if (!Blank(style.flipY))
        config.flipY = ParseFlag(*style.flipY).value_or(false);
    // The text style takes precedence, and a blank entry there counts as absent, so the general
    // style still applies.
    config.fontSize = !Blank(record.textStyle.fontSize) ? record.textStyle.fontSize : style.fontSize;
    config.color = !Blank(record.textStyle.color) ? record.textStyle.color : style.color;
    if (!Blank(record.textStyle.textAlign))
        config.align = *record.textStyle.textAlign;
    else if (!Blank(style.textAlign))
        config.align = *style.textAlign;
    return config;
}

} // namespace Render::Components
