// Inputs that once broke the formula engine, or that sit at its limits (found by fuzzing or in
// review): each must end in a value or a Numora::Error, never a crash or a sanitizer report.
#include "FormulaTestSupport.h"

#include <gtest/gtest.h>

using NumoraTest::Eval;

TEST(NumoraFuzzRegression, HostileInputsEndInAValueOrAnError)
{
    const std::string inputs[] = {
        std::string("\0", 1),
        std::string("1+\0", 3),
        "\xff\xfe\xfd",                  // not UTF-8
        "\"\xed\xa0\x80\"",              // an encoded surrogate
        "LEN(\"\xf0\x9f\x98\x80\xf0\x9f\x98\")", // a cut-off sequence
        "MID(\"\xf0\x9f\x98\x80\",2,1)&\"\"", // half of a pair
        "PROPER(CHAR(55357))",
        "UPPER(CHAR(56832)&CHAR(55357))",
        "1e99999999999999999999",
        "1e-99999999999999999999",
        "99999999999999999999999999999999999999999999999999999999999%",
        "ROUND(1E+308*10, 2)",
        "ROUND(-1E-308/1E+10, 15)",
        "TEXT(1E+308, \"#,##0.00\")",
        "TEXT(-1E-300, \"0.00E+000\")",
        "TEXT(123, \"0000000000000000000000000000000000000000000000000000000000000.0\")",
        "TEXT(5, \"E+\")",
        "TEXT(5, \"\\\\\")",
        "TEXT(5, \"'\")",
        "TEXT(5, \";;;\")",
        "TEXT(9.9999999999999999, \"0\")",
        "TEXT(0/0, \"0\")",
        "REPT(REPT(\"ab\", 16000), 16000)",
        "SUBSTITUTE(REPT(\"a\", 30000), \"a\", REPT(\"b\", 30000))",
        "MID(\"abc\", 2147483647, 2147483647)",
        "REPLACE(\"abc\", -2147483648, 1, \"x\")",
        "FIND(\"a\", \"abc\", 1E+300)",
        "LEFT(\"abc\", -1E+300)",
        "CHAR(1E+300)",
        "RANDBETWEEN(-1E+300, 1E+300)",
        "#99/99/9999#",
        "#0001-01-01#-1E+300",
        "T(#12/31/9999 23:59:59#+1E+300)",
        "MEDIAN(0/0, 0/0, 1/0, -1/0, 1)",
        "STDEV(1E+308, -1E+308, 1E+308)",
        "VALUE(\"((1))\")",
        "VALUE(\"1,,,,2\")",
        "VALUE(\"-\")",
        "\"\"\"",
        "#",
        "((((((",
        "))))))",
        "ABS(((((((",
        "SUM(" + std::string(3000, '1') + ")",
        std::string(300, '(') + std::string(300, ')'),
        std::string(5000, '-'),
    };
    for (const std::string& input : inputs)
        EXPECT_NO_THROW((void)Eval(input)) << input;
}
