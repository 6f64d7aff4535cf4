/*
 * Converts formula values between their kinds and reads and writes the text forms of numbers and
 * dates. ToNumber, ToText, ToBoolean and ToDate switch on the kind; text goes on to ParseNumber or
 * ParseDate, whose nullopt becomes an Error quoting the text. Numbers are first reduced to plain
 * ASCII and then handed to ParseDecimal. Dates pass through a day count relative to 1 January
 * 1970, which OleEpoch shifts to the automation count kept in Date.
 */
#include "Numora/Value.h"

#include "Numora/Invariant.h"
#include "Numora/Unicode.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Numora {

// A derived class overrides just the hooks it supports; the empty results tell the caller that the
// others are not offered.
std::optional<Value> Object::GetValue() const { return std::nullopt; }
const std::vector<Value>* Object::GetItems() const { return nullptr; }
std::optional<Value> Object::GetMember(std::u16string_view) const { return std::nullopt; }
std::optional<Value> Object::GetIndexed(const std::vector<Value>&) const { return std::nullopt; }

Value Value::FromUtf8(std::string_view text) { return Value(Unicode::FromUtf8(text)); }

namespace {

// ASCII blanks only, narrower than Unicode::IsWhiteSpace: a no-break space beside a number or date
// makes parsing fail.
bool IsBlank(char16_t c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// Keeps error messages short by showing at most 60 UTF-16 units. If the cut splits a surrogate
// pair, ToUtf8 turns the half into U+FFFD.
std::string Quoted(std::u16string_view text)
{
    constexpr size_t Shown = 60;
    std::string shown = Unicode::ToUtf8(text.substr(0, Shown));
    if (text.size() > Shown)
        shown += "...";
    return "\"" + shown + "\"";
}

const char* KindName(Value::Kind kind)
{
    switch (kind) {
    case Value::Kind::None: return "nothing";
    case Value::Kind::Number:
    case Value::Kind::Integer: return "a number";
    case Value::Kind::Boolean: return "a boolean";
    case Value::Kind::Text: return "a text";
    case Value::Kind::Date: return "a date";
    case Value::Kind::Object: return "an object";
    }
    return "a value";
}

// Days from 1 March of year 0 style civil calendar arithmetic (proleptic Gregorian).
long long DaysFromCivil(long long year, unsigned month, unsigned day)
{
    // January and February count as the end of the previous year, so the leap day is the last day
    // of the shifted year. For 1 January 1970 the year becomes 1969, era 4, year of era 369 and
    // day of year 306; the sum 584388 + 135080 - 719468 is 0.
    year -= month <= 2;
    // Division truncates toward zero, so negative years are lowered first to round down; yearOfEra
    // then stays within 0 to 399.
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    // Months are numbered from March as 0, and the formula gives the days before each: 0, 31, 61
    // and so on. Adding -3 to an unsigned month wraps, but the sum comes out right.
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

// The inverse of DaysFromCivil; the two must keep the same shift of 719468 and the same
// March-based year.
void CivilFromDays(long long days, long long& year, unsigned& month, unsigned& day)
{
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    // The corrections take out leap days before dividing by 365. On the last day of an era,
    // 146096, they give 146096 - 100 + 4 - 1 = 145999 and so year 399, where a plain division
    // would give 400.
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    // Indexes 10 and 11 are January and February, which belong to the next calendar year; the line
    // below adds it.
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = static_cast<long long>(yearOfEra) + era * 400 + (month <= 2);
}

// Equals -25569. Subtracting it from a 1970-based day count gives automation days, adding it goes
// back.
const long long OleEpoch = DaysFromCivil(1899, 12, 30);

// Century years are leap years only when divisible by 400: 29 February is accepted in 2000 and
// refused in 1900.
bool DaysInMonthOk(long long year, unsigned month, unsigned day)
{
    static constexpr unsigned Lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1)
        return false;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= Lengths[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Reads 1 to maxDigits decimal digits at i.
bool ReadField(std::u16string_view text, size_t& i, size_t maxDigits, int& out)
{
    // A digit beyond maxDigits is left unread, so the caller's next check refuses it. The small
    // limits passed in also keep the product from overflowing.
    size_t start = i;
    out = 0;
    while (i < text.size() && i - start < maxDigits && text[i] >= '0' && text[i] <= '9')
        out = out * 10 + (text[i++] - '0');
    return i > start;
}

// Leaves i in place on a mismatch, which lets ParseDate use it to test for the optional seconds.
bool Expect(std::u16string_view text, size_t& i, char16_t c)
{
    if (i < text.size() && text[i] == c) {
        ++i;
        return true;
    }
    return false;
}

} // namespace

// Converting a NaN or an out-of-range double to int is undefined in C++, so those cases are
// answered before the cast.
int SaturateToInt(double number)
{
    if (std::isnan(number))
        return 0;
    if (number >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (number <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return static_cast<int>(number);
}

// Strips blanks, parentheses and sign, copies the rest into plain ASCII without separators and
// lets ParseDecimal compute the value. With allowParentheses, "(1,234.5)" is copied as "1234.5"
// and returned as -1234.5.
std::optional<double> ParseNumber(std::u16string_view text, bool allowParentheses)
{
    size_t i = 0, end = text.size();
    while (i < end && IsBlank(text[i]))
        ++i;
    while (end > i && IsBlank(text[end - 1]))
        --end;
    bool negative = false;
    // A lone "(" cannot match both tests, so there are at least two characters and i does not pass
    // end when both move.
    if (allowParentheses && i < end && text[i] == '(' && text[end - 1] == ')') {
        negative = true;
        ++i;
        --end;
    }
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        // Toggles rather than sets, so a minus inside parentheses cancels them: "(-5)" is 5.
        if (text[i] == '-')
            negative = !negative;
        ++i;
    }
    std::u16string_view body = text.substr(i, end - i);
    if (Unicode::EqualsIgnoreCase(body, u"Infinity"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (Unicode::EqualsIgnoreCase(body, u"NaN"))
        return std::numeric_limits<double>::quiet_NaN();

    std::string ascii;
    ascii.reserve(body.size());
    // Counts digits on both sides of the point, so "5." and ".5" pass while "." and an empty text
    // are refused.
    size_t digits = 0;
    size_t j = 0;
    for (; j < body.size(); ++j) {
        char16_t c = body[j];
        if (c >= '0' && c <= '9') {
            ascii.push_back(static_cast<char>(c));
            ++digits;
        } else if (c == ',' && digits > 0) {
            continue; // thousands separators are not checked for grouping
        } else {
            break;
        }
    }
    if (j < body.size() && body[j] == '.') {
        ascii.push_back('.');
        for (++j; j < body.size() && body[j] >= '0' && body[j] <= '9'; ++j) {
            ascii.push_back(static_cast<char>(body[j]));
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (j < body.size() && (body[j] == 'e' || body[j] == 'E')) {
        ascii.push_back('e');
        ++j;
        if (j < body.size() && (body[j] == '+' || body[j] == '-'))
            ascii.push_back(static_cast<char>(body[j++]));
        size_t exponentDigits = 0;
        for (; j < body.size() && body[j] >= '0' && body[j] <= '9'; ++j, ++exponentDigits)
            ascii.push_back(static_cast<char>(body[j]));
        if (exponentDigits == 0)
            return std::nullopt;
    }
    // Anything left over, such as a unit, a second point or a comma after the decimal point,
    // refuses the whole text.
    if (j != body.size())
        return std::nullopt;
    std::optional<double> value = ParseDecimal(ascii);
    // The sign is applied last because ParseDecimal does not accept one.
    if (value && negative)
        *value = -*value;
    return value;
}

std::optional<double> ParseDecimal(std::string_view ascii)
{
    if (ascii.empty() || !(ascii[0] == '.' || (ascii[0] >= '0' && ascii[0] <= '9')))
        return std::nullopt; // from_chars would also take a sign, "inf" and "nan"
    double value = 0;
    auto [ptr, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // The whole text must be consumed. This is tested before the range, so "1e999x" is refused
    // instead of becoming infinity.
    if (ptr != ascii.data() + ascii.size())
        return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone on overflow and underflow; tell them apart by the exponent.
        size_t e = ascii.find_first_of("eE");
        bool tiny = e != std::string_view::npos && e + 1 < ascii.size() && ascii[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return value;
}

// The width of the first field picks the format: four digits mean year-month-day, fewer mean
// month/day/year. "1/1/1900 12:00" is day 2 plus half a day, 2.5.
std::optional<Date> ParseDate(std::u16string_view text)
{
    size_t i = 0, end = text.size();
    while (i < end && IsBlank(text[i]))
        ++i;
    while (end > i && IsBlank(text[end - 1]))
        --end;
    text = text.substr(0, end);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int first = 0;
    size_t start = i;
    if (!ReadField(text, i, 4, first))
        return std::nullopt;
    if (i - start == 4) {
        year = first;
        if (!Expect(text, i, '-') || !ReadField(text, i, 2, month) || !Expect(text, i, '-') ||
            !ReadField(text, i, 2, day))
            return std::nullopt;
    } else {
        month = first;
        // The year is taken as written, so "1/2/99" is in the year 99.
        if (!Expect(text, i, '/') || !ReadField(text, i, 2, day) || !Expect(text, i, '/') ||
            !ReadField(text, i, 4, year))
            return std::nullopt;
    }
    if (i < text.size()) {
        if (text[i] != 'T' && !IsBlank(text[i]))
            return std::nullopt;
        // The first increment steps over the "T" or blank itself, the others over further blanks.
        // Trailing blanks were cut earlier, so a time must follow.
        while (++i < text.size() && IsBlank(text[i])) {
        }
        if (!ReadField(text, i, 2, hour) || !Expect(text, i, ':') || !ReadField(text, i, 2, minute))
            return std::nullopt;
        // Seconds may be missing, but a colon without digits after it is an error.
        if (Expect(text, i, ':') && !ReadField(text, i, 2, second))
            return std::nullopt;
        if (i != text.size() || hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
    }
    if (!DaysInMonthOk(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) || year < 1)
        return std::nullopt;
    double days = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                                      OleEpoch);
    return Date{days + (hour * 3600 + minute * 60 + second) / 86400.0};
}

std::u16string FormatDate(Date date)
{
    // Keeps NaN, infinities and huge counts away from the integer conversions below; such dates
    // are written as their plain number.
    if (!std::isfinite(date.Days) || std::fabs(date.Days) > 3e6)
        return Unicode::FromAscii(Invariant::ToString(date.Days));
    // Rounding down makes the time count forward from the day below, as ParseDate does: -0.25 is
    // 18:00 on 29 December 1899.
    double whole = std::floor(date.Days);
    long long seconds = std::llround((date.Days - whole) * 86400.0);
    // Rounding may reach a full 86400 seconds, which must carry into the day: 1.999999 prints as
    // 01/01/1900 00:00:00, not as hour 24.
    long long days = static_cast<long long>(whole) + seconds / 86400;
    seconds %= 86400;
    long long year = 0;
    unsigned month = 0, day = 0;
    CivilFromDays(days + OleEpoch, year, month, day);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02u/%02u/%04lld %02lld:%02lld:%02lld", month, day, year, seconds / 3600,
                  seconds / 60 % 60, seconds % 60);
    return Unicode::FromAscii(buffer);
}

double ToNumber(const Value& value)
{
    switch (value.GetKind()) {
    case Value::Kind::None: return 0;
    case Value::Kind::Number: return value.AsNumber();
    case Value::Kind::Integer: return value.AsInteger();
    case Value::Kind::Boolean: return value.AsBoolean() ? 1 : 0;
    case Value::Kind::Date: return value.AsDate().Days;
    case Value::Kind::Text:
        // Parentheses are not allowed here, and an empty text throws although none converts to 0.
        if (auto number = ParseNumber(value.AsText()))
            return *number;
        throw Error("Can't convert the text " + Quoted(value.AsText()) + " to a number.");
    case Value::Kind::Object: break;
    }
    throw Error(std::string("Can't convert ") + KindName(value.GetKind()) + " to a number.");
}

// Does not throw for an unsuitable kind: an object gives a fixed marker and is not asked for its
// GetValue.
std::u16string ToText(const Value& value)
{
    switch (value.GetKind()) {
    case Value::Kind::None: return {};
    case Value::Kind::Number: return Unicode::FromAscii(Invariant::ToString(value.AsNumber()));
    case Value::Kind::Integer: return Unicode::FromAscii(Invariant::ToString(value.AsInteger()));
    case Value::Kind::Boolean: return value.AsBoolean() ? u"True" : u"False";
    case Value::Kind::Text: return value.AsText();
    case Value::Kind::Date: return FormatDate(value.AsDate());
    case Value::Kind::Object: return u"[object]";
    }
    return {};
}

// Text must read as a number, so "1" is true while the text "True" throws. NaN counts as true
// because it differs from 0.
bool ToBoolean(const Value& value)
{
    switch (value.GetKind()) {
    case Value::Kind::None: return false;
    case Value::Kind::Boolean: return value.AsBoolean();
    default: return ToNumber(value) != 0;
    }
}

// Numbers are taken as day counts without a range check; FormatDate copes with extreme ones.
Date ToDate(const Value& value)
{
    switch (value.GetKind()) {
    case Value::Kind::Number: return Date{value.AsNumber()};
    case Value::Kind::Integer: return Date{static_cast<double>(value.AsInteger())};
    case Value::Kind::Date: return value.AsDate();
    case Value::Kind::Text:
        if (auto date = ParseDate(value.AsText()))
            return *date;
        throw Error("Can't convert the text " + Quoted(value.AsText()) + " to a date.");
    default: break;
    }
    throw Error(std::string("Can't convert ") + KindName(value.GetKind()) + " to a date.");
}

// Numbers and booleans come straight from Invariant as narrow text; the other kinds go through
// ToText and are then encoded.
std::string ToString(const Value& value)
{
    switch (value.GetKind()) {
    case Value::Kind::Number: return Invariant::ToString(value.AsNumber());
    case Value::Kind::Integer: return Invariant::ToString(value.AsInteger());
    case Value::Kind::Boolean: return Invariant::ToString(value.AsBoolean());
    default: return Unicode::ToUtf8(ToText(value));
    }
}

} // namespace Numora
