/*
 * Checks the readers that turn loose text, JSON members and doubles into numbers. Number, Long and
 * Float pick the first number out of any text and answer 0 when there is none, whereas Int32
 * expects the whole text to be a number and throws FormatError otherwise. The tables put related
 * functions side by side, so each row shows where they part on the same input.
 */
#include "Render/Utils/Int32.h"
#include "Render/Utils/Number.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace Render::Utils;
using Json = nlohmann::ordered_json;

TEST(Number, IntegerReadersTakeTheFirstDigitRun)
{
    struct Case {
        const char* text;
        int32_t number;
        int32_t limited;
        int64_t longValue;
    };
    // 99999999999 does not fit 32 bits: FromString gives 0, FromLimitString stops at 2147483647
    // and Long keeps the value. Twenty nines do not fit 64 bits either, and then even the limiting
    // reader gives 0. A minus counts when it touches the digits, so "a- 7" is 7.
    const Case cases[] = {
        {"abc", 0, 0, 0},
        {"", 0, 0, 0},
        {"x-12y3", -12, -12, -12},
        {"1.9", 1, 1, 1},
        {"99999999999", 0, 2147483647, 99999999999},
        {"-99999999999", 0, -2147483648, -99999999999},
        {"2147483647", 2147483647, 2147483647, 2147483647},
        {"-2147483648", -2147483648, -2147483648, -2147483648},
        {"--5", -5, -5, -5},
        {"a- 7", 7, 7, 7},
        {"007", 7, 7, 7},
        {"99999999999999999999", 0, 0, 0},  // beyond 64 bits
        {"\xd9\xa3 4", 4, 4, 4},            // only ASCII digits count
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Number::FromString(c.text), c.number) << c.text;
        EXPECT_EQ(Number::FromLimitString(c.text), c.limited) << c.text;
        EXPECT_EQ(Long::FromString(c.text), c.longValue) << c.text;
    }
}

TEST(Number, FloatReaderUsesAPointAndStaysFinite)
{
    struct Case {
        // Some texts are put together at run time, and a plain pointer to such a temporary would
        // dangle.
        std::string text;
        float value;
    };
    const float max = std::numeric_limits<float>::max();
    const std::string huge(60, '9');
    // Sixty nines are about 1e60, far above the float maximum of about 3.4e38, so the result is
    // held at that maximum. The last text is 1e-81, too small for a float, and becomes 0.
    const Case cases[] = {
        {"w=12.5px", 12.5f},
        {"1,5", 1.0f},
        {"", 0.0f},
        {"none", 0.0f},
        {"-0.25", -0.25f},
        {"3.", 3.0f},
        {".5", 5.0f},  // the point needs a digit before it
        {"1.2.3", 1.2f},
        {huge, max},
        {"-" + huge, -max},
        {"0." + std::string(80, '0') + "1", 0.0f},
    };
    for (const Case& c : cases) {
        float value = Float::FromString(c.text);
        // This check is needed beside the next one: EXPECT_FLOAT_EQ allows a few representable
        // steps of difference, and infinity is one step above the largest float, so it would pass
        // as equal to max.
        EXPECT_TRUE(std::isfinite(value)) << c.text;
        EXPECT_FLOAT_EQ(value, c.value) << c.text;
    }
}

TEST(Number, ParseReadsMembersAsText)
{
    Json object = {{"i", 42}, {"f", 2.75}, {"s", "x-3"}, {"b", true}, {"n", nullptr}, {"o", Json::object()}};
    EXPECT_EQ(Number::Parse(object, "i"), 42);
    // The member is first written as the text "2.75", and its first digit run is 2, so the
    // fraction is dropped without rounding.
    EXPECT_EQ(Number::Parse(object, "f"), 2);
    EXPECT_FLOAT_EQ(Float::Parse(object, "f"), 2.75f);
    EXPECT_EQ(Number::Parse(object, "s"), -3);
    EXPECT_EQ(Number::Parse(object, "b"), 0);
    EXPECT_EQ(Number::Parse(object, "n"), 0);
    EXPECT_EQ(Number::Parse(object, "absent"), 0);
    EXPECT_FLOAT_EQ(Float::Parse(object, "absent"), 0.0f);
    // An object is refused with an exception, unlike null, a boolean or an absent member, which
    // read as 0.
    EXPECT_THROW((void)Number::Parse(object, "o"), std::invalid_argument);
    // A large real is written "1E+20", whose first integer is 1.
    EXPECT_EQ(Number::Parse(Json{{"big", 1e20}}, "big"), 1);
}

TEST(Int32, RepeatLimits)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int32_t repeat;
        int32_t limited;
    };
    // Both functions cut toward zero, but the repeat form tests the sign first: -1 is kept, while
    // -1.5 gives 0 and not -1. Above the 32-bit range the repeat form gives -1 and the plain one
    // 2147483647. The maximum itself is still in range, and NaN gives 0 in both.
    const Case cases[] = {
        {-1, -1, -1},
        {-5, 0, -5},
        {3.7, 3, 3},
        {-3.7, 0, -3},
        {1e12, -1, 2147483647},
        {-1e12, 0, -2147483648},
        {0.5, 0, 0},
        {-1.5, 0, -1},
        {2147483647.0, 2147483647, 2147483647},
        {inf, -1, 2147483647},
        {-inf, 0, -2147483648},
        {std::nan(""), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Int32::ConvertToIntWithRepeatLimits(c.value), c.repeat) << c.value;
        EXPECT_EQ(Int32::ConvertToIntWithLimits(c.value), c.limited) << c.value;
    }
}

TEST(Int32, TextsAndMissingValues)
{
    struct Case {
        const char* text;
        int32_t repeat;
    };
    // Blanks around the number, thousands commas, a plus sign and an exponent are accepted.
    // "1e400" is beyond a double and is treated like infinity, giving -1.
    const Case cases[] = {
        {"3", 3},          {" -1 ", -1},   {"1e12", -1},      {"1,000", 1000}, {"+2.9", 2},
        {"1E+1", 10},      {".5", 0},      {"NaN", 0},        {"Infinity", -1}, {"-Infinity", 0},
        {"", 0},           {"   ", 0},     {"1e400", -1},     {"-1.0", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Int32::ConvertToIntWithRepeatLimits(c.text), c.repeat) << '"' << c.text << '"';

    // Each text breaks the form in one place, such as a leading comma, an exponent without digits,
    // a trailing sign, a hex prefix or a blank between digits.
    for (const char* bad : {"abc", "1.2.3", ",5", "1e", "5-", "0x10", "1 2"}) {
        EXPECT_THROW((void)Int32::ConvertToIntWithRepeatLimits(bad), FormatError) << bad;
        EXPECT_THROW((void)Int32::ConvertToIntWithLimits(bad), FormatError) << bad;
    }
    // A blank text is an unset repeat, but no number for the plain conversion.
    EXPECT_THROW((void)Int32::ConvertToIntWithLimits(""), FormatError);

    EXPECT_EQ(Int32::ConvertToIntWithRepeatLimits(std::nullopt), 0);
    // A missing optional gives 0, while the empty text above throws, so callers must not swap one
    // for the other.
    EXPECT_EQ(Int32::ConvertToIntWithLimits(std::optional<std::string>{}), 0);
    EXPECT_EQ(Int32::ConvertToIntWithLimits(std::optional<std::string>{"12.9"}), 12);
    EXPECT_EQ(Int32::ConvertToIntWithLimits(std::string("-7")), -7);
    EXPECT_EQ(Int32::ConvertToIntWithLimits(40000000000LL), 2147483647);
}
