#pragma once

#include "Platform/Image/Bitmap.h"
#include "Platform/Render/Color.h"
#include "Platform/Render/DrawList.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <list>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Text layout: fonts are reached through `IFontSource` / `IFontFace`, so the layout can be measured
// with the real fonts (`FontLibrary`, FreeType + HarfBuzz) or with `FixedAdvanceFont` in tests.
// Layout is synchronous; every measure below is a layout of the same text and style (served from the
// kept layouts when it was done before). Line height is the font's: baselines are
// lineHeight x lineSpacing apart, and n lines are ascender + descender + (n - 1) x that high.
//
// Coordinates of a layout are box pixels: origin at the box's top-left corner, y downwards.
// Text is UTF-8; clusters are byte offsets into it. Hard line breaks are "\n", "\r" or "\r\n".

namespace Platform::Text {

// The position of the text inside its box; the values are the player's anchor numbers.
enum class TextAnchor : std::uint8_t {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

// Synthetic styles: the regular face emboldened and / or slanted. Values are the player's bits.
enum class FontStyle : std::uint8_t { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

enum class Wrap : std::uint8_t { Off, On };
// Truncate drops the lines that do not fit the box height whole; Overflow keeps every line.
enum class VerticalOverflow : std::uint8_t { Truncate, Overflow };

struct TextStyle {
    std::string font = "NotoSans-Medium";  // resource name, see docs/fonts.md
    int size = 14;                         // pixels per em
    FontStyle fontStyle = FontStyle::Normal;
    Color color = Color::White();
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1.0f;  // factor on the font's line height between baselines
    Wrap wrap = Wrap::On;
    VerticalOverflow verticalOverflow = VerticalOverflow::Truncate;
};

struct Outline {
    Color color = Color::Black();
    float width = 1.0f;  // pixels; drawn as four copies offset diagonally by this distance
};

struct Size {
    float width = 0.0f;
    float height = 0.0f;

    friend bool operator==(const Size&, const Size&) = default;
};

// ---- Font interface ---------------------------------------------------------------------------

struct FontMetrics {
    float ascender = 0.0f;    // above the baseline, positive
    float descender = 0.0f;   // below the baseline, positive
    float lineHeight = 0.0f;  // baseline to baseline at line spacing 1
};

struct ShapedGlyph {
    std::uint32_t glyph = 0;
    std::uint32_t cluster = 0;  // byte offset into the text given to Shape
    float advance = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;  // downwards
};

// Where a rasterised glyph sits in an atlas bitmap (white, coverage in alpha), and where it goes
// relative to the pen on the baseline.
struct GlyphImage {
    Image::ConstBitmapPtr atlas;
    Render::UvRect uv;
    float left = 0.0f;  // pen to the image's left edge
    float top = 0.0f;   // baseline to the image's top edge, positive upwards
    float width = 0.0f;
    float height = 0.0f;
};

// One font at one size and synthetic style. Not thread-safe; used from the main thread.
class IFontFace {
public:
    virtual ~IFontFace() = default;
    [[nodiscard]] virtual FontMetrics Metrics() const = 0;
    // Shapes text[begin, end) as one run of a single script, left to right; clusters are offsets
    // into `text` (the whole paragraph is passed so shaping sees the context).
    [[nodiscard]] virtual std::vector<ShapedGlyph> Shape(std::string_view text, std::size_t begin,
                                                         std::size_t end) = 0;
    // The glyph's image, or nullopt when it has no ink (a space).
    [[nodiscard]] virtual std::optional<GlyphImage> Glyph(std::uint32_t glyph) = 0;
};

class IFontSource {
public:
    virtual ~IFontSource() = default;
    // The face for a resource name, or null when the name is unknown or its file cannot be read.
    [[nodiscard]] virtual std::shared_ptr<IFontFace> Face(std::string_view name, int size, FontStyle style) = 0;
    // The name used instead of an unknown one.
    [[nodiscard]] virtual std::string DefaultFontName() const = 0;
};

// ---- Layout results ---------------------------------------------------------------------------

struct PositionedGlyph {
    Render::Rect rect;  // box pixels
    Render::UvRect uv;
    Image::ConstBitmapPtr atlas;
    std::uint32_t cluster = 0;  // byte offset into the text
    int grapheme = 0;           // index of the grapheme cluster the glyph belongs to
    int line = 0;
};

struct LayoutLine {
    std::size_t beginByte = 0;  // the text shown on this line, trailing spaces and break excluded
    std::size_t endByte = 0;
    float left = 0.0f;      // x of the line's start in the box, after alignment
    float baseline = 0.0f;  // y of the baseline in the box
    float width = 0.0f;     // advance width, trailing white space excluded
};

struct TextLayoutResult {
    std::vector<PositionedGlyph> glyphs;  // inked glyphs only, in text order
    std::vector<LayoutLine> lines;        // lines shown (after truncation)
    int totalLineCount = 0;               // lines before truncation
    Size size;                            // widest line x height of all lines (preferred height)
    int graphemeCount = 0;                // of the whole text
};

// ---- The layout engine ------------------------------------------------------------------------

class TextLayout {
public:
    // Keeps up to `cacheCapacity` layouts (0: none).
    explicit TextLayout(std::shared_ptr<IFontSource> fonts, std::size_t cacheCapacity = 256);

