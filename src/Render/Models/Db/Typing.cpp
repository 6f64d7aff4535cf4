#include "Render/Models/Db/DbState.h"

#include "Render/Utils/Number.h"

#include "Numora/Invariant.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <limits>

namespace Render::Models {

using Structs::Game::DbSchemaProperty;

namespace {

constexpr float FloatLimit = 9999999.0f;

// A decimal number: sign x digits x 10^exponent.
struct Decimal {
    bool negative = false;
    std::uint64_t digits = 0;
    int exponent = 0;
};

// Reads the invariant form of a 32-bit real ("1.005", "-2E-05", "1E+15"); false for NaN and
// infinities.
bool ParseDecimal(std::string_view text, Decimal& decimal)
{
    size_t at = 0;
    if (at < text.size() && text[at] == '-') {
        decimal.negative = true;
        ++at;
    }
    bool any = false;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, any = true)
        decimal.digits = decimal.digits * 10 + static_cast<unsigned>(text[at] - '0');
    if (at < text.size() && text[at] == '.') {
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, any = true) {
            decimal.digits = decimal.digits * 10 + static_cast<unsigned>(text[at] - '0');
            --decimal.exponent;
        }
    }
    if (!any)
        return false;
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
        int power = 0;
        ++at;
        if (at < text.size() && text[at] == '+')
            ++at;
        auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), power);
        if (error != std::errc())
            return false;
        at = static_cast<size_t>(end - text.data());
        decimal.exponent += power;
    }
    return at == text.size();
}

// The double nearest to the decimal sign x digits x 10^exponent.
double ToDouble(bool negative, std::uint64_t digits, int exponent)
{
    if (digits == 0)
        return 0.0;
    const std::string text = fmt::format("{}{}e{}", negative ? "-" : "", digits, exponent);
    return std::strtod(text.c_str(), nullptr);
}

// A whole text read as a 32-bit real.
std::optional<float> ParseReal(std::string_view text)
{
    const auto value = Database::ParseReal(text);
    if (!value || std::fabs(*value) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(*value);
}

// UTF-16 code units of the UTF-8 sequence that starts with this byte (a stray byte counts as one).
size_t SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2)
        return 2;
    return 1;
}

// The first `units` UTF-16 code units of a UTF-8 text, never cutting a character (a character
// outside the basic plane is two units and is left out whole when only one would fit). Nothing when
// the text is not longer than that.
std::optional<std::string> CutToUnits(const std::string& text, size_t units)
{
    size_t at = 0;
    size_t counted = 0;
    while (at < text.size()) {
        size_t length = SequenceLength(static_cast<unsigned char>(text[at]));
        for (size_t next = 1; next < length; ++next) {
            if (at + next >= text.size() || (static_cast<unsigned char>(text[at + next]) & 0xC0) != 0x80) {
                length = 1; // a broken sequence: its lead byte stands alone
                break;
            }
        }
        const size_t width = length == 4 ? 2 : 1;
        if (counted + width > units)
            return text.substr(0, at);
        counted += width;
        at += length;
    }
    return std::nullopt;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A whole text (blanks around it allowed) that is a number in exponent form, as the general number
// format writes large and small numbers ("1E+16", "-2.5e-3"); none for any other text. A number
// beyond the range of a double reads as an infinity of its sign, one too small for it as 0.
std::optional<double> ExponentNumber(std::string_view text)
{
    constexpr std::string_view Blanks = " \t\n\r\f\v";
    const size_t first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(Blanks) - first + 1);
    size_t at = 0;
    if (text[at] == '+' || text[at] == '-')
        ++at;
    size_t digits = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at)
        ++digits;
    if (at < text.size() && text[at] == '.')
        for (++at; at < text.size() && IsDigit(text[at]); ++at)
            ++digits;
    if (digits == 0 || at >= text.size() || (text[at] != 'e' && text[at] != 'E'))
        return std::nullopt;
    ++at;
    const bool smallNumber = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    if (at == text.size() || !std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), IsDigit))
        return std::nullopt;
    const bool negative = text.front() == '-';
    // from_chars takes no leading "+".
    const std::string_view number = text.substr(text.front() == '+' ? 1 : 0);
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc::result_out_of_range)
        value = smallNumber ? 0.0 : std::numeric_limits<double>::infinity();
    else if (error != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    return negative ? -std::fabs(value) : value;
}

// The integer the value holds, limited to the 32-bit range: a number in exponent form is read
// whole (its whole part, toward zero), any other text gives its first integer.
int IntegerOf(const Json& value)
{
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const std::uint64_t number = value.get<std::uint64_t>();
            if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return 0; // its text does not read as a 64-bit number
            return static_cast<int>(std::min<std::uint64_t>(number, std::numeric_limits<int>::max()));
        }
        return static_cast<int>(std::clamp<std::int64_t>(value.get<std::int64_t>(), std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()));
    }
    const std::string text = Database::ValueText(value);
    if (const std::optional<double> number = ExponentNumber(text))
        return static_cast<int>(std::clamp(std::trunc(*number), static_cast<double>(std::numeric_limits<int>::min()),
                                           static_cast<double>(std::numeric_limits<int>::max())));
    return Utils::Number::FromLimitString(text);
}

