#pragma once
// Running totals over the values of a function's arguments: count, sum, minimum, maximum and the
// variance by Welford's running mean, which stays exact for equal values (the variance of three
// equal numbers is 0, not a rounding residue or NaN).
#include "Numora/Value.h"

#include <vector>

namespace Numora::Functions {

class Tally {
public:
    // numbersOnly: only numbers count (missing values are skipped, texts and booleans ignored);
    // otherwise missing values and texts count as 0 and booleans as 0 or 1.
    explicit Tally(bool numbersOnly) : _numbersOnly(numbersOnly) {}
    virtual ~Tally() = default;

    virtual void AddValue(const Value& value);

    [[nodiscard]] double Count() const { return _cnt; }
    [[nodiscard]] double Sum() const { return _sum; }
    [[nodiscard]] double Average() const { return _sum / _cnt; }
    [[nodiscard]] double Minimum() const { return _min; }
    [[nodiscard]] double Maximum() const { return _max; }
    [[nodiscard]] double Range() const { return _max - _min; }
    // 0 when fewer than two values were added; never below 0.
    [[nodiscard]] double VarP() const;
    [[nodiscard]] double Var() const;
    [[nodiscard]] double StdP() const;
    [[nodiscard]] double Std() const;

protected:
    virtual void AddNumber(double number);

private:
    double _sum = 0;
    double _mean = 0;
    double _m2 = 0; // sum of squared distances from the running mean
    double _cnt = 0;
    double _min = 0;
    double _max = 0;
    bool _numbersOnly;
};

// A tally that also keeps every number, for the median.
class ExtendedTally final : public Tally {
public:
    using Tally::Tally;
    // The middle number (the mean of the two middle ones for an even count); 0 when there are none.
    [[nodiscard]] double Median() const;

protected:
    void AddNumber(double number) override;

private:
    std::vector<double> _vals;
};

} // namespace Numora::Functions
