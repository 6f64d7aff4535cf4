/*
 * Compares JSON values for the table lookups and turns them into text, numbers and flags.
 * MatchesConditions applies SameValue to the condition members, and SameValue calls itself for
 * nested arrays and objects. IdOf reads integers and strings directly and other kinds through
 * ValueText, as FlagOf does. A failed parse comes back as no value, which IdOf turns into 0.
 */
#include "Render/Database/JsonValue.h"

#include "Render/Structs/Game/Types.h"
#include "Render/Utils/Number.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <charconv>
#include <limits>

namespace Render::Database {

namespace {

bool IsInteger(const Json& value) { return value.is_number_integer(); }

bool SameInteger(const Json& a, const Json& b)
{
    const bool aUnsigned = a.is_number_unsigned();
    const bool bUnsigned = b.is_number_unsigned();
    if (aUnsigned == bUnsigned)
        return aUnsigned ? a.get<std::uint64_t>() == b.get<std::uint64_t>()
                         : a.get<std::int64_t>() == b.get<std::int64_t>();
    const Json& signedOne = aUnsigned ? b : a;
    const Json& unsignedOne = aUnsigned ? a : b;
    const std::int64_t s = signedOne.get<std::int64_t>();
    // The sign is checked before the cast, since -1 cast to 64 unsigned bits is
    // 18446744073709551615 and would equal that unsigned value.
    return s >= 0 && static_cast<std::uint64_t>(s) == unsignedOne.get<std::uint64_t>();
}

std::string_view Trim(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

bool SameValue(const Json& a, const Json& b)
{
    // Comes before the type comparison, because the library gives signed and unsigned integers
    // different types: a 1 set from an int and a 1 read from a file would otherwise differ.
    if (IsInteger(a) || IsInteger(b))
        return IsInteger(a) && IsInteger(b) && SameInteger(a, b);
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Json::value_t::array: {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!SameValue(a[i], b[i]))
                return false;
        return true;
    }
    case Json::value_t::object: {
        // Keys are unique, so with equal sizes it is enough to find each key of a in b: b then has
        // no further key.
        if (a.size() != b.size())
            return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !SameValue(*it, *other))
                return false;
        }
        return true;
    }
    default:
        return a == b; // same kind: strings, reals, booleans, null, binary
    }
}

bool MatchesConditions(const Json& row, const Json& conditions)
{
    if (!row.is_object() || !conditions.is_object() || conditions.empty())
        return false;
    // Row members that no condition names are ignored: {"id": 1, "name": "a"} matches {"id": 1}.
    for (auto it = conditions.begin(); it != conditions.end(); ++it) {
        auto field = row.find(it.key());
        if (field == row.end() || !SameValue(*field, *it))
            return false;
    }
    return true;
}

std::string ValueText(const Json& value)
{
    if (value.is_array() || value.is_object() || value.is_binary())
        return value.dump(2);
    return Utils::ScalarText(value);
}

std::optional<int> ParseInteger(std::string_view text)
{
    int result = 0;
    if (!Structs::Game::TryParseInteger(text, result))
        return std::nullopt;
    return result;
}

std::optional<double> ParseReal(std::string_view text)
{
    text = Trim(text);
    // std::from_chars takes a leading minus but no plus.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing characters: "1.5x" parses as 1.5 but stops at the x. The
    // finite check is needed because from_chars accepts "inf" and "nan".
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

int IdOf(const Json& value)
{
    // Integers are the common case: read them without going through text.
    if (value.is_number_integer()) {
        // Compared in 64 bits before narrowing: 3000000000 lies above 2147483647 and gives 0
        // rather than a wrapped id.
        if (value.is_number_unsigned())
            return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                       ? static_cast<int>(value.get<std::uint64_t>())
                       : 0;
        const std::int64_t v = value.get<std::int64_t>();
        return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max() ? static_cast<int>(v) : 0;
    }
    if (value.is_string())
        return ParseInteger(value.get_ref<const std::string&>()).value_or(0);
    return ParseInteger(ValueText(value)).value_or(0);
}

bool FlagOf(const Json& value) { return Structs::Game::ReadFlag(ValueText(value)); }

} // namespace Render::Database
