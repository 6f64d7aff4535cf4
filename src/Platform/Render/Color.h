#pragma once

namespace Platform {

// A colour with straight (not premultiplied) alpha; each channel 0..1.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    friend bool operator==(const Color&, const Color&) = default;

    [[nodiscard]] constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    // Channel-wise product: a tint applied to a colour.
    [[nodiscard]] constexpr Color operator*(const Color& other) const
    {
        return {r * other.r, g * other.g, b * other.b, a * other.a};
    }

    static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Transparent() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
};

}  // namespace Platform
