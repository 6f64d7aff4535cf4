/*
 * Collects numbers one at a time and derives the statistics from running totals. AddValue decides
 * by kind what counts and hands the number to the virtual AddNumber, so the extended tally applies
 * the same choice while also storing each number.
 */
#include "Numora/Functions/Tally.h"

#include <algorithm>
#include <cmath>

namespace Numora::Functions {

void Tally::AddValue(const Value& value)
{
    switch (value.GetKind()) {
    case Value::Kind::Number: AddNumber(value.AsNumber()); return;
    case Value::Kind::Integer: AddNumber(value.AsInteger()); return;
    case Value::Kind::None:
    case Value::Kind::Text:
        if (!_numbersOnly)
            AddNumber(0);
        return;
    case Value::Kind::Boolean:
        if (!_numbersOnly)
            AddNumber(value.AsBoolean() ? 1 : 0);
        return;
    default: return; // dates and objects are not counted
    }
}

void Tally::AddNumber(double number)
{
    _sum += number;
    _cnt += 1;
    // The order matters: the count is raised before it divides, and the squared sum multiplies the
    // distance from the old mean by the distance from the new one. For 2, 4 and 6, _m2 goes 0, 2,
    // 8.
    const double delta = number - _mean;
    _mean += delta / _cnt;
    _m2 += delta * (number - _mean);
    // The first number replaces the initial zeros, which would otherwise be the minimum of 3 and
    // 5.
    if (_cnt == 1) {
        _min = _max = number;
    } else {
        _min = std::min(_min, number);
        _max = std::max(_max, number);
    }
}

double Tally::VarP() const { return _cnt <= 1 ? 0 : std::max(0.0, _m2 / _cnt); }
// Divides by one less than the count, for a sample: 2, 4 and 6 give 8 / 2 = 4, where VarP gives 8
// / 3.
double Tally::Var() const { return _cnt <= 1 ? 0 : std::max(0.0, _m2 / (_cnt - 1)); }
double Tally::StdP() const { return std::sqrt(VarP()); }
double Tally::Std() const { return std::sqrt(Var()); }

void ExtendedTally::AddNumber(double number)
{
    Tally::AddNumber(number);
    _vals.push_back(number);
}

double ExtendedTally::Median() const
{
    if (_vals.empty())
        return 0;
    // Sorts a copy, since the method is const and _vals keeps its order of arrival.
    std::vector<double> sorted = _vals;
    // A total order (NaN after every number), so sorting is defined for any input.
    std::sort(sorted.begin(), sorted.end(), [](double a, double b) {
        if (std::isnan(a) || std::isnan(b))
            return !std::isnan(a) && std::isnan(b);
        return a < b;
    });
    size_t middle = sorted.size() / 2;
    // For 1, 3, 5 and 7, middle is 2, so the numbers at indexes 1 and 2 give 4.
    return sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

} // namespace Numora::Functions
