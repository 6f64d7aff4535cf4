// Text layout over an IFontSource. Supports: UTF-8 text, hard breaks, wrapping at ICU line-break
// opportunities (so Thai and CJK wrap without spaces) with a grapheme split for a word longer than
// the line, script runs shaped separately, nine anchors, line spacing, truncation or overflow, reveal
// by grapheme cluster, outlines. Does not support: right-to-left or bidirectional text (runs are
// laid out left to right), vertical text, justification, hyphenation, rich-text markup.
#include "Platform/Text/TextLayout.h"

#include "Platform/Core/Console.h"
#include "Platform/Text/TextBreaks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Platform::Text {

namespace {

// Slack in pixels for float error in summed advances, so a line that exactly fills the box is not
// wrapped or dropped.
constexpr float kFitTolerance = 0.01f;
// As a width it turns wrapping off; as a box side it makes alignment use the measured size.
constexpr float kUnbounded = std::numeric_limits<float>::infinity();

// A hard line of the text, shaped once.
struct Paragraph {
    std::size_t begin = 0;  // bytes, newline excluded
    std::size_t end = 0;
    std::vector<ShapedGlyph> glyphs;  // clusters are offsets into the whole text, non-decreasing
    std::vector<float> prefix;        // prefix[i]: advance of glyphs[0, i)

