#pragma once

#include "Platform/Text/GlyphAtlas.h"
#include "Platform/Text/TextLayout.h"

#include <map>
#include <set>
#include <string>

namespace Platform::Text {

// A font whose measures are simple arithmetic, for layout tests: every character advances
// `size` / 2 pixels (bold adds `size` / 10), combining marks advance 0 and join the cluster before
// them; ascender 0.8 x size, descender 0.2 x size, line height = size. Inked characters draw a solid
// box; white space has no ink. Glyph ids are the code points.
class FixedAdvanceFont final : public IFontFace {
public:
    FixedAdvanceFont(int size, FontStyle style, const Image::ConstBitmapPtr& solid);

    [[nodiscard]] FontMetrics Metrics() const override;
    [[nodiscard]] std::vector<ShapedGlyph> Shape(std::string_view text, std::size_t begin, std::size_t end) override;
    [[nodiscard]] std::optional<GlyphImage> Glyph(std::uint32_t glyph) override;

    [[nodiscard]] float Advance() const;

private:
    int m_size;
    FontStyle m_style;
    Image::ConstBitmapPtr m_solid;
};

// Serves FixedAdvanceFont for every name except those given as unknown.
class FixedAdvanceFontSource final : public IFontSource {
public:
    explicit FixedAdvanceFontSource(std::set<std::string, std::less<>> unknownNames = {});

    [[nodiscard]] std::shared_ptr<IFontFace> Face(std::string_view name, int size, FontStyle style) override;
    [[nodiscard]] std::string DefaultFontName() const override { return "Fixed"; }
    // Face() calls so far, by name (a test sees which font was asked for).
    [[nodiscard]] const std::map<std::string, int, std::less<>>& Requests() const { return m_requests; }

private:
    std::set<std::string, std::less<>> m_unknown;
    std::map<std::string, int, std::less<>> m_requests;
    Image::BitmapPtr m_solid;
};

}  // namespace Platform::Text
