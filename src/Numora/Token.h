#pragma once
// Tokens of the formula tokenizer. The numeric values of the enumerations are fixed.
#include "Numora/Value.h"

namespace Numora {

enum class TKID {
    GT = 0, LT = 1, GE = 2, LE = 3, EQ = 4, NE = 5, ADD = 6, SUB = 7, MUL = 8, DIV = 9, DIVINT = 10, MOD = 11,
    POWER = 12, OPEN = 13, CLOSE = 14, END = 15, COMMA = 16, PERIOD = 17, ATOM = 18,
};

enum class TKTYPE { COMPARE = 0, ADDSUB = 1, MULDIV = 2, POWER = 3, GROUP = 4, LITERAL = 5, IDENTIFIER = 6 };

struct Token {
    TKID ID = TKID::ATOM;
    TKTYPE Type = TKTYPE::IDENTIFIER;
    // The literal's value or the identifier's name; none for symbols.
    ::Numora::Value Value;
};

} // namespace Numora
