#pragma once
// Numbers and booleans as text in the invariant culture's general form, the one form every part of
// the player writes: doubles with at most 15 significant digits ("0.333333333333333", "1E+15",
// "1E-05", "10"), 32-bit reals with at most 7 ("0.6"), booleans "True" and "False".
#include <string>

namespace Numora::Invariant {

[[nodiscard]] std::string ToString(double value);
[[nodiscard]] std::string ToString(float value);
[[nodiscard]] std::string ToString(bool value);
// Integers are written in full.
[[nodiscard]] std::string ToString(long long value);
[[nodiscard]] inline std::string ToString(int value) { return ToString(static_cast<long long>(value)); }

} // namespace Numora::Invariant
