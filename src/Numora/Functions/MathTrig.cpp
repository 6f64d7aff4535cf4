/*
 * Supplies the engine's mathematical functions, plus the decimal rounding, random draws and
 * criteria matching behind them. Register binds each name to a lambda that evaluates its argument
 * nodes, mostly as numbers, and returns a value. The lambdas for random numbers and SUMIF keep a
 * reference to the engine, so they must not be called after it is gone. SUMIF tests each item
 * through ValueSatisfiesCriteria, which may build a small formula and run it through that same
 * engine.
 */
#include "Numora/Functions/MathTrig.h"

#include "Numora/Functions/Statistical.h"
#include "Numora/Functions/Tally.h"
#include "Numora/Numora.h"
#include "Numora/Unicode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>

namespace Numora {

namespace {

// The first maximal run of word characters, followed by a run of others and another word run: the
// three groups of the pattern (\w+)(\W+)(\w+) at its leftmost match.
struct CriteriaParts {
    std::u16string_view Left, Operator, Right;
};

// For "5>=10" the indexes stop at 0, 1, 3 and 5, giving "5", ">=" and "10". The parts are views
// into text, so they last only as long as its characters do.
std::optional<CriteriaParts> SplitComparison(std::u16string_view text)
{
    size_t i = 0;
    while (i < text.size() && !Unicode::IsWordCharacter(text[i]))
        ++i;
    size_t j = i;
    while (j < text.size() && Unicode::IsWordCharacter(text[j]))
        ++j;
    size_t k = j;
    while (k < text.size() && !Unicode::IsWordCharacter(text[k]))
        ++k;
    // Without a first word, an operator or a second word there is no comparison to split.
    if (i == j || j == k || k == text.size())
        return std::nullopt;
    size_t l = k;
    while (l < text.size() && Unicode::IsWordCharacter(text[l]))
        ++l;
    return CriteriaParts{text.substr(i, j - i), text.substr(j, k - j), text.substr(k, l - k)};
}

// "*" stands for any run of characters; everything else for itself, ignoring case.
bool WildcardMatch(std::u16string_view text, std::u16string_view pattern)
{
    // Only the latest star is remembered. On a mismatch it swallows one more character and
    // matching resumes behind it: with "a*b" on "abcb", the star first takes nothing, then "b",
    // then "bc", and the last "b" matches.
    size_t t = 0, p = 0, starAt = std::u16string_view::npos, resumeAt = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = t;
        } else if (p < pattern.size() && Unicode::EqualsIgnoreCase(text.substr(t, 1), pattern.substr(p, 1))) {
            ++t;
            ++p;
        } else if (starAt != std::u16string_view::npos) {
            p = starAt + 1;
            t = ++resumeAt;
        } else {
            return false;
        }
    }
    // Stars left at the end of the pattern match an empty run.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

void RegisterUnary(Numora& engine, const char* name, double (*function)(double))
{
    engine.RegisterFunction(name, 1, [function](const Parameters& p) { return Value(function(p[0]->EvaluateNumber())); });
}

} // namespace

// Rounds on the decimal digits rather than the binary value. With 2.675 and 2 digits, the text is
// 2.67500000000000e+00, kept is 3, whole is 267 and the rest is exactly half; 267 is odd, so the
// result is 268e-2, or 2.68.
double MathTrig::Round(double value, int digits, Rounding rounding)
{
    if (!std::isfinite(value) || value == 0)
        return value;
    // Keeps the sums and the negation of digits below from overflowing. The limits lie beyond the
    // decimal exponents of a double, so clamping does not alter the result.
    digits = std::clamp(digits, -400, 400);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", value); // [-]d.dddddddddddddde[+-]x
    const bool negative = buffer[0] == '-';
    const char* mantissa = buffer + (negative ? 1 : 0);
    std::string significant;
    significant.push_back(mantissa[0]);
    significant.append(mantissa + 2, 14);
    // One digit, the point, 14 digits and the "e" take 17 characters, so the exponent's sign is at
    // index 17.
    const int exponent = std::atoi(mantissa + 17);
    const int kept = exponent + 1 + digits; // significant digits at places of 10^-digits and above
    // All 15 digits stay, so there is nothing to round.
    if (kept >= 15)
        return value;
    unsigned long long whole = 0;
    for (int i = 0; i < kept; ++i)
        whole = whole * 10 + static_cast<unsigned long long>(significant[static_cast<size_t>(i)] - '0');
    // When kept is zero or less, whole is 0 and all the digits count as dropped.
    std::string_view rest = std::string_view(significant).substr(static_cast<size_t>(std::max(kept, 0)));
    const bool exact = rest.find_first_not_of('0') == std::string_view::npos;
    bool up = false;
    switch (rounding) {
    case Rounding::HalfToEven:
        // A negative kept means the value is below a tenth of the last kept place, so it can't
        // reach half. Without this test, 0.06 to 0 digits would round up to 1.
        if (kept >= 0 && !rest.empty() && rest[0] >= '5') {
            bool half = rest[0] == '5' && rest.substr(1).find_first_not_of('0') == std::string_view::npos;
            up = !half || whole % 2 == 1;
        }
        break;
    // The digits hold the magnitude, so rounding toward positive infinity raises it only for
    // positive values, and Floor raises it only for negative ones.
    case Rounding::Ceiling: up = !exact && !negative; break;
    case Rounding::Floor: up = !exact && negative; break;
    }
    if (up)
        ++whole;
    if (whole == 0)
        return negative && rounding == Rounding::Floor ? -0.0 : 0.0;
    // Reading the number back from decimal text gives the nearest double, without the error that
    // scaling by a power of ten could add.
    std::string text = (negative ? "-" : "") + std::to_string(whole) + "e" + std::to_string(-digits);
    return std::strtod(text.c_str(), nullptr);
}

