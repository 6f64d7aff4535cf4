#pragma once

namespace Render::Structs {

// A colour as read from a colour text: r, g and b are the channel values as written (0 to 255 for
// well-formed input, never clamped), a the opacity as written (1 for opaque).
struct ColorRgba {
    int r = 0;
    int g = 0;
    int b = 0;
    float a = 0;

    friend bool operator==(const ColorRgba&, const ColorRgba&) = default;
};

} // namespace Render::Structs
