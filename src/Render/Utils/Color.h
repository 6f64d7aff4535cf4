#pragma once
// Colour texts of the game description: "#rgb", "#rrggbb" (hex digits in either case),
// "rgb(r, g, b)", "rgba(r, g, b, a)" and the hsl forms, whose three numbers are taken as r, g, b
// as they stand. Anything else reads as (0, 0, 0, 0) with a debug line.
#include "Platform/Render/Color.h"
#include "Render/Structs/ColorRgba.h"

#include <optional>
#include <string>
#include <string_view>

namespace Render::Utils {

struct Color {
    [[nodiscard]] static Structs::ColorRgba ToRGBAObj(std::string_view text);
    // "#RRGGBB": each channel clamped to 0..255, two upper-case hex digits.
    [[nodiscard]] static std::string ToHex(std::string_view text);
    // "#RRGGBBAA" with AA the ceiling of a x 255; every channel clamped to 0..255.
    [[nodiscard]] static std::string ToRGBAHex(std::string_view text);
    // An engine colour from "#RRGGBB" (opaque) or "#RRGGBBAA"; none for any other text.
    [[nodiscard]] static std::optional<Platform::Color> FromHex(std::string_view hex);
};

} // namespace Render::Utils