// The result takes the sign of a, so -7 and 3 give -1; a zero b gives NaN.
double MathTrig::Mod(double a, double b) { return std::fmod(a, b); }

double MathTrig::RandomFraction(std::mt19937_64& random)
{
    // The top 53 bits fill a double's precision exactly, so the result is at least 0 and always
    // below 1.
    return static_cast<double>(random() >> 11) * 0x1.0p-53;
}

int MathTrig::RandomBetween(std::mt19937_64& random, int low, long long high)
{
    if (low > high)
        throw Error("RANDBETWEEN needs a lower bound that is not above the upper bound.");
    if (low == high)
        return low;
    // The distribution includes both its ends, so high - 1 makes the upper bound exclusive: 1 and
    // 6 draw from 1 to 5. Equal bounds have returned earlier, as the range would be empty.
    std::uniform_int_distribution<long long> draw(low, high - 1);
    return static_cast<int>(draw(random));
}

// The criteria's kind picks the test: a number asks for numeric equality, a text starting with =,
// < or > becomes a formula, a text with a star is a wildcard, and any other text must be equal
// ignoring case. None never matches, nor does an empty text as criteria.
bool MathTrig::ValueSatisfiesCriteria(const Value& value, const Value& criteria, Numora& engine)
{
    if (value.IsNone())
        return false;
    if (criteria.IsNumeric()) {
        if (!value.IsNumeric())
            throw Error("The criteria is a number but the value " + ToString(value) + " is not.");
        return ToNumber(value) == ToNumber(criteria);
    }
    if (criteria.GetKind() != Value::Kind::Text || criteria.AsText().empty())
        return false;
    const std::u16string& pattern = criteria.AsText();
    const std::u16string text = ToText(value);
    if (pattern[0] == '=' || pattern[0] == '<' || pattern[0] == '>') {
        // The value 5 with the criteria ">3" gives the formula 5>3.
        std::u16string formula = text + pattern;
        if (std::optional<CriteriaParts> parts = SplitComparison(formula)) {
            // Unless both sides are numbers they are quoted, so pear with "=apple" compares two
            // texts instead of reading the words as names. The quoted text is built separately
            // because the parts still point into formula.
            if (!ParseNumber(parts->Left) || !ParseNumber(parts->Right)) {
                std::u16string quoted = u"\"";
                quoted.append(parts->Left).append(u"\"").append(parts->Operator).append(u"\"");
                quoted.append(parts->Right).append(u"\"");
                formula = std::move(quoted);
            }
        }
        Value result = engine.Parse(formula)->Evaluate();
        if (result.GetKind() != Value::Kind::Boolean)
            throw Error("The criteria " + Unicode::ToUtf8(pattern) + " gives no true or false.");
        return result.AsBoolean();
    }
    if (pattern.find(u'*') != std::u16string::npos)
        return WildcardMatch(text, pattern);
    return Unicode::EqualsIgnoreCase(text, pattern);
}

