// The conditions of "scene", "if" and element jobs, and the choice of a branch.
#include "Render/Models/Scene.h"

#include "Render/Models/TypeString.h"
#include "Render/Utils/Number.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace Render::Models {

namespace {

using Structs::Game::Job;
using Structs::Game::JobCondition;
using Structs::Game::Json;
using Structs::Game::JobIf;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The first number written in the text ("-?\d+([.]\d+)?", with an exponent such as "E-05" when one
// follows, as formulas write very small and very large values) as a double; 0 when there is none.
double FirstNumber(std::string_view text)
{
    size_t begin = 0;
    while (begin < text.size() && !IsDigit(text[begin]))
        ++begin;
    if (begin == text.size())
        return 0;
    // Only a minus directly before the first digit counts: "a-5" gives -5, "- 5" gives 5, and
    // "3-5" gives 3 because the scan stops at the 3.
    if (begin > 0 && text[begin - 1] == '-')
        --begin;
    size_t end = begin + (text[begin] == '-' ? 1 : 0);
    while (end < text.size() && IsDigit(text[end]))
        ++end;
    // The point needs a digit on both sides, so "3." reads as 3 and ".5" as 5.
    if (end + 1 < text.size() && text[end] == '.' && IsDigit(text[end + 1])) {
        end += 2;
        while (end < text.size() && IsDigit(text[end]))
            ++end;
    }
    const size_t mantissaEnd = end;
    // The exponent is taken only when a digit follows the letter and its optional sign; otherwise
    // `end` stays behind the mantissa, so "2em" reads as 2 and "1E-05" is read whole.
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        if (exponent < text.size() && IsDigit(text[exponent])) {
            end = exponent;
            while (end < text.size() && IsDigit(text[end]))
                ++end;
        }
    }
    double value = 0;
    const char* first = text.data() + begin;
    const auto [stop, error] = std::from_chars(first, text.data() + end, value);
    (void)stop;
    // from_chars leaves `value` untouched when the number is out of range, so the result has to be
    // built here: "1e999" gives infinity, "-1e999" minus infinity, and "1e-999" zero.
    if (error == std::errc::result_out_of_range) {
        // Beyond the double range: infinity when the exponent grows the number, else zero.
        const bool negative = text[begin] == '-';
        const bool grows = end > mantissaEnd && text[mantissaEnd + 1] != '-';
        value = grows ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -value : value;
    }
    return value;
}

enum class Operator { Equal, NotEqual, Less, Greater, LessOrEqual, GreaterOrEqual, In, NotIn, Unknown };

// The match is exact, without trimming. A missing or unlisted operator makes the whole condition
// false, whatever the operands are.
Operator ReadOperator(const Structs::Game::Text& op)
{
    if (!op)
        return Operator::Unknown;
    const std::string& text = *op;
    if (text == "=")
        return Operator::Equal;
    if (text == "!=")
        return Operator::NotEqual;
    if (text == "<")
        return Operator::Less;
    if (text == ">")
        return Operator::Greater;
    if (text == "<=")
        return Operator::LessOrEqual;
    if (text == ">=")
        return Operator::GreaterOrEqual;
    if (text == "in" || text == "oneOf")
        return Operator::In;
    if (text == "notIn")
        return Operator::NotIn;
    return Operator::Unknown;
}

// Whether the list holds the number: a real of the same value, or an integer equal to the number
// with its fraction dropped.
bool ListHoldsNumber(const Json& list, double number)
{
    // With 2.7 an integer 2 matches and so does a real 2.7, but a real 2.0 does not. Items that
    // are texts are passed over, even when they spell a number.
    for (const Json& item : list) {
        if (item.is_number_float() && item.get<double>() == number)
            return true;
        if ((item.is_number_integer() || item.is_number_unsigned()) && item.get<double>() == std::trunc(number))
            return true;
    }
    return false;
}

// Only text items count: a list with the number 3 does not hold the text "3".
bool ListHoldsText(const Json& list, const std::string& text)
{
    for (const Json& item : list)
        if (item.is_string() && item.get_ref<const std::string&>() == text)
            return true;
    return false;
}

bool Holds(const JobCondition& condition, const Scene::JsonMap* parameters)
{
    return Scene::ConditionObjParse(condition.a.from, condition.b.from, condition.op, parameters);
}

bool BranchHolds(const JobIf& branch, const Scene::JsonMap* parameters)
{
    // A branch without conditions holds unconditionally, whatever its type, so branches listed
    // after it in the same job are not reached.
    if (!branch.conds || branch.conds->empty())
        return true;
    if (branch.type && *branch.type == "oneOf") {
        for (const JobCondition& condition : *branch.conds)
            if (Holds(condition, parameters))
                return true;
        return false;
    }
    // Every condition is evaluated, also after one that is false.
    bool all = true;
    // Holds stands left of && on purpose: the other way round, it would be skipped after the first
    // false condition. Evaluating operands has effects, such as a formula drawing from the
    // engine's random source or logging an error.
    for (const JobCondition& condition : *branch.conds)
        all = Holds(condition, parameters) && all;
    return all;
}

} // namespace

