/*
 * Checks the formula library's logical, math, text and statistical functions, mostly through
 * tables that pair a formula with its expected outcome. ExpectAll parses and evaluates each row
 * and compares texts, so a row fixes the printed form of a number as well as its value, and for a
 * failing formula the exact message after \"error: \". A table given without an engine runs on a
 * fresh one. Where text would not do, as for exact doubles, random draws and the registered names,
 * a test calls the engine or MathTrig directly.
 */
#include "FormulaTestSupport.h"

#include "Numora/Functions/MathTrig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using NumoraTest::Eval;
using NumoraTest::ExpectAll;

// The operand 1/\"x\" is a probe: evaluating it raises a conversion error, so a plain result
// proves that it was skipped. AND(1, 1/\"x\") has to fail, because 1 does not decide an AND and
// the second argument must be read. Texts used as conditions go through number conversion: \"0\"
// is false and \"1\" is true, but \"yes\" is an error.
TEST(NumoraLogical, ShortCircuitAndConversions)
{
    ExpectAll({
        {"AND(1, 0, 1)", "False"},
        {"AND(1, 2, TRUE)", "True"},
        {"OR(0, 2)", "True"},
        {"OR(0, FALSE, \"0\")", "False"},
        {"NOT(0)", "True"},
        {"NOT(\"1\")", "False"},
        {"IF(0, 1, \"x\")", "x"},
        {"IF(\"\", 1, 2)", "error: Can't convert the text \"\" to a number."},
        {"TRUE()", "True"},
        {"FALSE", "False"},
        // Arguments after the deciding one are never evaluated, errors included.
        {"AND(0, 1/\"x\")", "False"},
        {"OR(1, 1/\"x\")", "True"},
        {"IF(1, 2, 1/\"x\")", "2"},
        {"AND(1, 1/\"x\")", "error: Can't convert the text \"x\" to a number."},
        {"IF(\"yes\", 1, 2)", "error: Can't convert the text \"yes\" to a number."},
    });
}

// Numbers are shown with at most 15 significant digits and no trailing zeros. The square root of 2
// is 1.414213562373095..., which rounds to 1.41421356237310 and prints as 1.4142135623731. Rows
// that compare with PI inside the formula check the value without depending on that form.
TEST(NumoraMathTrig, ValuesOfTheTable)
{
    // Negative inputs tell the rounding functions apart: FLOOR(-1.2) goes down to -2, while
    // INT(-1.5) drops the fraction and gives -1. Domain errors such as LN(0) and SQRT(-1) give
    // infinity or NaN as ordinary values, but SIGN refuses NaN. SUM ignores even a text that looks
    // like a number, whereas WEIGHTED converts \"4\".
    ExpectAll({
        {"ABS(-2.5)", "2.5"},
        {"ACOS(1)", "0"},
        {"ASIN(1)*2=PI", "True"},
        {"ATAN(1)*4=PI", "True"},
        {"ATAN2(1, 0)*2=PI", "True"}, // the first argument is y
        {"ATAN2(0, -1)=PI", "True"},
        {"CEILING(1.2)", "2"},
        {"CEILING(-1.2)", "-1"},
        {"FLOOR(-1.2)", "-2"},
        {"COS(0)", "1"},
        {"COSH(0)", "1"},
        {"EXP(1)", "2.71828182845905"},
        {"INT(-1.5)", "-1"},        // truncates
        {"INT(1.9)", "1"},
        {"TRUNC(-2.7)", "-2"},
        {"LN(EXP(2))", "2"},
        {"LOG(100)", "2"},
        {"LOG(8, 2)", "3"},
        {"LOG(81, 3)", "4"},
        {"LOG10(1000)", "3"},
        {"LN(0)", "-Infinity"},
        {"SQRT(-1)", "NaN"},
        {"PI", "3.14159265358979"},
        {"POWER(2, 0.5)", "1.4142135623731"},
        {"POWER(-8, 1/3)", "NaN"},
        {"SIGN(-3)", "-1"},
        {"SIGN(0)", "0"},
        {"SIGN(0.1)", "1"},
        {"SIGN(0/0)", "error: SIGN can't take NaN."},
        {"SIN(0)", "0"},
        {"SINH(0)", "0"},
        {"TAN(0)", "0"},
        {"TANH(100)", "1"},
        {"WEIGHTED(3, \"4\")", "12"},
        {"SUM(1, \"x\", TRUE)", "2"}, // texts count as 0, booleans as 1
        {"SUM(1, \"5\")", "1"},
        {"SUM(0.1, 0.2, 0.3)", "0.6"},
    });
}