void MathTrig::Register(Numora& engine)
{
    constexpr int Any = Numora::AnyNumber;
    RegisterUnary(engine, "ABS", [](double x) { return std::fabs(x); });
    RegisterUnary(engine, "ACOS", [](double x) { return std::acos(x); });
    RegisterUnary(engine, "ASIN", [](double x) { return std::asin(x); });
    RegisterUnary(engine, "ATAN", [](double x) { return std::atan(x); });
    engine.RegisterFunction("ATAN2", 2, [](const Parameters& p) {
        // The first argument is y and the second x. Reading y in its own statement fixes the order
        // of evaluation.
        double y = p[0]->EvaluateNumber();
        return Value(std::atan2(y, p[1]->EvaluateNumber()));
    });
    RegisterUnary(engine, "CEILING", [](double x) { return std::ceil(x); });
    RegisterUnary(engine, "COS", [](double x) { return std::cos(x); });
    RegisterUnary(engine, "COSH", [](double x) { return std::cosh(x); });
    RegisterUnary(engine, "EXP", [](double x) { return std::exp(x); });
    RegisterUnary(engine, "FLOOR", [](double x) { return std::floor(x); });
    // Cuts toward zero as TRUNC does, so -2.5 gives -2, whereas FLOOR gives -3.
    RegisterUnary(engine, "INT", [](double x) { return std::trunc(x); });
    RegisterUnary(engine, "LN", [](double x) { return std::log(x); });
    engine.RegisterFunction("LOG", 1, 2, [](const Parameters& p) {
        double x = p[0]->EvaluateNumber();
        if (p.size() < 2)
            return Value(std::log10(x));
        double base = p[1]->EvaluateNumber();
        // The dedicated functions avoid the rounding error of dividing two logarithms, which can
        // put the log of 1000 to base 10 just below 3.
        if (base == 10)
            return Value(std::log10(x));
        if (base == 2)
            return Value(std::log2(x));
        return Value(std::log(x) / std::log(base));
    });
    RegisterUnary(engine, "LOG10", [](double x) { return std::log10(x); });
    engine.RegisterFunction("PI", 0, [](const Parameters&) { return Value(std::numbers::pi); });
    engine.RegisterFunction("POWER", 2, [](const Parameters& p) {
        double base = p[0]->EvaluateNumber();
        return Value(std::pow(base, p[1]->EvaluateNumber()));
    });
    engine.RegisterFunction("RAND", 0, [&engine](const Parameters&) { return Value(RandomFraction(engine.Random())); });
    engine.RegisterFunction("RANDBETWEEN", 2, [&engine](const Parameters& p) {
        int low = p[0]->EvaluateInteger();
        int high = p[1]->EvaluateInteger();
        return Value(RandomBetween(engine.Random(), low, high));
    });
    engine.RegisterFunction("ROUND", 1, Any, [](const Parameters& p) {
        double value = p[0]->EvaluateNumber();
        // The last argument gives the digits; any between it and the first are not evaluated.
        int digits = p.size() >= 2 ? p.back()->EvaluateInteger() : 0;
        if (digits < 0 || digits > 15)
            throw Error("ROUND needs between 0 and 15 decimal places, not " + std::to_string(digits) + ".");
        return Value(Round(value, digits, Rounding::HalfToEven));
    });
    engine.RegisterFunction("SIGN", 1, [](const Parameters& p) {
        double x = p[0]->EvaluateNumber();
        if (std::isnan(x))
            throw Error("SIGN can't take NaN.");
        return Value(x > 0 ? 1 : x < 0 ? -1 : 0);
    });
    RegisterUnary(engine, "SIN", [](double x) { return std::sin(x); });
    RegisterUnary(engine, "SINH", [](double x) { return std::sinh(x); });
    RegisterUnary(engine, "SQRT", [](double x) { return std::sqrt(x); });
    engine.RegisterFunction("SUM", 1, Any, [](const Parameters& p) {
        return Value(Statistical::GetTally(p, false).Sum());
    });
    engine.RegisterFunction("SUMIF", 2, 3, [&engine](const Parameters& p) {
        const std::vector<Value>* range = p[0]->GetRange();
        if (!range)
            throw Error("SUMIF needs a range as its first argument.");
        Value criteria = p[1]->Evaluate();
        // With two arguments the tested range is also the one summed.
        const std::vector<Value>* sumRange = range;
        if (p.size() == 3) {
            sumRange = p[2]->GetRange();
            if (!sumRange)
                throw Error("SUMIF needs a range as its third argument.");
        }
        Functions::Tally tally(false);
        // Items are paired by position and the surplus of the longer range is ignored: 5 items
        // against 3 give 3 pairs.
        size_t pairs = std::min(range->size(), sumRange->size());
        for (size_t i = 0; i < pairs; ++i)
            if (ValueSatisfiesCriteria((*range)[i], criteria, engine))
                tally.AddValue((*sumRange)[i]);
        return Value(tally.Sum());
    });
    RegisterUnary(engine, "TAN", [](double x) { return std::tan(x); });
    RegisterUnary(engine, "TANH", [](double x) { return std::tanh(x); });
    RegisterUnary(engine, "TRUNC", [](double x) { return std::trunc(x); });
    engine.RegisterFunction("WEIGHTED", 2, [](const Parameters& p) {
        double a = p[0]->EvaluateNumber();
        return Value(a * p[1]->EvaluateNumber());
    });
}

} // namespace Numora
