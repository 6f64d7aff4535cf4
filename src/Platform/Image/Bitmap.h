#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Platform::Image {

// One RGBA8 pixel, straight alpha.
struct Pixel {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    friend bool operator==(const Pixel&, const Pixel&) = default;
};

// A picture in CPU memory: RGBA8, straight alpha, rows top to bottom, no padding (stride = width * 4).
//
// Bitmaps are shared (`BitmapPtr`): a draw list, a sprite and a texture cache may all hold the same
// one. Every bitmap has a process-unique `Id()`; `Version()` starts at 1 and grows with every
// `MarkChanged()`, so a renderer keys its texture cache on the id and uploads again when the version
// it holds is older. Whoever writes into `MutablePixels()` calls `MarkChanged()` afterwards.
class Bitmap {
public:
    // A transparent black bitmap. Negative sizes are treated as 0.
    Bitmap(int width, int height);
    // Takes `rgba` as the pixels; its size must be width * height * 4 (asserted).
    Bitmap(int width, int height, std::vector<std::uint8_t> rgba);

    Bitmap(const Bitmap& other);  // a copy gets a new id
    Bitmap& operator=(const Bitmap&) = delete;

    [[nodiscard]] int Width() const { return m_width; }
    [[nodiscard]] int Height() const { return m_height; }
    [[nodiscard]] bool Empty() const { return m_width == 0 || m_height == 0; }
    [[nodiscard]] std::uint64_t Id() const { return m_id; }
    [[nodiscard]] std::uint64_t Version() const { return m_version; }

    [[nodiscard]] std::span<const std::uint8_t> Pixels() const { return m_pixels; }
    [[nodiscard]] std::span<std::uint8_t> MutablePixels() { return m_pixels; }
    void MarkChanged() { ++m_version; }

    // Pixel access; coordinates must be inside the bitmap (asserted).
    [[nodiscard]] Pixel At(int x, int y) const;
    void Set(int x, int y, Pixel pixel);  // does not call MarkChanged
    void Fill(Pixel pixel);               // calls MarkChanged

private:
    int m_width = 0;
    int m_height = 0;
    std::uint64_t m_id = 0;
    std::uint64_t m_version = 1;
    std::vector<std::uint8_t> m_pixels;
};

using BitmapPtr = std::shared_ptr<Bitmap>;
using ConstBitmapPtr = std::shared_ptr<const Bitmap>;

[[nodiscard]] BitmapPtr MakeBitmap(int width, int height);

}  // namespace Platform::Image
