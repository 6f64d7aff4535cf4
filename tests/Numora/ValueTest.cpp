/*
 * Exercises the values formulas work with: conversions between number, text, boolean and date,
 * decoding of UTF-8, and the matching of values against criteria. A conversion gives a result or
 * throws Numora::Error, whereas decoding puts U+FFFD in place of bad bytes and goes on. Criteria
 * matching needs an engine because a criteria with a comparison operator is evaluated as a
 * formula.
 */
#include "Numora/Functions/MathTrig.h"
#include "Numora/Numora.h"
#include "Numora/Unicode.h"

#include <gtest/gtest.h>

#include <cmath>

using Numora::Value;

TEST(NumoraValue, ConversionsFollowTheTable)
{
    // A missing value counts as 0, empty text or false, but there is no date it could stand for.
    const Value none;
    EXPECT_EQ(Numora::ToNumber(none), 0);
    EXPECT_EQ(Numora::ToText(none), u"");
    EXPECT_FALSE(Numora::ToBoolean(none));
    EXPECT_THROW((void)Numora::ToDate(none), Numora::Error);

    EXPECT_EQ(Numora::ToNumber(Value(true)), 1);
    EXPECT_EQ(Numora::ToText(Value(false)), u"False");
    EXPECT_THROW((void)Numora::ToDate(Value(true)), Numora::Error);

    EXPECT_EQ(Numora::ToText(Value(0.1 + 0.2)), u"0.3");
    EXPECT_EQ(Numora::ToText(Value(-7)), u"-7");
    EXPECT_TRUE(Numora::ToBoolean(Value(-0.5)));
    EXPECT_EQ(Numora::ToDate(Value(1.5)).Days, 1.5);

    const Value date(Numora::Date{2.25});
    EXPECT_EQ(Numora::ToNumber(date), 2.25);
    EXPECT_TRUE(Numora::ToBoolean(date));
    // Day 2 is January 1, 1900, and the fraction 0.25 is six hours.
    EXPECT_EQ(Numora::ToText(date), u"01/01/1900 06:00:00");

    struct TextCase {
        const char16_t* text;
        double number; // NaN: a conversion error
    };
    const TextCase texts[] = {
        {u" 12 ", 12}, {u"-1,234.5", -1234.5}, {u"+1e3", 1000}, {u"1E-05", 0.00001}, {u".5", 0.5},
        {u"5.", 5}, {u"Infinity", INFINITY}, {u"", NAN}, {u"1 2", NAN}, {u",5", NAN}, {u"(5)", NAN},
        {u"0x10", NAN}, {u"1e", NAN}, {u"--1", NAN}, {u"١٢", NAN},
    };
    for (const TextCase& c : texts) {
        const Value text{std::u16string(c.text)};
        // NaN marks the failing rows and has to be found with isnan, since NaN never equals
        // itself.
        if (std::isnan(c.number)) {
            EXPECT_THROW((void)Numora::ToNumber(text), Numora::Error) << Numora::ToString(text);
            EXPECT_THROW((void)Numora::ToBoolean(text), Numora::Error) << Numora::ToString(text);
        } else {
            EXPECT_EQ(Numora::ToNumber(text), c.number) << Numora::ToString(text);
        }
    }
    EXPECT_EQ(Numora::ToDate(Value(u"2000-01-01T06:00")).Days, 36526.25);
    EXPECT_THROW((void)Numora::ToDate(Value(u"13/01/2000")), Numora::Error);
}

TEST(NumoraValue, Utf8IsDecodedSafely)
{
    using Numora::Unicode::FromUtf8;
    using Numora::Unicode::ToUtf8;
    EXPECT_EQ(FromUtf8("a\xc3\xa9"), u"aé");
    EXPECT_EQ(FromUtf8("\xf0\x9f\x98\x80"), u"\U0001F600");
    // Stray continuation bytes, overlong forms, encoded surrogates, code points above U+10FFFF and
    // cut-off sequences each become U+FFFD.
    EXPECT_EQ(FromUtf8("\x80"), u"\uFFFD");
    // Each rejected byte gives its own U+FFFD, so two bad bytes become two characters and the
    // cut-off sequence below does the same.
    EXPECT_EQ(FromUtf8("\xc0\xaf"), u"\uFFFD\uFFFD");
    EXPECT_EQ(FromUtf8("\xed\xa0\x80"), u"\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(FromUtf8("\xf4\x90\x80\x80"), u"\uFFFD\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(FromUtf8("\xe2\x82"), u"\uFFFD\uFFFD");
    EXPECT_EQ(ToUtf8(u"x\U0001F600"), "x\xf0\x9f\x98\x80");
    // Half a pair has no UTF-8 form, so the bytes of U+FFFD are written instead.
    EXPECT_EQ(ToUtf8(std::u16string(1, u'\xD83D')), "\xef\xbf\xbd"); // a lone surrogate
}

TEST(NumoraValue, SumCriteria)
{
    Numora::Numora engine;
    using Numora::MathTrig;
    struct Case {
        Value value;
        Value criteria;
        bool satisfied;
    };
    const Case cases[] = {
        {Value(), Value(u">0"), false},               // a missing value never satisfies
        {Value(3.0), Value(3), true},                 // numeric criteria: equal numbers
        {Value(3), Value(3.5), false},
        {Value(3.0), Value(u""), false},              // empty or non-text criteria never satisfy
        {Value(3.0), Value(true), false},
        {Value(5.0), Value(u">3"), true},             // a comparison formula
        {Value(2.0), Value(u">=3"), false},
        {Value(5.0), Value(u"<>5"), false},
        {Value(u"apple"), Value(u"=apple"), true},    // words are quoted before evaluation
        {Value(u"apple"), Value(u"<banana"), true},
        {Value(u"Apple pie"), Value(u"a*PIE"), true}, // wildcards ignore case
        {Value(u"Apple pie"), Value(u"*x*"), false},
        {Value(u"abc"), Value(u"a*b*c*"), true},
        {Value(u"APPLE"), Value(u"apple"), true},     // plain texts compare ignoring case
        {Value(u"apple"), Value(u"apples"), false},
        {Value(12.0), Value(u"12"), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MathTrig::ValueSatisfiesCriteria(c.value, c.criteria, engine), c.satisfied)
            << Numora::ToString(c.value) << " against " << Numora::ToString(c.criteria);
    // A number as criteria demands a value that converts to a number; the text x throws instead of
    // simply not matching. The second case is built so that value and criteria join into (1<2)+1.
    EXPECT_THROW((void)MathTrig::ValueSatisfiesCriteria(Value(u"x"), Value(1), engine), Numora::Error);
    // A criteria formula that gives no boolean is an error.
    EXPECT_THROW((void)MathTrig::ValueSatisfiesCriteria(Value(u"(1"), Value(u"<2)+1"), engine), Numora::Error);
}
