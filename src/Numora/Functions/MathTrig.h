#pragma once
// The math and trigonometry functions (ABS to WEIGHTED), their random source and the decimal
// rounding that ROUND shares with the rounding functions a caller may add.
#include "Numora/Value.h"

#include <random>

namespace Numora {

class Numora;

class MathTrig {
public:
    static void Register(Numora& engine);

    enum class Rounding { HalfToEven, Ceiling, Floor };
    // Rounds the number's 15-significant-digit decimal form (the form it prints in) to `digits`
    // decimal places (negative: tens, hundreds, ...), so ROUNDUP(0.07, 2) stays 0.07 although the
    // double is a little above it. Ceiling goes toward positive infinity, Floor toward negative.
    [[nodiscard]] static double Round(double value, int digits, Rounding rounding);
    // The remainder with the dividend's sign; b = 0 gives NaN.
    [[nodiscard]] static double Mod(double a, double b);
    // A number from 0 up to but excluding 1.
    [[nodiscard]] static double RandomFraction(std::mt19937_64& random);
    // A whole number from low up to but excluding high (low itself when they are equal); low above
    // high is an error. For an inclusive upper bound b pass b + 1 as a long long.
    [[nodiscard]] static int RandomBetween(std::mt19937_64& random, int low, long long high);

    // SUMIF's test of one item against its criteria (see the function's description).
    [[nodiscard]] static bool ValueSatisfiesCriteria(const Value& value, const Value& criteria, Numora& engine);
};

} // namespace Numora
