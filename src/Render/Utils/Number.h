#pragma once
// Readers of numbers out of the texts of the game description. Each takes the first number written
// anywhere in the text ("w=12.5px" reads as 12.5) and never fails: a text without a number reads
// as 0. Digits are ASCII digits; the decimal separator is a point, never a comma.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

namespace Render::Utils {

struct Number {
    // The first "-?\d+" as a 32-bit integer; 0 when there is none or it does not fit.
    [[nodiscard]] static int32_t FromString(std::string_view text);
    // The first "-?\d+" as a 64-bit integer clamped to the 32-bit range; 0 when there is none or
    // it does not fit in 64 bits.
    [[nodiscard]] static int32_t FromLimitString(std::string_view text);
    // FromString of the member's value as text (a text as it is, a number in the invariant form,
    // a boolean "True"/"False", null as ""); 0 when the key is absent or the token no object.
    // An object or array member throws std::invalid_argument.
    [[nodiscard]] static int32_t Parse(const nlohmann::ordered_json& object, std::string_view key);
};

struct Long {
    // The first "-?\d+" as a 64-bit integer; 0 when there is none or it does not fit.
    [[nodiscard]] static int64_t FromString(std::string_view text);
};

struct Float {
    // The first "-?\d+([.]\d+)?" as a 32-bit float, 0 when there is none. A number beyond the
    // float range reads as +/-3.4028235E+38, one too small for it as 0.
    [[nodiscard]] static float FromString(std::string_view text);
    // FromString of the member's value as text, as Number::Parse reads it.
    [[nodiscard]] static float Parse(const nlohmann::ordered_json& object, std::string_view key);
};

// The text form of a JSON value that the number readers read: a text as it is, numbers in the
// invariant form, booleans "True"/"False", null as "". Objects and arrays throw
// std::invalid_argument.
[[nodiscard]] std::string ScalarText(const nlohmann::ordered_json& value);

} // namespace Render::Utils