// The real the value holds: a number in exponent form read whole, any other text its first decimal
// number; limited to [minimum, maximum].
float RealOf(const Json& value, float minimum, float maximum)
{
    const std::string text = Database::ValueText(value);
    if (const std::optional<double> number = ExponentNumber(text))
        return static_cast<float>(std::clamp(*number, static_cast<double>(minimum), static_cast<double>(maximum)));
    return std::clamp(Utils::Float::FromString(text), minimum, maximum);
}

} // namespace

namespace DbState {

FieldRule MakeRule(const DbSchemaProperty& property)
{
    FieldRule rule;
    rule.property = &property;
    if (!property.type || Structs::Game::IsBlank(*property.type))
        return rule;
    const std::string& type = *property.type;
    if (type == "integer") {
        rule.kind = FieldRule::Kind::Integer;
        auto bound = [](const std::optional<std::string>& text, int otherwise) {
            return text ? Database::ParseInteger(*text).value_or(otherwise) : otherwise;
        };
        rule.integerMinimum = bound(property.minimumStr(), std::numeric_limits<int>::min());
        rule.integerMaximum = bound(property.maximumStr(), std::numeric_limits<int>::max());
        if (rule.integerMinimum == std::numeric_limits<int>::max())
            rule.integerMinimum = std::numeric_limits<int>::max() - 1;
        if (rule.integerMaximum == std::numeric_limits<int>::min())
            rule.integerMaximum = std::numeric_limits<int>::min() + 1;
        if (rule.integerMaximum < rule.integerMinimum)
            rule.crossedBounds = fmt::format("{0} cannot be greater than {1}.", rule.integerMinimum, rule.integerMaximum);
    } else if (type == "float") {
        rule.kind = FieldRule::Kind::Float;
        auto bound = [](const std::optional<std::string>& text, float otherwise) {
            return text ? ParseReal(*text).value_or(otherwise) : otherwise;
        };
        rule.floatMinimum = std::clamp(bound(property.minimumStr(), -FloatLimit), -FloatLimit, FloatLimit - 1);
        rule.floatMaximum = std::clamp(bound(property.maximumStr(), FloatLimit), -FloatLimit + 1, FloatLimit);
        if (rule.floatMaximum < rule.floatMinimum)
            rule.crossedBounds = fmt::format("{0} cannot be greater than {1}.", Numora::Invariant::ToString(rule.floatMinimum),
                                             Numora::Invariant::ToString(rule.floatMaximum));
        const auto precision = property.precisionStr();
        rule.precision = std::clamp(precision ? Utils::Number::FromString(*precision) : 0, 0, 2);
        const auto mode = property.roundingModeStr();
        rule.roundingMode = mode ? *mode : "round";
    } else if (type == "string") {
        rule.kind = FieldRule::Kind::String;
        if (const auto limit = property.maxLengthStr())
            if (const int maxLength = Utils::Number::FromString(*limit); maxLength >= 0)
                rule.maxLength = maxLength;
    } else {
        rule.kind = FieldRule::Kind::AsGiven;
    }
    return rule;
}

Json ApplyRule(const FieldRule& rule, Json value)
{
    if (!rule.crossedBounds.empty())
        throw DbSchemaError(rule.crossedBounds);
    switch (rule.kind) {
    case FieldRule::Kind::Integer:
        return std::clamp(IntegerOf(value), rule.integerMinimum, rule.integerMaximum);
    case FieldRule::Kind::Float: {
        return Db::ApplyRounding(RealOf(value, rule.floatMinimum, rule.floatMaximum), rule.precision, rule.roundingMode);
    }
    case FieldRule::Kind::String:
        if (rule.maxLength) {
            const std::string text = Database::ValueText(value);
            if (auto cut = CutToUnits(text, static_cast<size_t>(*rule.maxLength)))
                return *cut;
        }
        return value;
    case FieldRule::Kind::AsGiven:
    case FieldRule::Kind::None:
        break;
    }
    return value;
}

} // namespace DbState

double Db::ApplyRounding(double value, int precision, std::string_view mode)
{
    Decimal decimal;
    if (!ParseDecimal(Numora::Invariant::ToString(static_cast<float>(value)), decimal))
        return value;
    precision = std::clamp(precision, 0, 15);
    const int shift = decimal.exponent + precision; // digits x 10^shift is value x scale
    if (shift >= 0)
        return ToDouble(decimal.negative, decimal.digits, decimal.exponent); // nothing to round
    std::uint64_t whole = 0;
    std::uint64_t remainder = decimal.digits;
    bool halfOrMore = false;
    if (-shift <= 19) {
        std::uint64_t divisor = 1;
        for (int i = 0; i < -shift; ++i)
            divisor *= 10;
        whole = decimal.digits / divisor;
        remainder = decimal.digits % divisor;
        halfOrMore = remainder >= divisor - remainder;
    }
    std::string lower(mode);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const bool fraction = remainder != 0;
    bool up; // away from zero
    if (lower == "ceil")
        up = fraction && !decimal.negative;
    else if (lower == "floor")
        up = fraction && decimal.negative;
    else if (lower == "rounddown")
        up = false;
    else if (lower == "roundup")
        up = fraction;
    else
        up = halfOrMore;
    return ToDouble(decimal.negative, whole + (up ? 1 : 0), -precision);
}


} // namespace Render::Models