    // Lays `text` out in a box. With Wrap::On lines break at the box width (at line-break
    // opportunities, or between grapheme clusters inside a word longer than a line).
    // The latest layouts are kept (the colour plays no part), so measuring and drawing the same text
    // every frame lays it out once.
    [[nodiscard]] TextLayoutResult Layout(std::string_view text, const TextStyle& style, Size box);
    // The same, shared with the cache instead of copied.
    [[nodiscard]] std::shared_ptr<const TextLayoutResult> LayoutShared(std::string_view text, const TextStyle& style,
                                                                       Size box);

    // Measures, all synchronous.
    [[nodiscard]] float PreferredWidth(std::string_view text, const TextStyle& style);  // no wrapping
    [[nodiscard]] float HeightAt(std::string_view text, const TextStyle& style, float width);
    [[nodiscard]] int LineCount(std::string_view text, const TextStyle& style, float width);
    // Width without wrapping and the height of that layout.
    [[nodiscard]] Size PreferredSize(std::string_view text, const TextStyle& style);

    [[nodiscard]] IFontSource& Fonts() { return *m_fonts; }

private:
    std::shared_ptr<IFontFace> FaceFor(const TextStyle& style);
    [[nodiscard]] TextLayoutResult Compute(std::string_view text, const TextStyle& style, Size box);

    using CacheEntry = std::pair<std::string, std::shared_ptr<const TextLayoutResult>>;

    std::shared_ptr<IFontSource> m_fonts;
    std::size_t m_cacheCapacity;
    std::list<CacheEntry> m_cache;  // most recently used first
    std::unordered_map<std::string, std::list<CacheEntry>::iterator> m_cacheIndex;
    std::set<std::string, std::less<>> m_reportedFonts;  // unknown font names already logged
};

// Appends the glyphs of `layout` placed with the box's top-left corner at `origin`, tinted with
// `color`. Only glyphs of the first `revealGraphemes` grapheme clusters are drawn (negative: all).
// An outline is drawn beneath the glyphs.
void AppendText(const TextLayoutResult& layout, Render::Point origin, const Color& color,
                Render::DrawList& drawList, int revealGraphemes = -1,
                const std::optional<Outline>& outline = std::nullopt,
                const std::optional<Render::ClipRect>& clip = std::nullopt);

// Grapheme clusters of UTF-8 text (a letter with its combining marks counts once).
[[nodiscard]] int GraphemeCount(std::string_view text);
// The byte length of the first `count` grapheme clusters (the whole text when it has fewer).
[[nodiscard]] std::size_t GraphemePrefixBytes(std::string_view text, int count);

}  // namespace Platform::Text
