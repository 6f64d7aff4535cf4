/*
 * Turns a double into text by first reducing it to decimal digits and the position of the point,
 * so that rounding and grouping work on characters instead of binary fractions. Format sends a
 * letter with at most two digits to Standard and other format texts to Custom. Custom splits the
 * text into sections, picks one by the value's sign, has Analyse measure it, then walks it a
 * second time to write the result. Both passes go through Walk, so they agree on what is literal.
 * Sections are views into the caller's format text, and no state is kept between calls.
 */
#include "Numora/Functions/NumberFormat.h"

#include "Numora/Invariant.h"
#include "Numora/Unicode.h"
#include "Numora/Value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace Numora::NumberFormat {

namespace {

// A non-negative number as decimal digits: value = 0.d1d2d3... x 10^Point.
struct Digits {
    std::string Text; // no leading zeros; empty for zero
    int Point = 0;
};

// For example, 1234.5 becomes the text 12345 with Point 4, and 0.05 becomes 5 with Point -1.
Digits DecimalDigits(double magnitude)
{
    Digits digits;
    // Returns early so that Point stays 0; the exponent of a printed zero would make it 1.
    if (magnitude == 0)
        return digits;
    char buffer[40];
    // This prints one digit, the point, 14 digits, then e and the exponent, so the fraction digits
    // start at index 2 and the exponent at index 17. Fifteen digits also hide the binary residue:
    // 0.07 is reduced to the single digit 7.
    std::snprintf(buffer, sizeof buffer, "%.14e", magnitude);
    digits.Text.push_back(buffer[0]);
    digits.Text.append(buffer + 2, 14);
    digits.Point = std::atoi(buffer + 17) + 1;
    while (!digits.Text.empty() && digits.Text.back() == '0')
        digits.Text.pop_back();
    return digits;
}

// Keeps the digits down to 10^-decimals, rounding half away from zero.
void RoundAt(Digits& digits, int decimals)
{
    // The number of leading digits that stay. With 1234.5 and no decimals it is 4, so the digit at
    // index 4, the 5, decides and the result is 1235.
    int keep = digits.Point + decimals;
    if (keep >= static_cast<int>(digits.Text.size()))
        return;
    // The first digit lies more than one place below the last kept one, so the number can't round
    // up: 0.004 to one decimal is 0. When keep is exactly 0 it still can: 0.07 to one decimal
    // becomes 0.1.
    if (keep < 0) {
        digits = Digits{};
        return;
    }
    bool up = digits.Text[static_cast<size_t>(keep)] >= '5';
    digits.Text.resize(static_cast<size_t>(keep));
    if (up) {
        // Carries through trailing nines. If all kept digits were nines, or none were kept, a new
        // leading 1 moves the point: 9.99 to one decimal turns 99 into 100 with Point 2, which is
        // 10.
        int i = keep - 1;
        while (i >= 0 && digits.Text[static_cast<size_t>(i)] == '9')
            digits.Text[static_cast<size_t>(i--)] = '0';
        if (i < 0) {
            digits.Text.insert(digits.Text.begin(), '1');
            ++digits.Point;
        } else {
            ++digits.Text[static_cast<size_t>(i)];
        }
    }
    // Restores the form DecimalDigits delivers: no trailing zeros, and Point 0 for zero.
    while (!digits.Text.empty() && digits.Text.back() == '0')
        digits.Text.pop_back();
    if (digits.Text.empty())
        digits.Point = 0;
}

// Pads with zeros up to the point, so 12 with Point 4 gives 1200. A number below 1 gives an empty
// text, and callers decide whether to show a 0.
std::string IntegerPart(const Digits& digits)
{
    std::string text;
    for (int i = 0; i < digits.Point; ++i)
        text.push_back(i < static_cast<int>(digits.Text.size()) ? digits.Text[static_cast<size_t>(i)] : '0');
    return text;
}

// Returns exactly `decimals` characters. Negative positions are the zeros between the point and
// the first digit: 5 with Point -1 and two decimals gives 05.
std::string FractionPart(const Digits& digits, int decimals)
{
    std::string text;
    for (int i = digits.Point; i < digits.Point + decimals; ++i)
        text.push_back(i >= 0 && i < static_cast<int>(digits.Text.size()) ? digits.Text[static_cast<size_t>(i)] : '0');
    return text;
}

// A comma follows a digit when a multiple of three digits remains to its right, so 1234567 becomes
// 1,234,567. Expects digits only, without a sign.
std::string Grouped(const std::string& integer)
{
    std::string out;
    for (size_t i = 0; i < integer.size(); ++i) {
        out.push_back(integer[i]);
        size_t left = integer.size() - 1 - i;
        if (left > 0 && left % 3 == 0)
            out.push_back(',');
    }
    return out;
}

std::string Fixed(double magnitude, int decimals, bool grouping)
{
    Digits digits = DecimalDigits(magnitude);
    RoundAt(digits, decimals);
    std::string integer = IntegerPart(digits);
    if (integer.empty())
        integer = "0";
    std::string out = grouping ? Grouped(integer) : integer;
    if (decimals > 0)
        out += "." + FractionPart(digits, decimals);
    return out;
}

// A negative exponent gets its minus in either case; alwaysSign only adds the plus. Exponent 3
// with the sign and three digits gives +003.
std::string Exponent(int exponent, bool alwaysSign, int minimumDigits)
{
    std::string digits = std::to_string(std::abs(exponent));
    while (static_cast<int>(digits.size()) < minimumDigits)
        digits.insert(digits.begin(), '0');
    return (exponent < 0 ? "-" : alwaysSign ? "+" : "") + digits;
}

std::string Scientific(double magnitude, int decimals, char letter)
{
    Digits digits = DecimalDigits(magnitude);
    int exponent = digits.Text.empty() ? 0 : digits.Point - 1;
    // Placing the point after the first digit makes RoundAt count decimals of the mantissa. The
    // real magnitude has to be saved in exponent before this.
    digits.Point = 1;
    RoundAt(digits, decimals);
    // For example, 9.996 with two decimals rounds to 10.00 and is written as 1.00 with the
    // exponent raised by one.
    if (digits.Point == 2) { // rounding carried into a new digit
        ++exponent;
        digits.Point = 1;
    }
    std::string out = IntegerPart(digits);
    if (out.empty())
        out = "0";
    if (decimals > 0)
        out += "." + FractionPart(digits, decimals);
    return out + letter + Exponent(exponent, true, 3);
}

std::string General(double value, int precision, char letter)
{
    std::string text = Invariant::ToString(value);
    // Without a precision, or with precision 0, the invariant text stands. The cap of 40 keeps the
    // printed number within the buffer.
    if (precision > 0) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*G", std::min(precision, 40), value);
        text = buffer;
    }
    if (letter == 'g')
        std::replace(text.begin(), text.end(), 'E', 'e');
    return text;
}

