#pragma once
// The value rules every table of the game database shares: rows are JSON objects, a lookup by
// condition compares values by kind and value, a lookup by id reads a value "as text" and parses it.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace Render::Database {

using Json = nlohmann::ordered_json;

// Equality by kind and value: the integer 1 is not the text "1" and not the real 1.0. Signed and
// unsigned integers are one kind (the reader makes non-negative numbers unsigned). Arrays and objects
// compare member by member with the same rule (objects by key, in any order).
[[nodiscard]] bool SameValue(const Json& a, const Json& b);

// True when the row holds every member of the conditions with the same value; an empty condition
// object (or one that is no object) matches nothing.
[[nodiscard]] bool MatchesConditions(const Json& row, const Json& conditions);

// A value as text: a text as it stands, numbers in the invariant general form, booleans "True" and
// "False", null as "", arrays and objects as their JSON text.
[[nodiscard]] std::string ValueText(const Json& value);

// A whole text read as a 32-bit integer: blanks around it and a leading sign allowed, nothing else.
[[nodiscard]] std::optional<int> ParseInteger(std::string_view text);

// A whole text read as a real: blanks around it and a leading "+" allowed; nothing for NaN and
// infinities.
[[nodiscard]] std::optional<double> ParseReal(std::string_view text);

// A value read as an integer id: its text parsed with ParseInteger; 0 when that fails.
[[nodiscard]] int IdOf(const Json& value);

// The flag rule of the description: the value's text, trimmed, is "true" in any letter case.
[[nodiscard]] bool FlagOf(const Json& value);

} // namespace Render::Database