bool Scene::ConditionObjParse(const Structs::Game::JsonValue& a, const Structs::Game::JsonValue& b,
                              const Structs::Game::Text& op, const JsonMap* parameters)
{
    const Operator comparison = ReadOperator(op);
    if (comparison == Operator::Unknown)
        return false;
    // Operands without a text form make the condition false.
    if (!a || a->is_null() || a->is_object() || a->is_array() || a->is_discarded())
        return false;
    if (b && b->is_object())
        return false;

    // The unevaluated text of `a` picks the mode for =, !=, in and notIn: a "=" anywhere in it
    // means numbers. So "=1+1" equals "2.0" as 2 and 2, while a plain "2" differs from "2.0" as
    // text.
    const std::string aRaw = Utils::ScalarText(*a);
    const bool numeric = aRaw.find('=') != std::string::npos;
    const std::string aText = TypeString::Stringlize(aRaw, parameters);
    const double aNumber = FirstNumber(aText);

    // For a `b` that is not a list this stays empty, so "in" is false and "notIn" true.
    Json list = Json::array();
    std::string bText;
    double bNumber = 0;
    if (b && b->is_array()) {
        // Works on a copy, because text items are overwritten with their evaluated form and the
        // condition must keep its templates for the next evaluation.
        list = *b;
        for (Json& item : list)
            if (item.is_string())
                item = TypeString::Stringlize(item.get_ref<const std::string&>(), parameters);
    } else {
        // A missing `b` compares as an empty text and as 0.
        bText = b ? TypeString::Stringlize(Utils::ScalarText(*b), parameters) : std::string();
        bNumber = FirstNumber(bText);
    }

    // The four ordering operators compare numbers in either mode, so "10" is greater than "9", and
    // a text without digits counts as 0.
    switch (comparison) {
    case Operator::Equal: return numeric ? aNumber == bNumber : aText == bText;
    case Operator::NotEqual: return numeric ? aNumber != bNumber : aText != bText;
    case Operator::Less: return aNumber < bNumber;
    case Operator::Greater: return aNumber > bNumber;
    case Operator::LessOrEqual: return aNumber <= bNumber;
    case Operator::GreaterOrEqual: return aNumber >= bNumber;
    case Operator::In: return numeric ? ListHoldsNumber(list, aNumber) : ListHoldsText(list, aText);
    case Operator::NotIn: return numeric ? !ListHoldsNumber(list, aNumber) : !ListHoldsText(list, aText);
    case Operator::Unknown: break;
    }
    return false;
}

namespace {

// The `branchField` of the first branch that holds, of the first job with a branch list (with a
// non-empty one when `skipEmpty`), else that job's `elseField`; nothing without such a job.
template <class Field>
Field Choose(const std::vector<Job>& jobs, const Scene::JsonMap* parameters, bool skipEmpty, Field JobIf::*branchField,
             Field Structs::Game::JobElse::*elseField)
{
    // Only one job decides. If its branches all fail, its else part is the answer, even when that
    // is empty and a later job has a branch that would hold.
    for (const Job& job : jobs) {
        // For a job with an empty list followed by one with branches, `skipEmpty` decides who
        // answers: when false, the first job's else part; when true, the second job.
        if (!job.ifs || (skipEmpty && job.ifs->empty()))
            continue;
        for (const JobIf& branch : *job.ifs)
            if (BranchHolds(branch, parameters))
                return branch.*branchField;
        return job.elseObj.*elseField;
    }
    return std::nullopt;
}

} // namespace

Structs::Game::Text Scene::RunSceneIfJobs(const std::vector<JobRecord>& jobs, const JsonMap* parameters)
{
    return Choose(jobs, parameters, false, &JobIf::to, &Structs::Game::JobElse::to);
}

Structs::Game::Text Scene::RunSceneIfJobs(const List<JobRecord>& jobs, const JsonMap* parameters)
{
    return jobs ? RunSceneIfJobs(*jobs, parameters) : std::nullopt;
}

Scene::List<Scene::JobRecord> Scene::RunIfJobs(const std::vector<JobRecord>& jobs, const JsonMap* parameters)
{
    // Unlike the scene variant, this passes over jobs whose branch list is empty, so their else
    // jobs are not chosen.
    return Choose(jobs, parameters, true, &JobIf::jobs, &Structs::Game::JobElse::jobs);
}

Scene::List<Scene::JobRecord> Scene::RunIfJobs(const List<JobRecord>& jobs, const JsonMap* parameters)
{
    return jobs ? RunIfJobs(*jobs, parameters) : std::nullopt;
}

} // namespace Render::Models