// A half goes to the even neighbour, judged on the decimal digits: 1.235 becomes 1.24 because 3 is
// odd, and 1.245 also becomes 1.24 because 4 is already even. Rounding the binary value instead
// would turn 1.015 into 1.01. Digit counts outside 0 to 15 are errors here, unlike in
// MathTrig::Round, which takes negative ones.
TEST(NumoraMathTrig, RoundRoundsTheDecimalFormHalvesToEven)
{
    ExpectAll({
        {"ROUND(2.5)", "2"},
        {"ROUND(3.5)", "4"},
        {"ROUND(-2.5)", "-2"},
        {"ROUND(1.2345, 9, 2)", "1.23"}, // the last argument counts
        {"ROUND(1.235, 2)", "1.24"},
        {"ROUND(1.245, 2)", "1.24"},
        {"ROUND(1.015, 2)", "1.02"},     // the double is just below 1.015; its decimal form is not
        {"ROUND(2.675, 2)", "2.68"},
        {"ROUND(0.000123456, 15)", "0.000123456"},
        {"ROUND(123456789.987654321, 1)", "123456790"},
        {"ROUND(1E+300, 2)", "1E+300"},
        {"ROUND(1234, -2)", "error: ROUND needs between 0 and 15 decimal places, not -2."},
        {"ROUND(1, 16)", "error: ROUND needs between 0 and 15 decimal places, not 16."},
    });
}

// Calls MathTrig::Round directly with the two directed modes. Scaling the binary value would fail
// the first rows: 0.07 * 100 gives 7.000000000000001 in doubles, whose ceiling is 8, so 0.07 would
// become 0.08; 0.29 * 100 falls just under 29 and would be floored to 0.28.
TEST(NumoraMathTrig, DecimalRoundingForCallerFunctions)
{
    using Numora::MathTrig;
    struct Case {
        double value;
        int digits;
        double up;   // toward positive infinity
        double down; // toward negative infinity
    };
    const Case cases[] = {
        {0.07, 2, 0.07, 0.07},   // 0.07 is a little above 7/100 in binary; its decimal form is exact
        {0.29, 2, 0.29, 0.29},   // and 0.29 a little below
        {1.21, 1, 1.3, 1.2},
        {-1.21, 1, -1.2, -1.3},
        {-1.25, 1, -1.2, -1.3},
        {1234.5, -2, 1300, 1200}, // negative digit counts round to hundreds
        {-1234.5, -2, -1200, -1300},
        {0.001, 1, 0.1, 0},
        {-0.001, 1, 0, -0.1},
        {5, 0, 5, 5},
        {0, 3, 0, 0},
        {9.99, 1, 10, 9.9},
    };
    // The comparison is exact, so each result must be the very double that the literal in the
    // table stands for. For negative values the modes follow the number line, not the magnitude:
    // -1.21 goes up to -1.2 and down to -1.3.
    for (const Case& c : cases) {
        EXPECT_EQ(MathTrig::Round(c.value, c.digits, MathTrig::Rounding::Ceiling), c.up) << c.value << " " << c.digits;
        EXPECT_EQ(MathTrig::Round(c.value, c.digits, MathTrig::Rounding::Floor), c.down) << c.value << " " << c.digits;
    }
    EXPECT_TRUE(std::isnan(MathTrig::Round(NAN, 2, MathTrig::Rounding::Ceiling)));
    // The smallest int, written as a subtraction because 2147483648 does not fit an int. Rounding
    // 1.5 down to so huge a unit must give 0, without overflow when the digit count is negated.
    EXPECT_EQ(MathTrig::Round(1.5, -2147483647 - 1, MathTrig::Rounding::Floor), 0);
    // The remainder takes the sign of the dividend: -7 is -2 * 3 - 1, and 7 is -2 * -3 + 1. A zero
    // divisor gives NaN instead of an error.
    EXPECT_EQ(MathTrig::Mod(-7, 3), -1);
    EXPECT_EQ(MathTrig::Mod(7, -3), 1);
    EXPECT_TRUE(std::isnan(MathTrig::Mod(1, 0)));
}

