#include "Numora/Invariant.h"

#include <cmath>
#include <cstdio>

namespace Numora::Invariant {

namespace {

// printf's %g picks the same notation as the general form (scientific when the exponent is below -4
// or reaches the precision) and also writes at least two exponent digits; only the letter differs.
std::string General(double value, int precision)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0)
        return "0"; // also for -0
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
    std::string text(buffer);
    for (char& c : text)
        if (c == 'e')
            c = 'E';
    return text;
}

} // namespace

std::string ToString(double value) { return General(value, 15); }
std::string ToString(float value) { return General(static_cast<double>(value), 7); }
std::string ToString(bool value) { return value ? "True" : "False"; }
std::string ToString(long long value) { return std::to_string(value); }

} // namespace Numora::Invariant
