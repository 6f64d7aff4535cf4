/*
 * Reads number texts independently of the locale and narrows doubles to 32-bit integers. The
 * templates of the header pass texts through TextToDouble, which relies on ParseInvariantDouble,
 * and give the resulting double to one of the two ConvertTo functions. Those settle NaN and
 * out-of-range values before the cast, because casting such a double to an integer is undefined
 * behaviour.
 */
#include "Render/Utils/Int32.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace Render::Utils {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

// Copies the accepted characters into a plain text without sign or commas and lets std::from_chars
// convert that. For example "-1,234.5e1" leaves "1234.5e1", which gives 12345, and the sign is put
// back at the end.
std::optional<double> ParseInvariantDouble(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    bool negative = false;
    std::string_view body = text;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        // The sign is taken off here because std::from_chars accepts no leading "+".
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    // Compared with the whole text, not the body, so a signed "-NaN" is no number.
    if (EqualsIgnoringCase(text, "NaN"))
        return std::numeric_limits<double>::quiet_NaN();
    if (EqualsIgnoringCase(body, "Infinity") || body == "\xE2\x88\x9E")
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();

    // digits with "," separators after the first digit, an optional "." fraction, an optional
    // exponent; at least one digit before the exponent.
    std::string plain;
    size_t i = 0;
    size_t digits = 0;
    // Commas are dropped wherever they stand after the first digit, without a check of group
    // sizes: "1,23" reads as 123.
    while (i < body.size() && (IsDigit(body[i]) || (body[i] == ',' && digits > 0))) {
        if (body[i] != ',') {
            plain += body[i];
            ++digits;
        }
        ++i;
    }
    if (i < body.size() && body[i] == '.') {
        plain += '.';
        ++i;
        while (i < body.size() && IsDigit(body[i])) {
            plain += body[i++];
            ++digits;
        }
    }
    // The count covers both sides of the point, so ".5" and "5." pass while "." and the empty text
    // do not.
    if (digits == 0)
        return std::nullopt;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-'))
            plain += body[i++];
        size_t exponentDigits = 0;
        while (i < body.size() && IsDigit(body[i])) {
            plain += body[i++];
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return std::nullopt;
    }
    // Characters left over, as in "12px", make the whole text no number.
    if (i != body.size())
        return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // Too large becomes infinity, too small zero: the exponent's sign tells which.
        size_t e = plain.find('e');
        bool small = e != std::string::npos && plain.compare(e, 2, "e-") == 0;
        value = small ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (error != std::errc()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

double Int32::TextToDouble(std::string_view text, BlankText blank)
{
    // Stays true for the empty text too. With BlankText::IsError a blank text goes on to the
    // parser, which finds no digit, and so ends in the FormatError.
    bool isBlank = true;
    for (char c : text)
        isBlank = isBlank && IsBlank(c);
    if (isBlank && blank == BlankText::IsZero)
        return 0;
    auto value = ParseInvariantDouble(text);
    if (!value)
        throw FormatError("Input string was not in a correct format: \"" + std::string(text) + "\"");
    return *value;
}

int32_t Int32::ConvertToIntWithLimits(double value)
{
    if (std::isnan(value))
        return 0;
    // Both limits are exact as doubles; 2147483647.5 is above the upper one and gives 2147483647.
    if (value > 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value < -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int32_t Int32::ConvertToIntWithRepeatLimits(double value)
{
    if (std::isnan(value))
        return 0;
    if (value > 2147483647.0)
        return -1;
    // Only exactly -1 gets past this test, so -1.5 gives 0; a fraction such as 0.5 passes and is
    // truncated to 0.
    if (value <= 0 && value != -1)
        return 0;
    return static_cast<int32_t>(value);
}

} // namespace Render::Utils
