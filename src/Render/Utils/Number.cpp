/*
 * Extracts the first number from a text and converts it to an integer or a float. FirstNumber
 * marks where the number lies, and std::from_chars reads just that span, so text around it does no
 * harm. The Parse functions fetch an object member, turn it into text with ScalarText and use the
 * same path. A text without a number gives 0.
 */
#include "Render/Utils/Number.h"

#include "Numora/Invariant.h"

#include <charconv>
#include <limits>
#include <stdexcept>

namespace Render::Utils {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct Span {
    size_t begin = 0;
    size_t end = 0;
    bool found = false;
};

// The leftmost match of "-?\d+", and with `fraction` of "-?\d+([.]\d+)?".
Span FirstNumber(std::string_view text, bool fraction)
{
    Span span;
    for (size_t i = 0; i < text.size(); ++i) {
        // A minus counts only directly before a digit: "--5" gives "-5", and "- 5" gives "5".
        bool negative = text[i] == '-' && i + 1 < text.size() && IsDigit(text[i + 1]);
        if (!negative && !IsDigit(text[i]))
            continue;
        span.found = true;
        span.begin = i;
        size_t end = negative ? i + 1 : i;
        while (end < text.size() && IsDigit(text[end]))
            ++end;
        // The point needs a digit after it, so "3." ends before the point and "1.2.3" gives "1.2".
        if (fraction && end + 1 < text.size() && text[end] == '.' && IsDigit(text[end + 1])) {
            ++end;
            while (end < text.size() && IsDigit(text[end]))
                ++end;
        }
        span.end = end;
        break;
    }
    return span;
}

// A number too large for Integer gives 0 and clears `fits`; as int32_t, "3000000000" reads as 0.
template <class Integer>
Integer ReadInteger(std::string_view text, bool& fits)
{
    Span span = FirstNumber(text, false);
    fits = false;
    if (!span.found)
        return 0;
    Integer value = 0;
    auto [end, error] = std::from_chars(text.data() + span.begin, text.data() + span.end, value);
    (void)end;
    fits = error == std::errc();
    return fits ? value : 0;
}

// Returns null both for a value that is no object and for an absent key; the Parse functions turn
// either into 0.
const nlohmann::ordered_json* Member(const nlohmann::ordered_json& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

} // namespace

std::string ScalarText(const nlohmann::ordered_json& value)
{
    switch (value.type()) {
    case nlohmann::ordered_json::value_t::string:
        return value.get_ref<const std::string&>();
    case nlohmann::ordered_json::value_t::boolean:
        return Numora::Invariant::ToString(value.get<bool>());
    case nlohmann::ordered_json::value_t::number_integer:
        return Numora::Invariant::ToString(value.get<long long>());
    // Kept apart from the signed case because unsigned values can exceed the long long range.
    case nlohmann::ordered_json::value_t::number_unsigned:
        return std::to_string(value.get<unsigned long long>());
    case nlohmann::ordered_json::value_t::number_float:
        return Numora::Invariant::ToString(value.get<double>());
    case nlohmann::ordered_json::value_t::null:
    case nlohmann::ordered_json::value_t::discarded:
        // The empty text holds no digits, so a null member parses as 0.
        return "";
    default:
        throw std::invalid_argument("a JSON " + std::string(value.type_name()) + " cannot be read as text");
    }
}

int32_t Number::FromString(std::string_view text)
{
    bool fits = false;
    return ReadInteger<int32_t>(text, fits);
}

int32_t Number::FromLimitString(std::string_view text)
{
    bool fits = false;
    // Read in 64 bits first, so that a value beyond 32 bits is still known and can be clamped:
    // "3000000000" gives 2147483647, where FromString gives 0.
    int64_t value = ReadInteger<int64_t>(text, fits);
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// An array or object under the key makes ScalarText throw std::invalid_argument rather than give
// 0.
int32_t Number::Parse(const nlohmann::ordered_json& object, std::string_view key)
{
    const auto* member = Member(object, key);
    return member ? FromString(ScalarText(*member)) : 0;
}

int64_t Long::FromString(std::string_view text)
{
    bool fits = false;
    return ReadInteger<int64_t>(text, fits);
}

// An exponent is not part of the match, so "1e5" reads as 1.
float Float::FromString(std::string_view text)
{
    Span span = FirstNumber(text, true);
    if (!span.found)
        return 0;
    const char* begin = text.data() + span.begin;
    const char* end = text.data() + span.end;
    float value = 0;
    auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::fixed);
    (void)stop;
    // std::from_chars leaves `value` untouched in this case, so the result is worked out from the
    // digits.
    if (error == std::errc::result_out_of_range) {
        bool negative = *begin == '-';
        // Without an exponent, a number is too small only when its whole part is zero.
        bool tiny = true;
        // Skips the sign and looks at the whole part only: a 1 followed by 39 zeros is too large,
        // while "0." with 50 zeros and a 1 is tiny.
        for (const char* p = begin + (negative ? 1 : 0); p < end && *p != '.'; ++p)
            tiny = tiny && *p == '0';
        if (tiny)
            return negative ? -0.0f : 0.0f;
        // The largest finite float stands in for a number that is too large, so the result is not
        // infinite.
        return negative ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
    }
    return error == std::errc() ? value : 0;
}

float Float::Parse(const nlohmann::ordered_json& object, std::string_view key)
{
    const auto* member = Member(object, key);
    return member ? FromString(ScalarText(*member)) : 0;
}

} // namespace Render::Utils
