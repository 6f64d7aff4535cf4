#pragma once
// Plane geometry of the node tree: vectors, rectangles and 2D affine transforms.
//
// Engine space is y-up: x to the right, y upwards, angles counter-clockwise in degrees. World space
// of a screen canvas is screen pixels with the origin at the bottom-left corner of the screen.
#include <cmath>

namespace Platform::Scene {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    friend bool operator==(const Vec2&, const Vec2&) = default;
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    // Component-wise product.
    [[nodiscard]] constexpr Vec2 Scaled(Vec2 o) const { return {x * o.x, y * o.y}; }
    [[nodiscard]] static constexpr Vec2 Lerp(Vec2 a, Vec2 b, Vec2 t)
    {
        return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
    }
};

// An axis-aligned rectangle: `x`, `y` is the minimum corner (bottom-left in y-up space).
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    friend bool operator==(const Rect&, const Rect&) = default;
    [[nodiscard]] constexpr float XMax() const { return x + width; }
    [[nodiscard]] constexpr float YMax() const { return y + height; }
    [[nodiscard]] constexpr Vec2 Min() const { return {x, y}; }
    [[nodiscard]] constexpr Vec2 Size() const { return {width, height}; }
    [[nodiscard]] constexpr bool Contains(Vec2 p) const
    {
        return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
    }
    // The overlap of two rectangles; an empty rectangle (size 0) when they do not overlap.
    [[nodiscard]] Rect Intersect(const Rect& o) const
    {
        const float x0 = std::fmax(x, o.x), y0 = std::fmax(y, o.y);
        const float x1 = std::fmin(XMax(), o.XMax()), y1 = std::fmin(YMax(), o.YMax());
        if (x1 <= x0 || y1 <= y0) return {x0, y0, 0.0f, 0.0f};
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

// p' = (a * p.x + c * p.y + tx, b * p.x + d * p.y + ty)
struct Affine {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    [[nodiscard]] constexpr Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    [[nodiscard]] constexpr Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    [[nodiscard]] constexpr Affine operator*(const Affine& o) const
    {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    [[nodiscard]] constexpr float Determinant() const { return a * d - b * c; }
    // The inverse; a degenerate transform (zero scale) inverts to the identity.
    [[nodiscard]] Affine Inverse() const
    {
        const float det = Determinant();
        if (std::fabs(det) < 1e-12f) return {};
        const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    // Translation, then rotation by `degrees` counter-clockwise, then scale.
    [[nodiscard]] static Affine Compose(Vec2 translation, float degrees, Vec2 scale)
    {
        const double radians = degrees * 3.14159265358979323846 / 180.0;
        const float cs = static_cast<float>(std::cos(radians)), sn = static_cast<float>(std::sin(radians));
        return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, translation.x, translation.y};
    }
};

// Angle in [0, 360).
[[nodiscard]] inline float NormalizeDegrees(float degrees)
{
    float r = std::fmod(degrees, 360.0f);
    if (r < 0.0f) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

}  // namespace Platform::Scene