std::string RoundTrip(double value)
{
    if (!std::isfinite(value) || value == 0)
        return Invariant::ToString(value);
    char buffer[64];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*G", precision, value);
        if (std::strtod(buffer, nullptr) == value)
            break;
    }
    return buffer;
}

[[noreturn]] void BadFormat(std::u16string_view format)
{
    throw Error("The format " + Unicode::ToUtf8(format) + " can't be applied to this number.");
}

// The limit lies just below 2^63, so the casts to long long in the D and X formats can't overflow.
bool IsWhole(double value) { return std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.2e18; }

// Formats the magnitude and adds the sign at the end, because only the rounded text shows whether
// a sign is still wanted. A precision of -1 means none was given and selects the letter's default.
std::u16string Standard(double value, char16_t letter, int precision, std::u16string_view format)
{
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);
    const char16_t upper = letter >= 'a' ? static_cast<char16_t>(letter - 32) : letter;
    std::string out;
    switch (upper) {
    case 'C': {
        // Negative amounts are put in parentheses instead of getting a minus, unless they round to
        // zero. This text needs FromUtf8 because its prefix is not ASCII.
        std::string body = "\xC2\xA4" + Fixed(magnitude, precision < 0 ? 2 : precision, true);
        return Unicode::FromUtf8(negative && body.find_first_of("123456789") != std::string::npos ? "(" + body + ")"
                                                                                                  : body);
    }
    case 'D': {
        if (!IsWhole(value))
            BadFormat(format);
        // Here the precision is the minimum number of digits: -42 with D5 gives -00042.
        out = std::to_string(static_cast<long long>(magnitude));
        while (static_cast<int>(out.size()) < precision)
            out.insert(out.begin(), '0');
        break;
    }
    // The letter is passed on as typed, so e2 writes a small e: 1234.5 gives 1.23e+003.
    case 'E': out = Scientific(magnitude, precision < 0 ? 6 : precision, static_cast<char>(letter)); break;
    case 'F': out = Fixed(magnitude, precision < 0 ? 2 : precision, false); break;
    case 'N': out = Fixed(magnitude, precision < 0 ? 2 : precision, true); break;
    case 'P': out = Fixed(magnitude * 100, precision < 0 ? 2 : precision, true) + " %"; break;
    // G and R return directly because their text already carries the sign.
    case 'G': return Unicode::FromAscii(General(value, precision, static_cast<char>(letter)));
    case 'R': return Unicode::FromAscii(RoundTrip(value));
    case 'X': {
        if (!IsWhole(value))
            BadFormat(format);
        char buffer[32];
        // The cast to unsigned gives negative numbers their 64-bit two's complement, so -1 prints
        // as sixteen F digits. That is why this case returns before the minus is added.
        std::snprintf(buffer, sizeof buffer, letter == 'X' ? "%llX" : "%llx",
                      static_cast<unsigned long long>(static_cast<long long>(value)));
        out = buffer;
        while (static_cast<int>(out.size()) < precision)
            out.insert(out.begin(), '0');
        return Unicode::FromAscii(out);
    }
    default: BadFormat(format);
    }
    // Avoids a negative zero: -0.001 with F2 is written 0.00.
    bool zero = out.find_first_of("123456789") == std::string::npos;
    return Unicode::FromAscii((negative && !zero ? "-" : "") + out);
}