// Both formulas are parsed once and then evaluated repeatedly, so each evaluation has to draw
// anew.
TEST(NumoraMathTrig, RandomNumbersComeFromTheEnginesOneSource)
{
    Numora::Numora engine;
    engine.SetOptimizeExpressions(false);
    engine.SeedRandom(1);
    auto rand = engine.Parse("RAND()");
    auto between = engine.Parse("RANDBETWEEN(3, 6)");
    std::set<std::string> seen;
    // With three equally likely values, the chance that 200 draws miss one of them is about 2 in
    // 10^35, and the fixed seed makes every run repeat the same draws.
    for (int i = 0; i < 200; ++i) {
        double r = rand->EvaluateNumber();
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 1);
        seen.insert(Numora::ToString(between->Evaluate()));
    }
    EXPECT_EQ(seen, (std::set<std::string>{"3", "4", "5"})); // the upper bound is excluded
    // Seeding restarts the sequence also for a formula parsed earlier, so the first draw after
    // each of the two equal seeds must match exactly.
    engine.SeedRandom(1);
    double again = rand->EvaluateNumber();
    engine.SeedRandom(1);
    EXPECT_EQ(rand->EvaluateNumber(), again);

    // Equal bounds return that bound although the upper one is otherwise excluded. Fractions are
    // cut off first: 2.9 and 3.9 become 2 and 3, which leaves only 2.
    NumoraTest::ExpectAll(engine, {
        {"RANDBETWEEN(2, 2)", "2"},
        {"RANDBETWEEN(2.9, 3.9)", "2"},
        {"RANDBETWEEN(3, 1)", "error: RANDBETWEEN needs a lower bound that is not above the upper bound."},
        // Bounds saturate instead of overflowing; NaN is 0.
        {"RANDBETWEEN(1E+300, 1E+300)", "2147483647"},
        {"RANDBETWEEN(0/0, 1)", "0"},
    });
}

// Results beyond the int range stop at its ends, and NaN becomes 0. So 1\\0, an infinity, gives
// 2147483647, while 0\\0 gives 0. Counts passed to text functions follow the same rule: LEFT with
// NaN takes no characters, and REPT with a hugely negative count repeats nothing.
TEST(NumoraMathTrig, IntegerDivisionSaturates)
{
    ExpectAll({
        {"1E+300\\1", "2147483647"},
        {"-1E+300\\1", "-2147483648"},
        {"1\\0", "2147483647"},
        {"0\\0", "0"},
        {"LEFT(\"abc\", 0/0)", ""},
        {"REPT(\"a\", -1E+300)", ""},
    });
}

