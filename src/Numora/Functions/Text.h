#pragma once
// The text functions (CHAR to VALUE). Positions and lengths count UTF-16 units; a position or count
// outside the text is an error.
namespace Numora {

class Numora;

class Text {
public:
    // Longest text REPT makes, and SUBSTITUTE when it makes a text longer.
    static constexpr long long MaxRepeatLength = 32767;
    static void Register(Numora& engine);
};

} // namespace Numora
