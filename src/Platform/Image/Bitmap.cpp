/*
 * Keeps a picture as one flat byte array, four bytes per pixel, and numbers each new bitmap from a
 * shared atomic counter. Sizes are clamped before the array is allocated from them, so a negative
 * size gives an empty array. At and Set share one offset formula, while Fill walks the array
 * directly. After a run of Set calls the caller reports the change with MarkChanged.
 */
#include "Platform/Image/Bitmap.h"

#include <atomic>
#include <cassert>
#include <cstddef>

namespace Platform::Image {

namespace {

std::uint64_t NextBitmapId()
{
    // Relaxed order is enough: only the uniqueness of the number matters, and no other data is
    // published through it.
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

int NonNegative(int value) { return value < 0 ? 0 : value; }

}  // namespace

Bitmap::Bitmap(int width, int height)
    : m_width(NonNegative(width)),
      m_height(NonNegative(height)),
      m_id(NextBitmapId()),
      m_pixels(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4, 0)
{
}

Bitmap::Bitmap(int width, int height, std::vector<std::uint8_t> rgba)
    : m_width(NonNegative(width)), m_height(NonNegative(height)), m_id(NextBitmapId()), m_pixels(std::move(rgba))
{
    assert(m_pixels.size() == static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4);
}

// The copy's version starts again at 1; the new id keeps it apart from the source.
Bitmap::Bitmap(const Bitmap& other)
    : m_width(other.m_width), m_height(other.m_height), m_id(NextBitmapId()), m_pixels(other.m_pixels)
{
}

Pixel Bitmap::At(int x, int y) const
{
    assert(x >= 0 && y >= 0 && x < m_width && y < m_height);
    // With width 10, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92. Widening before the
    // multiplication keeps it out of int range limits.
    const std::size_t offset = (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)) * 4;
    return {m_pixels[offset], m_pixels[offset + 1], m_pixels[offset + 2], m_pixels[offset + 3]};
}

void Bitmap::Set(int x, int y, Pixel pixel)
{
    assert(x >= 0 && y >= 0 && x < m_width && y < m_height);
    const std::size_t offset = (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)) * 4;
    m_pixels[offset] = pixel.r;
    m_pixels[offset + 1] = pixel.g;
    m_pixels[offset + 2] = pixel.b;
    m_pixels[offset + 3] = pixel.a;
}

void Bitmap::Fill(Pixel pixel)
{
    for (std::size_t offset = 0; offset < m_pixels.size(); offset += 4) {
        m_pixels[offset] = pixel.r;
        m_pixels[offset + 1] = pixel.g;
        m_pixels[offset + 2] = pixel.b;
        m_pixels[offset + 3] = pixel.a;
    }
    MarkChanged();
}

BitmapPtr MakeBitmap(int width, int height) { return std::make_shared<Bitmap>(width, height); }

}  // namespace Platform::Image
