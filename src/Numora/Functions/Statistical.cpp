/*
 * Registers the statistical functions with an engine. Most of them build a new tally from their
 * arguments on each call and read one result from it, so calls share no totals. COUNTBLANK and
 * COUNTIF loop over the values themselves, since they test items instead of adding them up, and
 * MEDIAN uses the extended tally that keeps the numbers.
 */
#include "Numora/Functions/Statistical.h"

#include "Numora/Numora.h"

namespace Numora {

namespace {

// Shared by both tally types. Which values count is left to the tally's AddValue; this only
// expands ranges, and an argument without a range is evaluated to a single value.
template <typename TallyType>
TallyType Gather(const Parameters& arguments, bool numbersOnly)
{
    TallyType tally(numbersOnly);
    for (const ExpressionPtr& argument : arguments) {
        if (const std::vector<Value>* range = argument->GetRange()) {
            for (const Value& item : *range)
                tally.AddValue(item);
        } else {
            tally.AddValue(argument->Evaluate());
        }
    }
    return tally;
}

// A text of spaces is not blank, and neither are 0 and FALSE.
bool IsBlank(const Value& value)
{
    return value.IsNone() || (value.GetKind() == Value::Kind::Text && value.AsText().empty());
}

// The lambda runs after this function has returned, so it copies the flag and the member pointer.
// The pointer selects which result of the finished tally is returned.
void RegisterTally(Numora& engine, const char* name, bool numbersOnly, double (Functions::Tally::*result)() const)
{
    engine.RegisterFunction(name, 1, Numora::AnyNumber, [numbersOnly, result](const Parameters& p) {
        return Value((Statistical::GetTally(p, numbersOnly).*result)());
    });
}

} // namespace

Functions::Tally Statistical::GetTally(const Parameters& arguments, bool numbersOnly)
{
    return Gather<Functions::Tally>(arguments, numbersOnly);
}

Functions::ExtendedTally Statistical::GetExtendedTally(const Parameters& arguments, bool numbersOnly)
{
    return Gather<Functions::ExtendedTally>(arguments, numbersOnly);
}

void Statistical::Register(Numora& engine)
{
    using Functions::Tally;
    // For the arguments 2, "x" and TRUE, AVERAGE sees only the 2 and gives 2, while AVERAGEA gives
    // (2 + 0 + 1) / 3 = 1.
    RegisterTally(engine, "AVERAGE", true, &Tally::Average);
    RegisterTally(engine, "AVERAGEA", false, &Tally::Average);
    RegisterTally(engine, "COUNT", true, &Tally::Count);
    RegisterTally(engine, "COUNTA", false, &Tally::Count);
    engine.RegisterFunction("COUNTBLANK", 1, Numora::AnyNumber, [](const Parameters& p) {
        double blanks = 0;
        for (const ExpressionPtr& argument : p) {
            if (const std::vector<Value>* range = argument->GetRange()) {
                for (const Value& item : *range)
                    blanks += IsBlank(item) ? 1 : 0;
            } else {
                blanks += IsBlank(argument->Evaluate()) ? 1 : 0;
            }
        }
        return Value(blanks);
    });
    engine.RegisterFunction("COUNTIF", 2, [](const Parameters& p) {
        const std::vector<Value>* range = p[0]->GetRange();
        // Without a range the count is 0, and the criteria are not even evaluated.
        if (!range)
            return Value(0.0);
        Value criteria = p[1]->Evaluate();
        if (criteria.GetKind() != Value::Kind::Text)
            throw Error("COUNTIF needs its criteria as a text.");
        // One separate engine, built with its defaults, parses the conditions for the whole range.
        Numora fresh;
        double count = 0;
        for (const Value& item : *range) {
            // A blank item would leave the condition without a left side.
            if (IsBlank(item))
                continue;
            // The item's text and the criteria are joined into one formula: 5 with ">3" is
            // evaluated as 5>3. The criteria therefore have to start with an operator.
            std::u16string formula = ToText(item) + criteria.AsText();
            if (fresh.Parse(formula)->EvaluateBoolean())
                ++count;
        }
        return Value(count);
    });
    RegisterTally(engine, "MAX", true, &Tally::Maximum);
    // The zeros that stand for texts take part here: for -5 and "x", MAX gives -5 but MAXA gives
    // 0.
    RegisterTally(engine, "MAXA", false, &Tally::Maximum);
    engine.RegisterFunction("MEDIAN", 1, Numora::AnyNumber, [](const Parameters& p) {
        return Value(GetExtendedTally(p, true).Median());
    });
    RegisterTally(engine, "MIN", true, &Tally::Minimum);
    RegisterTally(engine, "MINA", false, &Tally::Minimum);
    RegisterTally(engine, "RANGE", true, &Tally::Range);
    RegisterTally(engine, "STDEV", true, &Tally::Std);
    RegisterTally(engine, "STDEVA", false, &Tally::Std);
    RegisterTally(engine, "STDEVP", true, &Tally::StdP);
    RegisterTally(engine, "STDEVPA", false, &Tally::StdP);
    RegisterTally(engine, "VAR", true, &Tally::Var);
    RegisterTally(engine, "VARA", false, &Tally::Var);
    RegisterTally(engine, "VARP", true, &Tally::VarP);
    RegisterTally(engine, "VARPA", false, &Tally::VarP);
}

} // namespace Numora