// Positions count from 1, and a search without a match answers -1 instead of an error. A start
// just past the end is still valid, so FIND in \"abc\" accepts 4 and rejects 5, and REPLACE at 4
// with count 0 appends. MID(\"abcdef\", 5, 3) fails because it would need a seventh character; the
// range is not shortened to fit.
TEST(NumoraText, ValuesOfTheTable)
{
    // The length limit is tested on both sides: 32767 characters pass, while 16384 copies of
    // \"ab\" make 32768 and fail. For SUBSTITUTE the result is what counts, 300 * 300 = 90000 in
    // the failing row. Matches are taken from the left without overlap, so \"aaa\" with \"aa\"
    // replaced gives \"ba\".
    ExpectAll({
        {"CHAR(65)", "A"},
        {"CHAR(65.9)", "A"},
        {"CHAR(233)", "é"},
        {"CODE(\"A\")", "65"},
        {"CODE(\"é\")", "233"},
        {"CODE(\"\")", "error: CODE needs a text that is not empty."},
        {"CONCATENATE(\"a\", 1, TRUE, 0.5)", "a1True0.5"},
        {"FIND(\"b\", \"abc\")", "2"},
        {"FIND(\"z\", \"abc\")", "-1"},
        {"FIND(\"B\", \"abc\")", "-1"},
        {"FIND(\"a\", \"abca\", 2)", "4"},
        {"FIND(\"\", \"abc\")", "1"},
        {"FIND(\"a\", \"abc\", 4)", "-1"},
        {"FIND(\"a\", \"abc\", 5)", "error: The position or count given to FIND is outside the text."},
        {"FIND(\"a\", \"abc\", 0)", "error: The position or count given to FIND is outside the text."},
        {"LEFT(\"abc\")", "a"},
        {"LEFT(\"abc\", 3)", "abc"},
        {"LEFT(\"abc\", 5)", "error: The position or count given to LEFT is outside the text."},
        {"LEFT(\"abc\", -1)", "error: The position or count given to LEFT is outside the text."},
        {"LEN(\"abc\")", "3"},
        {"LEN(\"\")", "0"},
        {"LEN(\"😀\")", "2"}, // UTF-16 units
        {"LEN(12.5)", "4"},
        {"LOWER(\"ÀBC\")", "àbc"},
        {"UPPER(\"straße\")", "STRAßE"}, // one character for one
        {"MID(\"abcdef\", 2, 3)", "bcd"},
        {"MID(\"abcdef\", 7, 0)", ""},
        {"MID(\"abcdef\", 5, 3)", "error: The position or count given to MID is outside the text."},
        {"MID(\"abcdef\", 0, 1)", "error: The position or count given to MID is outside the text."},
        {"PROPER(\"hello WORLD\")", "Hello world"},
        {"PROPER(\"\")", "error: PROPER needs a text that is not empty."},
        {"REPLACE(\"abcdef\", 2, 3, \"X\")", "aXef"},
        {"REPLACE(\"abc\", 4, 0, \"d\")", "abcd"},
        {"REPLACE(\"abc\", 3, 2, \"d\")", "error: The position or count given to REPLACE is outside the text."},
        {"REPT(\"ab\", 3)", "ababab"},
        {"REPT(\"ab\", 0)", ""},
        {"REPT(\"ab\", -2)", ""},
        {"LEN(REPT(\"a\", 32767))", "32767"},
        {"REPT(\"ab\", 16384)", "error: REPT would make a text longer than 32767 characters."},
        {"REPT(\"a\", 1E+300)", "error: REPT would make a text longer than 32767 characters."},
        {"RIGHT(\"abc\", 2)", "bc"},
        {"RIGHT(\"abc\")", "c"},
        {"RIGHT(\"abc\", 4)", "error: The position or count given to RIGHT is outside the text."},
        {"SEARCH(\"B\", \"abc\")", "2"},
        {"SEARCH(\"É\", \"café\")", "4"},
        {"SEARCH(\"x\", \"abc\")", "-1"},
        {"SUBSTITUTE(\"a-b-c\", \"-\", \"+\")", "a+b+c"},
        {"SUBSTITUTE(\"a-b-c\", \"-\", \"+\", 2)", "a-b+c"},
        {"SUBSTITUTE(\"a-b-c\", \"-\", \"+\", 3)", "a-b-c"},
        {"SUBSTITUTE(\"a-b-c\", \"-\", \"+\", 0)", "error: Invalid index in Substitute."},
        {"SUBSTITUTE(\"aaa\", \"aa\", \"b\")", "ba"},
        {"SUBSTITUTE(\"abc\", \"\", \"x\")", "abc"},
        {"LEN(SUBSTITUTE(REPT(\"a\", 30000), \"a\", \"\"))", "0"},
        {"LEN(SUBSTITUTE(REPT(\"ab\", 16000), \"a\", \"c\"))", "32000"},
        {"SUBSTITUTE(REPT(\"a\", 300), \"a\", REPT(\"b\", 300))",
         "error: SUBSTITUTE would make a text longer than 32767 characters."},
        {"T(1/4)", "0.25"},
        {"T(TRUE)", "True"},
        {"TRIM(\"  a  b \t\")", "a  b"},
        {"TRIM(\"\u3000a\u00a0\")", "a"},
        {"VALUE(\"1,234.5\")", "1234.5"},
        {"VALUE(\" -1.5e3 \")", "-1500"},
        {"VALUE(\"(12)\")", "-12"},
        {"VALUE(\"+.5\")", "0.5"},
        {"VALUE(\"abc\")", "error: VALUE can't read \"abc\" as a number."},
        {"VALUE(\"1e\")", "error: VALUE can't read \"1e\" as a number."},
        {"VALUE(\"\")", "error: VALUE can't read \"\" as a number."},
    });
}

