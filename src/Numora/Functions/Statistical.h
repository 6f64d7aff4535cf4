#pragma once
// The statistical functions (AVERAGE to VARPA). Their "A" forms count texts and missing values as 0
// and booleans as 0 or 1; the others count numbers only.
#include "Numora/Expression.h"
#include "Numora/Functions/Tally.h"

namespace Numora {

class Numora;

class Statistical {
public:
    static void Register(Numora& engine);
    // Adds every argument to a tally: each item of a range, else the argument's value.
    [[nodiscard]] static Functions::Tally GetTally(const Parameters& arguments, bool numbersOnly);
    [[nodiscard]] static Functions::ExtendedTally GetExtendedTally(const Parameters& arguments, bool numbersOnly);
};

} // namespace Numora
