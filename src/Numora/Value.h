#pragma once
// The values a formula yields and the conversions every function applies to them.
//
// A value is none, a number (double), a whole number (32-bit), a boolean, a text (UTF-16), a date or
// an object supplied by the caller. The conversions follow one table (to number, text, boolean and
// date); a conversion that cannot be made throws Numora::Error naming what was read.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Numora {

// Every failure of parsing or evaluation; what() is the message shown to the author.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A point in time as an automation date: days since 30 December 1899, the fraction the time of day.
struct Date {
    double Days = 0;
    friend bool operator==(const Date&, const Date&) = default;
};

class Value;

// An object handed to the engine by its owner: an external object named in formulas, a collection
// that functions read as a range, or the data context and the members reached from it. Every hook
// has a default that says "not offered".
class Object {
public:
    virtual ~Object() = default;
    // The value the object stands for, when it stands for one.
    [[nodiscard]] virtual std::optional<Value> GetValue() const;
    // The items of a collection (a range), or nullptr when the object is none.
    [[nodiscard]] virtual const std::vector<Value>* GetItems() const;
    // The member of that name (names compared ignoring case), or nullopt when there is none.
    [[nodiscard]] virtual std::optional<Value> GetMember(std::u16string_view name) const;
    // The indexer called with evaluated arguments, or nullopt when the object has none.
    [[nodiscard]] virtual std::optional<Value> GetIndexed(const std::vector<Value>& arguments) const;
};

class Value {
public:
    enum class Kind { None, Number, Integer, Boolean, Text, Date, Object };

    Value() = default;
    Value(double number) : m_data(number) {}
    Value(int integer) : m_data(integer) {}
    Value(bool boolean) : m_data(boolean) {}
    Value(std::u16string text) : m_data(std::move(text)) {}
    Value(const char16_t* text) : m_data(std::u16string(text)) {}
    // A narrow literal would silently become a boolean; UTF-8 goes through FromUtf8.
    Value(const char*) = delete;
    Value(Date date) : m_data(date) {}
    Value(std::shared_ptr<const Object> object) : m_data(std::move(object)) {}
    // UTF-8 text.
    static Value FromUtf8(std::string_view text);

    [[nodiscard]] Kind GetKind() const { return static_cast<Kind>(m_data.index()); }
    [[nodiscard]] bool IsNone() const { return GetKind() == Kind::None; }
    // A number or a whole number.
    [[nodiscard]] bool IsNumeric() const { return GetKind() == Kind::Number || GetKind() == Kind::Integer; }

    // Direct access; valid only for the matching kind.
    [[nodiscard]] double AsNumber() const { return std::get<double>(m_data); }
    [[nodiscard]] int AsInteger() const { return std::get<int>(m_data); }
    [[nodiscard]] bool AsBoolean() const { return std::get<bool>(m_data); }
    [[nodiscard]] const std::u16string& AsText() const { return std::get<std::u16string>(m_data); }
    [[nodiscard]] Date AsDate() const { return std::get<Date>(m_data); }
    [[nodiscard]] const std::shared_ptr<const Object>& AsObject() const
    {
        return std::get<std::shared_ptr<const Object>>(m_data);
    }

    friend bool operator==(const Value&, const Value&) = default;

private:
    std::variant<std::monostate, double, int, bool, std::u16string, Date, std::shared_ptr<const Object>> m_data;
};

// none 0; a number itself; a boolean 1 or 0; a date its day count; a text parsed as a number
// (blanks around it, a sign, decimal point, exponent and "," thousands separators).
[[nodiscard]] double ToNumber(const Value& value);
// none ""; numbers in the general form with 15 significant digits; booleans "True" and "False".
[[nodiscard]] std::u16string ToText(const Value& value);
// none false; numbers, dates and texts through the number conversion, true when not 0.
[[nodiscard]] bool ToBoolean(const Value& value);
// none and booleans are errors; numbers are automation dates; texts are parsed as dates.
[[nodiscard]] Date ToDate(const Value& value);
// The text of a value in UTF-8, as a template shows it.
[[nodiscard]] std::string ToString(const Value& value);

// A double as a 32-bit integer, truncated toward zero and saturated at the type's bounds; NaN is 0.
[[nodiscard]] int SaturateToInt(double number);

// A text as a number in the invariant culture, or nullopt. Parentheses for a negative number are
// allowed only with allowParentheses.
[[nodiscard]] std::optional<double> ParseNumber(std::u16string_view text, bool allowParentheses = false);

// Plain ASCII decimal digits with an optional point and exponent ("12.5e-3", no sign, no blanks),
// or nullopt; values beyond the double range become infinity or 0.
[[nodiscard]] std::optional<double> ParseDecimal(std::string_view ascii);

// Dates in the invariant culture: "MM/dd/yyyy HH:mm:ss" (also "M/d/yyyy", with or without the time,
// and "yyyy-MM-dd" with an optional "T" or blank before the time).
[[nodiscard]] std::optional<Date> ParseDate(std::u16string_view text);
[[nodiscard]] std::u16string FormatDate(Date date);

} // namespace Numora
