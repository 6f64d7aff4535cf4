/*
 * Compares the engine's culture-independent text for numbers and booleans with fixed strings,
 * including where the exponent form begins.
 */
#include "Numora/Invariant.h"

#include <gtest/gtest.h>

#include <limits>

using Numora::Invariant::ToString;

TEST(Invariant, DoublesUseTheGeneralFormWithFifteenDigits)
{
    struct Case {
        double value;
        const char* text;
    };
    // 1e14 has fifteen digits and is written out, while 1e15 needs sixteen and switches to an
    // exponent. At the small end, 0.0001 stays plain and 1e-5 does not. Negative zero loses its
    // sign.
    const Case cases[] = {
        {1.0 / 3, "0.333333333333333"},
        {1e15, "1E+15"},
        {1e14, "100000000000000"},
        {10.0, "10"},
        {0.1 + 0.2, "0.3"},
        {1e-5, "1E-05"},
        {0.0001, "0.0001"},
        {-2.5, "-2.5"},
        {-0.0, "0"},
        {123456789012345678.0, "1.23456789012346E+17"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToString(c.value), c.text) << c.text;
}

TEST(Invariant, FloatsUseSevenDigitsAndBooleansAreCapitalised)
{
    // Widened to a double, 0.6f would show digits beyond its precision.
    EXPECT_EQ(ToString(0.6f), "0.6");
    EXPECT_EQ(ToString(1e7f), "1E+07");
    EXPECT_EQ(ToString(3.1415926f), "3.141593");
    EXPECT_EQ(ToString(true), "True");
    EXPECT_EQ(ToString(false), "False");
    EXPECT_EQ(ToString(-42), "-42");
}