// One section of a custom format, read once.
struct Section {
    // Points into the format text, which must outlive the section.
    std::u16string_view Text;
    int IntegerPlaceholders = 0;
    // Counts the integer placeholders from the first 0 onward, since a # after a 0 still has to
    // show a digit: #0# needs two.
    int MinimumInteger = 0;
    int MaximumDecimals = 0;
    // The position of the last 0 after the point: 0.#0# shows at least two decimals.
    int MinimumDecimals = 0;
    bool Grouping = false;
    int Scaling = 0;   // thousands removed by "," before the point or the end
    int Multiplier = 0; // powers of ten from % and per mille
    bool HasExponent = false;
    bool HasPoint = false;
};

// Walks a section's characters, telling literal runs apart from format characters.
template <typename Visit>
void Walk(std::u16string_view text, Visit visit)
{
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            visit(i, text.substr(i + 1, 1), true);
            ++i;
        } else if (c == '\'' || c == '"') {
            size_t end = text.find(c, i + 1);
            if (end == std::u16string_view::npos)
                end = text.size();
            visit(i, text.substr(i + 1, end - i - 1), true);
            i = end;
        } else {
            visit(i, text.substr(i, 1), false);
        }
    }
}

// Skips escapes and quoted runs by the same rules as Walk, so a semicolon inside them doesn't
// split. The result has at least one section, possibly empty.
std::vector<std::u16string_view> SplitSections(std::u16string_view format)
{
    std::vector<std::u16string_view> sections;
    size_t start = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        char16_t c = format[i];
        if (c == '\\') {
            ++i;
        } else if (c == '\'' || c == '"') {
            size_t end = format.find(c, i + 1);
            i = end == std::u16string_view::npos ? format.size() : end;
        } else if (c == ';') {
            sections.push_back(format.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(format.substr(start));
    return sections;
}

Section Analyse(std::u16string_view text)
{
    Section section;
    section.Text = text;
    bool afterPoint = false, sawZero = false;
    // The meaning of a comma depends on what follows, so commas are held back: a later integer
    // placeholder makes them grouping, the point or the end makes them scaling. In #,##0,, the
    // first one groups and the last two divide by a million, so 12345678 gives 12.
    int pendingCommas = 0;
    int decimalPlaceholders = 0;
    Walk(text, [&](size_t at, std::u16string_view piece, bool literal) {
        // Once the exponent is found, its zeros must not be counted as placeholders.
        if (literal || section.HasExponent)
            return;
        char16_t c = piece[0];
        if (c == '0' || c == '#') {
            if (pendingCommas > 0 && !afterPoint)
                section.Grouping = true;
            pendingCommas = 0;
            if (afterPoint) {
                ++decimalPlaceholders;
                if (c == '0')
                    section.MinimumDecimals = decimalPlaceholders;
            } else {
                ++section.IntegerPlaceholders;
                if (c == '0')
                    sawZero = true;
                if (sawZero)
                    ++section.MinimumInteger;
            }
        } else if (c == '.' && !afterPoint) {
            afterPoint = true;
            section.HasPoint = true;
            section.Scaling += pendingCommas;
            pendingCommas = 0;
        } else if (c == ',' && !afterPoint) {
            if (section.IntegerPlaceholders > 0)
                ++pendingCommas;
        } else if (c == '%') {
            section.Multiplier += 2;
        } else if (c == u'\u2030') {
            section.Multiplier += 3;
        } else if ((c == 'E' || c == 'e') && at + 1 < text.size()) {
            // An E counts as an exponent only if a 0 follows, directly or after a sign; otherwise
            // it is ordinary text.
            size_t next = at + 1;
            if (text[next] == '+' || text[next] == '-')
                ++next;
            if (next < text.size() && text[next] == '0')
                section.HasExponent = true;
        }
    });
    if (!afterPoint)
        section.Scaling += pendingCommas;
    section.MaximumDecimals = decimalPlaceholders;
    return section;
}

std::u16string Custom(double value, std::u16string_view format)
{
    std::vector<std::u16string_view> sections = SplitSections(format);
    // An empty or absent section falls back to the first one. The choice uses the value before
    // rounding, so a tiny negative number still takes the negative section.
    size_t chosen = 0;
    if (value < 0 && sections.size() >= 2 && !sections[1].empty())
        chosen = 1;
    else if (value == 0 && sections.size() >= 3 && !sections[2].empty())
        chosen = 2;
    const Section section = Analyse(sections[chosen]);
    // Each percent sign adds two powers of ten and each scaling comma removes three: 0.5 with 0%
    // gives 50.
    double magnitude = std::fabs(value) * std::pow(10.0, section.Multiplier - 3 * section.Scaling);
    if (!std::isfinite(magnitude))
        return Unicode::FromAscii(Invariant::ToString(value));

    std::string integer, fraction, exponentText;
    if (section.HasExponent) {
        Digits digits = DecimalDigits(magnitude);
        const int integerDigits = std::max(section.IntegerPlaceholders, 1);
        // The mantissa fills all integer placeholders: 12345 with 00.0E+0 has two, so the exponent
        // is 5 - 2 = 3 and the result is 12.3E+3.
        int exponent = digits.Text.empty() ? 0 : digits.Point - integerDigits;
        digits.Point = digits.Text.empty() ? 0 : integerDigits;
        RoundAt(digits, section.MaximumDecimals);
        // Rounding added a digit: 99.96 with 00.0E+0 becomes 100.0, which is rewritten as 10.0E+1.
        if (digits.Point > integerDigits) {
            exponent += digits.Point - integerDigits;
            digits.Point = integerDigits;
        }
        integer = IntegerPart(digits);
        fraction = FractionPart(digits, section.MaximumDecimals);
        exponentText = std::to_string(exponent);
    } else {
        Digits digits = DecimalDigits(magnitude);
        RoundAt(digits, section.MaximumDecimals);
        integer = IntegerPart(digits);
        fraction = FractionPart(digits, section.MaximumDecimals);
    }
    // Only zeros under a trailing # are dropped: 1.5 with 0.0## keeps one decimal.
    while (static_cast<int>(fraction.size()) > section.MinimumDecimals && !fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    // A zero becomes an empty text here, so # writes nothing for it, while the padding below
    // restores the digits that 0 placeholders demand.
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
    while (static_cast<int>(integer.size()) < section.MinimumInteger)
        integer.insert(integer.begin(), '0');
    const bool isZero = integer.find_first_not_of('0') == std::string::npos &&
                        fraction.find_first_not_of('0') == std::string::npos;

    std::u16string out;
    // A section chosen for negatives brings its own marks, so -5 with 0;(0) gives (5). The minus
    // otherwise comes before any literal text in the section.
    if (value < 0 && chosen == 0 && !isZero)
        out.push_back(u'-');
    int integerSeen = 0, fractionSeen = 0;
    bool afterPoint = false, exponentDone = false;
    size_t skipUntil = 0;
    auto emitInteger = [&](int count) { // the digits that fall on this placeholder
        int len = static_cast<int>(integer.size());
        // Digits are aligned to the rightmost placeholder, and the first placeholder also takes
        // all surplus digits on the left. For 12345 with #,##0 the first # writes 12 and its
        // comma, and the other three write 3, 4 and 5. A placeholder left of the number writes
        // nothing.
        int from = len - (section.IntegerPlaceholders - integerSeen);
        int to = from + count;
        if (integerSeen == 0)
            from = 0;
        for (int i = std::max(from, 0); i < to && i < len; ++i) {
            out.push_back(static_cast<char16_t>(integer[static_cast<size_t>(i)]));
            int left = len - 1 - i;
            if (section.Grouping && left > 0 && left % 3 == 0)
                out.push_back(u',');
        }
    };
    Walk(section.Text, [&](size_t at, std::u16string_view piece, bool literal) {
        if (literal) {
            out.append(piece);
            return;
        }
        if (at < skipUntil)
            return; // part of the exponent already written
        char16_t c = piece[0];
        if ((c == '0' || c == '#') && !exponentDone) {
            if (afterPoint) {
                if (fractionSeen < static_cast<int>(fraction.size()))
                    out.push_back(static_cast<char16_t>(fraction[static_cast<size_t>(fractionSeen)]));
                ++fractionSeen;
            } else {
                emitInteger(1);
                ++integerSeen;
            }
        } else if (c == '.' && !afterPoint && !exponentDone) {
            afterPoint = true;
            // The point is left out when no decimals remain, so 5 with 0.## gives 5.
            if (!fraction.empty())
                out.push_back(u'.');
        } else if (c == ',' && !exponentDone) {
            // grouping and scaling only
        } else if ((c == 'E' || c == 'e') && section.HasExponent && !exponentDone) {
            size_t next = at + 1;
            bool alwaysSign = false;
            if (next < section.Text.size() && (section.Text[next] == '+' || section.Text[next] == '-'))
                alwaysSign = section.Text[next++] == '+';
            // The zeros set the minimum exponent length: E+00 with exponent 3 writes E+03.
            int zeros = 0;
            while (next < section.Text.size() && section.Text[next] == '0') {
                ++zeros;
                ++next;
            }
            out.push_back(c);
            out.append(Unicode::FromAscii(Exponent(std::atoi(exponentText.c_str()), alwaysSign, zeros)));
            exponentDone = true;
            // Walk will still visit the sign and zeros just consumed, so their positions are
            // marked to be passed over.
            skipUntil = next;
        } else {
            // Other characters are copied as they are, including the percent sign, whose scaling
            // is already in the digits.
            out.push_back(c);
        }
    });
    return out;
}

} // namespace

std::u16string Format(double value, std::u16string_view format)
{
    if (format.empty())
        return Unicode::FromAscii(Invariant::ToString(value));
    if (!std::isfinite(value))
        return Unicode::FromAscii(Invariant::ToString(value));
    char16_t first = format[0];
    bool letter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
    // F2 is a standard format, but F123 is too long and becomes a custom one. A single letter that
    // Standard doesn't know is an error and isn't tried as custom text.
    if (letter && format.size() <= 3 &&
        std::all_of(format.begin() + 1, format.end(), [](char16_t c) { return c >= '0' && c <= '9'; })) {
        int precision = format.size() > 1 ? std::atoi(Unicode::ToUtf8(format.substr(1)).c_str()) : -1;
        return Standard(value, first, precision, format);
    }
    return Custom(value, format);
}

} // namespace Numora::NumberFormat
