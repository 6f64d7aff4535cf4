/*
 * Turns UTF-8 into glyphs whose ids are the code points and whose images stretch one white 1x1
 * bitmap. The source makes that bitmap once and shares it with the faces it creates. Shape settles
 * advances and clusters; Glyph later works from the id alone to a box, a mark's bar or nothing.
 */
#include "Platform/Text/FixedAdvanceFont.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace Platform::Text {

namespace {

bool IsMark(UChar32 codePoint)
{
    const auto mask = U_GET_GC_MASK(codePoint);
    return (mask & (U_GC_MN_MASK | U_GC_ME_MASK | U_GC_MC_MASK)) != 0;
}

}  // namespace

FixedAdvanceFont::FixedAdvanceFont(int size, FontStyle style, const Image::ConstBitmapPtr& solid)
    : m_size(size), m_style(style), m_solid(solid)
{
}

FontMetrics FixedAdvanceFont::Metrics() const
{
    const auto size = static_cast<float>(m_size);
    return {0.8f * size, 0.2f * size, size};
}

float FixedAdvanceFont::Advance() const
{
    // The style is a set of bits, so bold italic counts as bold too. At size 20 the advance is 12
    // when bold, otherwise 10.
    const bool bold = (static_cast<int>(m_style) & static_cast<int>(FontStyle::Bold)) != 0;
    return static_cast<float>(m_size) * (bold ? 0.6f : 0.5f);
}

std::vector<ShapedGlyph> FixedAdvanceFont::Shape(std::string_view text, std::size_t begin, std::size_t end)
{
    std::vector<ShapedGlyph> glyphs;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    auto offset = static_cast<int32_t>(begin);
    const auto limit = static_cast<int32_t>(end);
    std::uint32_t cluster = static_cast<std::uint32_t>(begin);
    while (offset < limit) {
        const auto start = static_cast<std::uint32_t>(offset);
        UChar32 codePoint = 0;
        U8_NEXT(bytes, offset, limit, codePoint);
        if (codePoint < 0) {
            codePoint = 0xFFFD;
        }
        // A mark with no glyph before it starts its own cluster and takes a full advance. For "e"
        // followed by U+0301, both glyphs get the cluster of the "e" and the second advances 0.
        const bool mark = IsMark(codePoint) && !glyphs.empty();
        if (!mark) {
            cluster = start;
        }
        glyphs.push_back({static_cast<std::uint32_t>(codePoint), cluster, mark ? 0.0f : Advance(), 0.0f, 0.0f});
    }
    return glyphs;
}

std::optional<GlyphImage> FixedAdvanceFont::Glyph(std::uint32_t glyph)
{
    const auto codePoint = static_cast<UChar32>(glyph);
    if (u_isUWhiteSpace(codePoint) || u_charType(codePoint) == U_CONTROL_CHAR) {
        return std::nullopt;
    }
    const auto size = static_cast<float>(m_size);
    if (IsMark(codePoint)) {
        // A small bar above the letter before it.
        return GlyphImage{m_solid, {}, -0.4f * size, 0.9f * size, 0.3f * size, 0.1f * size};
    }
    // The box is one pixel narrower than the advance, which leaves a gap between neighbours: at
    // size 20, regular, it is 9 wide and 12 high.
    return GlyphImage{m_solid, {}, 0.0f, 0.6f * size, Advance() - 1.0f, 0.6f * size};
}

FixedAdvanceFontSource::FixedAdvanceFontSource(std::set<std::string, std::less<>> unknownNames)
    : m_unknown(std::move(unknownNames)), m_solid(Image::MakeBitmap(1, 1))
{
    m_solid->Fill({255, 255, 255, 255});
}

std::shared_ptr<IFontFace> FixedAdvanceFontSource::Face(std::string_view name, int size, FontStyle style)
{
    // Counted before the unknown check, so refused names appear in Requests() as well.
    ++m_requests[std::string(name)];
    if (m_unknown.contains(name)) {
        return nullptr;
    }
    return std::make_shared<FixedAdvanceFont>(size, style, m_solid);
}

}  // namespace Platform::Text
