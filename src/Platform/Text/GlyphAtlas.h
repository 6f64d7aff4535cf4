#pragma once

#include "Platform/Image/Bitmap.h"
#include "Platform/Render/DrawList.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Platform::Text {

// Glyph images packed into shared pages (white, coverage in alpha) by shelves. A full page is kept
// and a new one started, so uv rectangles handed out stay valid for the atlas's lifetime.
class GlyphAtlas {
public:
    struct Slot {
        Image::ConstBitmapPtr page;
        Render::UvRect uv;
    };

    explicit GlyphAtlas(int pageSize = 1024);

    // Copies a width x height coverage image (one byte per pixel, rows `pitch` bytes apart).
    // Returns nullopt for an empty image or one larger than a page.
    [[nodiscard]] std::optional<Slot> Add(int width, int height, std::span<const std::uint8_t> coverage, int pitch);

    [[nodiscard]] std::size_t PageCount() const { return m_pages.size(); }

private:
    static constexpr int kPadding = 1;

    int m_pageSize;
    std::vector<Image::BitmapPtr> m_pages;
    int m_shelfX = 0;
    int m_shelfY = 0;
    int m_shelfHeight = 0;
};

}  // namespace Platform::Text