// A character code is one UTF-16 unit, so 65535 is the largest that CHAR accepts, and CODE must
// give it back unchanged.
TEST(NumoraText, CharacterCodesOutsideSixteenBitsAreErrors)
{
    ExpectAll({
        {"CODE(CHAR(65535))", "65535"},
        {"CHAR(65536)", "error: CHAR needs a character code from 0 to 65535, not 65536."},
        {"CHAR(-1)", "error: CHAR needs a character code from 0 to 65535, not -1."},
        {"LEN(CHAR(55357))", "1"}, // a lone surrogate is one unit
    });
}

// TEXT rounds halves away from zero, unlike ROUND: 0.125 becomes 0.13. A percent sign multiplies
// by 100, and a comma after the last digit place divides by 1000, so 12345 is shown as 12.
TEST(NumoraText, TextFormatsNumbers)
{
    // Semicolons separate the patterns for positive, negative and zero values; the negative
    // pattern replaces the minus sign, so -5 becomes (5). A value that rounds to zero, such as
    // -0.001, also loses its sign. The single-letter formats have digit counts of their own: D5
    // pads 42 to five digits, and E2 writes three exponent digits where the pattern E+00 writes
    // two.
    ExpectAll({
        {"TEXT(0.5, \"0.00\")", "0.50"},
        {"TEXT(1234.567, \"#,##0.00\")", "1,234.57"},
        {"TEXT(1234567, \"#,##0\")", "1,234,567"},
        {"TEXT(0.125, \"0.00\")", "0.13"},   // half away from zero
        {"TEXT(2.675, \"0.00\")", "2.68"},
        {"TEXT(-2.5, \"0\")", "-3"},
        {"TEXT(0.5, \"#.##\")", ".5"},
        {"TEXT(5, \"0.##\")", "5"},
        {"TEXT(5, \"000\")", "005"},
        {"TEXT(0.256, \"0%\")", "26%"},
        {"TEXT(0.256, \"0.0 %\")", "25.6 %"},
        {"TEXT(1234, \"0.00E+00\")", "1.23E+03"},
        {"TEXT(0.00012, \"0.0E-0\")", "1.2E-4"},
        {"TEXT(12345, \"#,\")", "12"},
        {"TEXT(5, \"\\#0\")", "#5"},
        {"TEXT(5, \"'n='0\")", "n=5"},
        {"TEXT(-5, \"0;(0)\")", "(5)"},
        {"TEXT(0, \"0;(0);zero\")", "zero"},
        {"TEXT(-0.001, \"0.00\")", "0.00"},
        {"TEXT(1234.5, \"F\")", "1234.50"},
        {"TEXT(1234.5, \"N1\")", "1,234.5"},
        {"TEXT(0.5, \"P\")", "50.00 %"},
        {"TEXT(1234.5, \"E2\")", "1.23E+003"},
        {"TEXT(-1234.5, \"C\")", "(¤1,234.50)"},
        {"TEXT(42, \"D5\")", "00042"},
        {"TEXT(255, \"X\")", "FF"},
        {"TEXT(1/3, \"G\")", "0.333333333333333"},
        {"TEXT(1/3, \"G3\")", "0.333"},
        {"TEXT(0.1, \"R\")", "0.1"},
        {"TEXT(1.5, \"D\")", "error: The format D can't be applied to this number."},
        {"TEXT(1, \"Q\")", "error: The format Q can't be applied to this number."},
        {"TEXT(\"x\", \"0\")", "error: Can't convert the text \"x\" to a number."},
    });
}