    // Index of the first glyph whose cluster is at or after `byte`, or glyphs.size() if there is
    // none. The binary search depends on the clusters being non-decreasing. With clusters 0, 0, 3,
    // byte 1 gives index 2.
    [[nodiscard]] std::size_t GlyphAt(std::size_t byte) const
    {
        return static_cast<std::size_t>(
            std::lower_bound(glyphs.begin(), glyphs.end(), byte,
                             [](const ShapedGlyph& glyph, std::size_t offset) { return glyph.cluster < offset; }) -
            glyphs.begin());
    }
    // Advances 5, 7, 4 give prefix 0, 5, 12, 16, so glyphs 1 and 2 together measure 16 - 5 = 11.
    // Any range is measured without shaping again.
    [[nodiscard]] float Width(std::size_t from, std::size_t to) const { return prefix[GlyphAt(to)] - prefix[GlyphAt(from)]; }
};

struct LineSpan {
    std::size_t begin = 0;
    std::size_t end = 0;  // trailing white space excluded
    // Points into the paragraph vector, which must outlive the spans and not be resized while they
    // exist.
    const Paragraph* paragraph = nullptr;
};

// The end of [begin, end) without trailing spaces, tabs and ideographic spaces (a no-break space
// is kept: the player uses it to hold leading space).
std::size_t TrimEnd(std::string_view text, std::size_t begin, std::size_t end)
{
    // Mixed kinds of space are removed in one pass; a range of nothing but spaces shrinks to the
    // empty range at `begin`.
    while (end > begin) {
        if (text[end - 1] == ' ' || text[end - 1] == '\t') {
            --end;
        } else if (end - begin >= 3 && text.substr(end - 3, 3) == "\xE3\x80\x80") {
            end -= 3;
        } else {
            break;
        }
    }
    return end;
}

// Splits at hard breaks and shapes each piece by script run. A break at the very end still opens
// an empty last paragraph: "a\n" gives [0, 1) and [2, 2).
std::vector<Paragraph> Shape(std::string_view text, IFontFace& face)
{
    std::vector<Paragraph> paragraphs;
    std::size_t begin = 0;
    while (true) {
        std::size_t end = text.find_first_of("\r\n", begin);
        const bool last = end == std::string_view::npos;
        if (last) {
            end = text.size();
        }
        // The prefix starts with 0 so that an empty paragraph can be measured too, and so that
        // back() below has a value to add to.
        Paragraph paragraph{begin, end, {}, {0.0f}};
        for (const ScriptRun& run : ScriptRuns(text, begin, end)) {
            // The whole text is passed, not a substring, so clusters can be compared directly with
            // paragraph and grapheme offsets.
            auto glyphs = face.Shape(text, run.begin, run.end);
            paragraph.glyphs.insert(paragraph.glyphs.end(), glyphs.begin(), glyphs.end());
        }
        paragraph.prefix.reserve(paragraph.glyphs.size() + 1);
        for (const ShapedGlyph& glyph : paragraph.glyphs) {
            paragraph.prefix.push_back(paragraph.prefix.back() + glyph.advance);
        }
        paragraphs.push_back(std::move(paragraph));
        if (last) {
            break;
        }
        // "\r\n" is skipped as one break; taken as two it would add an empty line. For "a\r\nb"
        // the end is 1 and the next paragraph begins at 3.
        begin = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return paragraphs;
}

// Greedy wrapping: each line takes as many break opportunities as fit. Every paragraph yields at
// least one span, so blank lines keep their height. The spans store the address of `paragraph`, so
// it must not be a temporary.
void BreakParagraph(std::string_view text, const Paragraph& paragraph, float maxWidth, TextBreaks& breaks,
                    const std::vector<std::size_t>& graphemes, std::vector<LineSpan>& lines)
{
    const std::size_t end = paragraph.end;
    if (!std::isfinite(maxWidth) || paragraph.begin == end ||
        paragraph.Width(paragraph.begin, TrimEnd(text, paragraph.begin, end)) <= maxWidth + kFitTolerance) {
        lines.push_back({paragraph.begin, TrimEnd(text, paragraph.begin, end), &paragraph});
        return;
    }
    std::vector<std::size_t> opportunities = breaks.LineBreaks(text.substr(paragraph.begin, end - paragraph.begin));
    // The break search saw only this paragraph, so its offsets are moved to whole-text positions:
    // 6 in a paragraph that begins at 10 becomes 16.
    for (std::size_t& offset : opportunities) {
        offset += paragraph.begin;
    }
    std::size_t start = paragraph.begin;
    std::size_t next = 0;  // index of the first opportunity after `start`
    while (start < end) {
        while (next < opportunities.size() && opportunities[next] <= start) {
            ++next;
        }
        // Staying equal to `start` is the sign that no opportunity fitted.
        std::size_t lastFit = start;
        std::size_t candidate = next;
        // Trailing spaces are left out of the measure, so they may hang over the edge. With
        // 10-pixel glyphs and a width of 70, "aaa bbb ccc" has opportunities 4, 8, 11 measuring
        // 30, 70, 110; the first line takes 8 and shows bytes [0, 7).
        while (candidate < opportunities.size() &&
               paragraph.Width(start, TrimEnd(text, start, opportunities[candidate])) <= maxWidth + kFitTolerance) {
            lastFit = opportunities[candidate];
            ++candidate;
        }
        if (lastFit == start) {
            // Not even the first word fits: split it between grapheme clusters, at least one per line.
            const std::size_t wordEnd = next < opportunities.size() ? opportunities[next] : end;
            auto cluster = std::upper_bound(graphemes.begin(), graphemes.end(), start);
            // The first cluster is taken without measuring it, so `start` moves forward even when
            // the box is narrower than one glyph; otherwise the outer loop would not end.
            lastFit = cluster != graphemes.end() ? std::min(*cluster, wordEnd) : wordEnd;
            // Further clusters are added while they fit, up to the end of the word. With 10-pixel
            // glyphs and a width of 35, "abcdefg" becomes "abc", "def", "g".
            for (++cluster; cluster != graphemes.end() && *cluster <= wordEnd; ++cluster) {
                if (paragraph.Width(start, *cluster) > maxWidth + kFitTolerance) {
                    break;
                }
                lastFit = *cluster;
            }
        }
        lines.push_back({start, TrimEnd(text, start, lastFit), &paragraph});
        // The next line starts after the untrimmed break, so the spaces cut from this line do not
        // reappear at its head.
        start = lastFit;
    }
}

float HorizontalShare(TextAnchor anchor)
{
    // Anchors are numbered row by row, three to a row, so the remainder is the column: MiddleRight
    // is 5, and 5 % 3 = 2 puts all the spare width on the left.
    switch (static_cast<int>(anchor) % 3) {
    case 1: return 0.5f;
    case 2: return 1.0f;
    default: return 0.0f;
    }
}

float VerticalShare(TextAnchor anchor)
{
    // The quotient is the row: for MiddleRight 5 / 3 = 1, so half the spare height goes above the
    // text.
    switch (static_cast<int>(anchor) / 3) {
    case 1: return 0.5f;
    case 2: return 1.0f;
    default: return 0.0f;
    }
}

}  // namespace

TextLayout::TextLayout(std::shared_ptr<IFontSource> fonts, std::size_t cacheCapacity)
    : m_fonts(std::move(fonts)), m_cacheCapacity(cacheCapacity)
{
}

// May still return null when the fallback face is missing as well; Compute then returns a result
// without lines. Sizes below 1 are raised to 1.
std::shared_ptr<IFontFace> TextLayout::FaceFor(const TextStyle& style)
{
    const int size = std::max(1, style.size);
    if (auto face = m_fonts->Face(style.font, size, style.fontStyle)) {
        return face;
    }
    const std::string fallback = m_fonts->DefaultFontName();
    // insert reports true just the first time a name is added, so a bad font name is logged once
    // per TextLayout and not on each layout.
    if (m_reportedFonts.insert(style.font).second) {
        Console::Error("Font resource \"" + style.font + "\" is not known or cannot be read; using \"" + fallback + "\".");
    }
    return m_fonts->Face(fallback, size, style.fontStyle);
}

TextLayoutResult TextLayout::Layout(std::string_view text, const TextStyle& style, Size box)
{
    // The copy is made while the temporary shared pointer still owns the result, so this also
    // works when nothing is cached.
    return *LayoutShared(text, style, box);
}

// The key holds every input that affects the layout, compared in full, so a hash collision cannot
// return the wrong text. A new style field that changes the layout must be added to the key, or
// stale results will be served.
std::shared_ptr<const TextLayoutResult> TextLayout::LayoutShared(std::string_view text, const TextStyle& style, Size box)
{
    std::string key;
    key.reserve(text.size() + style.font.size() + 40);
    // The terminator separates the variable-length name from the fixed-size values after it. The
    // text goes last and so needs no mark of its own.
    key.append(style.font).push_back('\0');
    const auto appendValue = [&key](const auto& value) {
        // Appends raw bytes, which suits plain numbers and enums but not types with padding or
        // pointers.
        key.append(reinterpret_cast<const char*>(&value), sizeof(value));
    };
    appendValue(style.size);
    appendValue(style.fontStyle);
    appendValue(style.alignment);
    appendValue(style.lineSpacing);
    appendValue(style.wrap);
    appendValue(style.verticalOverflow);
    appendValue(box.width);
    appendValue(box.height);
    key.append(text);

    if (auto found = m_cacheIndex.find(key); found != m_cacheIndex.end()) {
        // splice relinks the node at the front without moving the entry, so the iterators kept in
        // m_cacheIndex stay valid.
        m_cache.splice(m_cache.begin(), m_cache, found->second);
        return found->second->second;
    }
    auto result = std::make_shared<const TextLayoutResult>(Compute(text, style, box));
    if (m_cacheCapacity == 0) {
        return result;
    }
    // The list takes a copy of the key before the index takes the original by move; the order
    // matters.
    m_cache.emplace_front(key, result);
    m_cacheIndex.emplace(std::move(key), m_cache.begin());
    if (m_cache.size() > m_cacheCapacity) {
        // The index entry goes first because its key is read from the list node that pop_back
        // destroys. Callers still holding the evicted layout keep it alive through their shared
        // pointer.
        m_cacheIndex.erase(m_cache.back().first);
        m_cache.pop_back();
    }
    return result;
}

// Shapes the text into paragraphs, breaks them into spans, decides how many lines are shown, then
// aligns and places their glyphs.
TextLayoutResult TextLayout::Compute(std::string_view text, const TextStyle& style, Size box)
{
    TextLayoutResult result;
    TextBreaks& breaks = TextBreaks::ForThisThread();
    const std::vector<std::size_t> graphemes = breaks.Graphemes(text);
    // Set before the early return, so the count is right even when no face could be loaded.
    result.graphemeCount = static_cast<int>(graphemes.size()) - 1;
    const std::shared_ptr<IFontFace> face = FaceFor(style);
    if (!face || text.empty()) {
        return result;
    }

    const std::vector<Paragraph> paragraphs = Shape(text, *face);
    const float maxWidth = style.wrap == Wrap::On ? box.width : kUnbounded;
    std::vector<LineSpan> spans;
    for (const Paragraph& paragraph : paragraphs) {
        BreakParagraph(text, paragraph, maxWidth, breaks, graphemes, spans);
    }

    const FontMetrics metrics = face->Metrics();
    const float lineAdvance = metrics.lineHeight * style.lineSpacing;
    const float inkHeight = metrics.ascender + metrics.descender;
    auto blockHeight = [&](std::size_t count) {
        // The zero case also keeps the unsigned count - 1 from wrapping around. With ascender 15,
        // descender 5 and a line advance of 20, three lines are 20 + 2 x 20 = 60 high.
        return count == 0 ? 0.0f : inkHeight + static_cast<float>(count - 1) * lineAdvance;
    };

    result.totalLineCount = static_cast<int>(spans.size());
    std::size_t shown = spans.size();
    if (style.verticalOverflow == VerticalOverflow::Truncate) {
        // Lines are dropped from the bottom, possibly down to none. In that example a box 45 high
        // keeps two lines, which take 40.
        while (shown > 0 && blockHeight(shown) > box.height + kFitTolerance) {
            --shown;
        }
    }
    // Measures all spans, including those just cut, so the reported size does not depend on
    // truncation.
    for (const LineSpan& span : spans) {
        result.size.width = std::max(result.size.width, span.paragraph->Width(span.begin, span.end));
    }
    result.size.height = blockHeight(spans.size());

    // An unbounded side is replaced by the measured one; infinity times a share of 0 would give
    // NaN positions.
    const float alignWidth = std::isfinite(box.width) ? box.width : result.size.width;
    const float alignHeight = std::isfinite(box.height) ? box.height : result.size.height;
    // Uses the shown lines only, so truncated text is aligned by what is visible. Overflowing text
    // can start above the box: 60 high, centred in 40, gives -10.
    const float top = std::round((alignHeight - blockHeight(shown)) * VerticalShare(style.alignment));
    for (std::size_t index = 0; index < shown; ++index) {
        const LineSpan& span = spans[index];
        const Paragraph& paragraph = *span.paragraph;
        LayoutLine line;
        line.beginByte = span.begin;
        line.endByte = span.end;
        line.width = paragraph.Width(span.begin, span.end);
        line.left = std::round((alignWidth - line.width) * HorizontalShare(style.alignment));
        // Computed from the index rather than by adding up rounded steps, so errors do not build
        // up. From 15 with an advance of 16.4 the baselines are 15, 31, 48.
        line.baseline = std::round(top + metrics.ascender + static_cast<float>(index) * lineAdvance);

        const std::size_t first = paragraph.GlyphAt(span.begin);
        const std::size_t last = paragraph.GlyphAt(span.end);
        for (std::size_t g = first; g < last; ++g) {
            const ShapedGlyph& shaped = paragraph.glyphs[g];
            const std::optional<GlyphImage> image = face->Glyph(shaped.glyph);
            // A glyph without ink is not emitted, but its advance is already in the prefix sums,
            // so the next glyph still moves along.
            if (!image) {
                continue;
            }
            // Subtracting the prefix of the line's first glyph restarts the pen at the line's left
            // edge: left 32, prefix 90 and first prefix 70 give 52.
            const float penX = line.left + paragraph.prefix[g] - paragraph.prefix[first] + shaped.offsetX;
            PositionedGlyph glyph;
            // The pen is rounded before the image offset is added. `top` counts upwards while y
            // grows downwards, so it is subtracted: baseline 31 and top 12 give 19.
            glyph.rect = {std::round(penX) + image->left, line.baseline + std::round(shaped.offsetY) - image->top,
                          image->width, image->height};
            glyph.uv = image->uv;
            glyph.atlas = image->atlas;
            glyph.cluster = shaped.cluster;
            // Counts the boundaries at or before the cluster, less one. With boundaries 0, 3, 4,
            // cluster 3 has two of them and belongs to grapheme 1.
            glyph.grapheme =
                static_cast<int>(std::upper_bound(graphemes.begin(), graphemes.end(), shaped.cluster) - graphemes.begin()) - 1;
            glyph.line = static_cast<int>(index);
            result.glyphs.push_back(std::move(glyph));
        }
        result.lines.push_back(line);
    }
    return result;
}

float TextLayout::PreferredWidth(std::string_view text, const TextStyle& style)
{
    return PreferredSize(text, style).width;
}

float TextLayout::HeightAt(std::string_view text, const TextStyle& style, float width)
{
    TextStyle measured = style;
    // The height already covers all lines; forcing Overflow and an unbounded height gives HeightAt
    // and LineCount the same cache key, so asking for both costs one layout.
    measured.verticalOverflow = VerticalOverflow::Overflow;
    return Layout(text, measured, {width, kUnbounded}).size.height;
}

int TextLayout::LineCount(std::string_view text, const TextStyle& style, float width)
{
    TextStyle measured = style;
    measured.verticalOverflow = VerticalOverflow::Overflow;
    return Layout(text, measured, {width, kUnbounded}).totalLineCount;
}

Size TextLayout::PreferredSize(std::string_view text, const TextStyle& style)
{
    TextStyle measured = style;
    // Hard breaks still split lines here, so the width is that of the widest hard line.
    measured.wrap = Wrap::Off;
    measured.verticalOverflow = VerticalOverflow::Overflow;
    return Layout(text, measured, {kUnbounded, kUnbounded}).size;
}

void AppendText(const TextLayoutResult& layout, Render::Point origin, const Color& color, Render::DrawList& drawList,
                int revealGraphemes, const std::optional<Outline>& outline, const std::optional<Render::ClipRect>& clip)
{
    // Grapheme indexes start at 0, so a limit of 3 draws clusters 0 to 2 and a limit of 0 draws
    // nothing.
    auto revealed = [&](const PositionedGlyph& glyph) { return revealGraphemes < 0 || glyph.grapheme < revealGraphemes; };
    auto place = [&](const PositionedGlyph& glyph, float dx, float dy) {
        return Render::QuadOf({origin.x + glyph.rect.x + dx, origin.y + glyph.rect.y + dy, glyph.rect.width, glyph.rect.height});
    };
    if (outline && outline->width > 0.0f) {
        // The outline fades with the text: alpha 0.5 on both gives 0.25 for each copy.
        const Color outlineColor = outline->color.WithAlpha(outline->color.a * color.a);
        const float w = outline->width;
        // All outlines are added before any fill, so one glyph's outline does not cover its
        // neighbour's face.
        for (const PositionedGlyph& glyph : layout.glyphs) {
            if (!revealed(glyph)) {
                continue;
            }
            for (const auto& [dx, dy] : {std::pair{w, w}, std::pair{-w, w}, std::pair{w, -w}, std::pair{-w, -w}}) {
                drawList.AddImage(glyph.atlas, place(glyph, dx, dy), glyph.uv, outlineColor, clip);
            }
        }
    }
    for (const PositionedGlyph& glyph : layout.glyphs) {
        if (revealed(glyph)) {
            drawList.AddImage(glyph.atlas, place(glyph, 0.0f, 0.0f), glyph.uv, color, clip);
        }
    }
}

}  // namespace Platform::Text
