#pragma once
// Colour texts of the game description: "#rgb", "#rrggbb" (hex digits in either case),
// "rgb(r, g, b)", "rgba(r, g, b, a)" and the hsl forms, whose three numbers are taken as r, g, b
// as they stand. Anything else reads as (0, 0, 0, 0) with a debug line.
#include "Render/Structs/ColorRgba.h"

#include <string>
#include <string_view>

namespace Render::Utils {

struct Color {
    [[nodiscard]] static Structs::ColorRgba ToRGBAObj(std::string_view text);
    // "#RRGGBB", each channel at least two upper-case hex digits.
    [[nodiscard]] static std::string ToHex(std::string_view text);
    // "#RRGGBBAA" with AA the ceiling of a x 255.
    [[nodiscard]] static std::string ToRGBAHex(std::string_view text);
};

} // namespace Render::Utils