// The plain functions skip texts and booleans, while those ending in A count a text as 0 and TRUE
// as 1. AVERAGE(1, 2, \"x\", TRUE) is therefore 3 / 2 = 1.5, and AVERAGEA is (1 + 2 + 0 + 1) / 4 =
// 1. With no number left, AVERAGE gives NaN but MAX, MIN and MEDIAN give 0.
TEST(NumoraStatistical, ValuesOfTheTable)
{
    // The P variants divide by the count, the others by one less. For 1, 2, 3, 4 the mean is 2.5
    // and the squared deviations add up to 5, so VARP is 5 / 4 = 1.25 and VAR is 5 / 3. A single
    // value gives STDEV 0 instead of a division by zero.
    ExpectAll({
        {"COUNT(1, \"x\", TRUE)", "1"},
        {"COUNTA(1, \"x\", TRUE)", "3"},
        {"AVERAGE(\"x\")", "NaN"},
        {"AVERAGE(1, 2, \"x\", TRUE)", "1.5"},
        {"AVERAGEA(1, 2, \"x\", TRUE)", "1"},
        {"MAX(1, 5, \"9\")", "5"},
        {"MAX(\"x\")", "0"},
        {"MAXA(-1, TRUE)", "1"},
        {"MIN(3, 2, 7)", "2"},
        {"MIN(\"x\")", "0"},
        {"MINA(3, \"x\")", "0"},
        {"RANGE(3, 9, 4)", "6"},
        {"MEDIAN(3, 1, 2)", "2"},
        {"MEDIAN(4, 1, 3, 2)", "2.5"},
        {"MEDIAN(\"x\")", "0"},
        {"MEDIAN(0/0, 1, 2)", "2"}, // NaN sorts after every number
        {"STDEV(5)", "0"},
        {"VAR(1, 2, 3, 4)", "1.66666666666667"},
        {"VARP(1, 2, 3, 4)", "1.25"},
        {"STDEV(2, 4, 4, 4, 5, 5, 7, 9)", "2.1380899352994"},
        {"STDEVP(2, 4, 4, 4, 5, 5, 7, 9)", "2"},
        {"VARA(1, TRUE, \"x\")", "0.333333333333333"},
        {"VARPA(1, TRUE, \"x\")", "0.222222222222222"},
        {"STDEVA(0, 2)", "1.4142135623731"},
        {"STDEVPA(0, 2)", "1"},
        {"COUNTBLANK(\"\", 1)", "1"},
        {"COUNTIF(1, \"=1\")", "0"},
    });
}

// In the last row the deviations from the mean are 0.5 each, so the variance is (0.25 + 0.25) / 1
// = 0.5. The squares themselves are near 1E+18, where neighbouring doubles lie 128 apart, and a
// difference that small would be lost.
TEST(NumoraStatistical, VarianceOfEqualValuesIsExactlyZero)
{
    // A sum of squares leaves a negative residue (a NaN deviation); the running mean does not.
    ExpectAll({
        {"STDEVP(0.1, 0.1, 0.1)", "0"},
        {"STDEV(0.1, 0.1, 0.1)", "0"},
        {"VARP(1E+8+0.1, 1E+8+0.1, 1E+8+0.1)", "0"},
        {"VAR(1E+9, 1E+9+1)", "0.5"},
    });
}

// The name check finds a missing function, and the size check finds an extra one. A function added
// to the library therefore fails this test until its name is listed here, and a name listed twice
// would upset the count.
TEST(NumoraStatistical, EveryLibraryFunctionIsRegistered)
{
    Numora::Numora engine;
    const char* names[] = {
        "AND", "OR", "NOT", "IF", "TRUE", "FALSE", "ABS", "ACOS", "ASIN", "ATAN", "ATAN2", "CEILING", "COS",
        "COSH", "EXP", "FLOOR", "INT", "LN", "LOG", "LOG10", "PI", "POWER", "RAND", "RANDBETWEEN", "ROUND",
        "SIGN", "SIN", "SINH", "SQRT", "SUM", "SUMIF", "TAN", "TANH", "TRUNC", "WEIGHTED", "CHAR", "CODE",
        "CONCATENATE", "FIND", "LEFT", "LEN", "LOWER", "MID", "PROPER", "REPLACE", "REPT", "RIGHT", "SEARCH",
        "SUBSTITUTE", "T", "TEXT", "TRIM", "UPPER", "VALUE", "AVERAGE", "AVERAGEA", "COUNT", "COUNTA",
        "COUNTBLANK", "COUNTIF", "MAX", "MAXA", "MEDIAN", "MIN", "MINA", "RANGE", "STDEV", "STDEVA", "STDEVP",
        "STDEVPA", "VAR", "VARA", "VARP", "VARPA",
    };
    for (const char* name : names)
        EXPECT_TRUE(engine.Functions().Contains(std::string_view(name))) << name;
    EXPECT_EQ(engine.Functions().Size(), std::size(names));
}
