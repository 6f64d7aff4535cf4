/*
 * Packs glyph coverage images left to right on shelves, opening a new shelf when a row is full and
 * a new page when the height runs out. The shelf fields are a cursor into the last page, the one
 * still being written. Pages stay in the list and glyphs are not moved, so earlier slots keep
 * their place.
 */
#include "Platform/Text/GlyphAtlas.h"

namespace Platform::Text {

GlyphAtlas::GlyphAtlas(int pageSize) : m_pageSize(pageSize) {}

std::optional<GlyphAtlas::Slot> GlyphAtlas::Add(int width, int height, std::span<const std::uint8_t> coverage, int pitch)
{
    // The padding on both sides counts: a 1024-pixel page takes a glyph of at most 1022 pixels a
    // side.
    if (width <= 0 || height <= 0 || width + kPadding * 2 > m_pageSize || height + kPadding * 2 > m_pageSize) {
        return std::nullopt;
    }
    if (m_shelfX + width + kPadding * 2 > m_pageSize) {
        m_shelfX = 0;
        m_shelfY += m_shelfHeight;
        m_shelfHeight = 0;
    }
    if (m_pages.empty() || m_shelfY + height + kPadding * 2 > m_pageSize) {
        auto page = Image::MakeBitmap(m_pageSize, m_pageSize);
        auto pixels = page->MutablePixels();
        // Colour is filled in once per page; the copy below writes just the fourth byte of a
        // pixel, its alpha.
        for (std::size_t offset = 0; offset < pixels.size(); offset += 4) {
            pixels[offset] = pixels[offset + 1] = pixels[offset + 2] = 255;
        }
        m_pages.push_back(page);
        m_shelfX = m_shelfY = m_shelfHeight = 0;
    }
    Image::Bitmap& page = *m_pages.back();
    const int x = m_shelfX + kPadding;
    const int y = m_shelfY + kPadding;
    auto pixels = page.MutablePixels();
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const std::size_t target = (static_cast<std::size_t>(y + row) * static_cast<std::size_t>(m_pageSize) +
                                        static_cast<std::size_t>(x + column)) * 4 + 3;
            pixels[target] = coverage[static_cast<std::size_t>(row) * static_cast<std::size_t>(pitch) + static_cast<std::size_t>(column)];
        }
    }
    // Earlier slots may already refer to this page, so new pixels must be flagged.
    page.MarkChanged();
    m_shelfX += width + kPadding * 2;
    m_shelfHeight = std::max(m_shelfHeight, height + kPadding * 2);
    const auto size = static_cast<float>(m_pageSize);
    return Slot{m_pages.back(),
                {static_cast<float>(x) / size, static_cast<float>(y) / size, static_cast<float>(x + width) / size,
                 static_cast<float>(y + height) / size}};
}

}  // namespace Platform::Text
