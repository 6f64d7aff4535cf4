#pragma once
// Design space (origin top left, y downwards, 1920 x 1080 by default) to canvas coordinates
// (origin at the centre, y upwards).

namespace Render::Utils {

struct CanvasPoint {
    float x = 0;
    float y = 0;
    friend bool operator==(const CanvasPoint&, const CanvasPoint&) = default;
};

struct Position {
    // (x - centreX, centreY - y).
    [[nodiscard]] static CanvasPoint WebConvertToCanvas(float x, float y, float centreX, float centreY)
    {
        return {x - centreX, centreY - y};
    }
    // The canvas centre of a w x h box whose top left corner is at (x, y) on the default design
    // canvas; a coordinate below 0 is passed through unchanged.
    [[nodiscard]] static CanvasPoint WebConvertToCanvas(CanvasPoint position, CanvasPoint size)
    {
        return {position.x < 0 ? position.x : position.x - 960 + size.x / 2,
                position.y < 0 ? position.y : 540 - position.y - size.y / 2};
    }
};

} // namespace Render::Utils
