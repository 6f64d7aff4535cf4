/*
 * Checks wrapping, measuring, anchoring, truncation, reveal and reuse of text layouts with a
 * fixed-advance font, so that the expected numbers can be worked out by hand. Tests lay out short
 * texts, mostly at size 10, and compare byte ranges, baselines and glyph rectangles with those
 * sums. The drawing tests hand a finished layout to AppendText and look at the quads it adds to a
 * draw list. The font source counts the requests for each name, which shows whether a layout was
 * computed again or a kept one was returned.
 */
#include "Platform/Core/Console.h"
#include "Platform/Text/FixedAdvanceFont.h"
#include "Platform/Text/TextLayout.h"

#include <gtest/gtest.h>

#include <limits>

namespace Platform::Text {
namespace {

// Size 10: every character advances 5 px, lines are 10 px apart, ascender 8, descender 2.
TextStyle Style(Wrap wrap = Wrap::On, TextAnchor anchor = TextAnchor::UpperLeft)
{
    TextStyle style;
    style.font = "Fixed";
    style.size = 10;
    style.wrap = wrap;
    style.alignment = anchor;
    // Lets the wrapping tests ignore the height of the box; the truncation test sets it otherwise.
    style.verticalOverflow = VerticalOverflow::Overflow;
    return style;
}

std::vector<std::string> LinesOf(std::string_view text, const TextLayoutResult& layout)
{
    std::vector<std::string> lines;
    for (const LayoutLine& line : layout.lines) {
        // Lines hold byte offsets and no text, so the caller has to pass the very text that was
        // laid out.
        lines.emplace_back(text.substr(line.beginByte, line.endByte - line.beginByte));
    }
    return lines;
}

class TextLayoutTest : public ::testing::Test {
protected:
    // The set names the font this source does not provide, which the test of the unknown font
    // relies on.
    std::shared_ptr<FixedAdvanceFontSource> fonts = std::make_shared<FixedAdvanceFontSource>(
        std::set<std::string, std::less<>>{"Missing"});
    TextLayout layout{fonts};
};

TEST_F(TextLayoutTest, WrapsAtBreakOpportunitiesAndSplitsWordsLongerThanALine)
{
    struct Case {
        std::string text;
        float width;
        Wrap wrap;
        std::vector<std::string> lines;
    };
    // At 5 px a character, a width of 40 holds eight: "aaa bbb" takes 35 and " ccc" would make it
    // 55. A width of 22 holds four, so ten letters split into 4, 4 and 2. A long word starts on a
    // new line before it is split, which gives "ab", "cdef" and not "ab c". A carriage return with
    // its line feed counts as one break.
    const std::vector<Case> cases = {
        {"aaa bbb ccc", 40, Wrap::On, {"aaa bbb", "ccc"}},
        {"aaaa bbbb", 20, Wrap::On, {"aaaa", "bbbb"}},  // exact fit; the space is not counted
        {"abcdefghij", 22, Wrap::On, {"abcd", "efgh", "ij"}},
        {"ab cdefghijkl", 22, Wrap::On, {"ab", "cdef", "ghij", "kl"}},
        {"ab\ncd", 100, Wrap::On, {"ab", "cd"}},
        {"ab\r\ncd", 100, Wrap::On, {"ab", "cd"}},
        {"ab\n\ncd", 100, Wrap::On, {"ab", "", "cd"}},
        {"aaa bbb ccc", 12, Wrap::Off, {"aaa bbb ccc"}},
        {"x", 1, Wrap::On, {"x"}},  // at least one cluster per line, never an endless loop
    };
    for (const Case& c : cases) {
        const auto result = layout.Layout(c.text, Style(c.wrap), {c.width, 1000});
        EXPECT_EQ(LinesOf(c.text, result), c.lines) << c.text << " at width " << c.width;
        EXPECT_EQ(result.totalLineCount, static_cast<int>(c.lines.size())) << c.text;
    }
}

TEST_F(TextLayoutTest, MeasuresWidthHeightAndLinesSynchronously)
{
    const TextStyle style = Style();
    EXPECT_FLOAT_EQ(layout.PreferredWidth("hello", style), 25.0f);
    EXPECT_FLOAT_EQ(layout.PreferredWidth("hello   ", style), 25.0f);
    // The width is that of the longest line, 4 x 5 = 20; the height is two lines of 10.
    EXPECT_EQ(layout.PreferredSize("ab\nabcd", style), (Size{20.0f, 20.0f}));

    EXPECT_EQ(layout.LineCount("aaa bbb ccc", style, 20), 3);
    EXPECT_FLOAT_EQ(layout.HeightAt("aaa bbb ccc", style, 20), 30.0f);  // 8 + 2 + 2 lines of 10

    TextStyle spaced = style;
    spaced.lineSpacing = 1.5f;
    EXPECT_FLOAT_EQ(layout.HeightAt("aaa bbb ccc", spaced, 20), 40.0f);  // 10 + 2 x 15

    EXPECT_EQ(layout.LineCount("", style, 20), 0);
    EXPECT_FLOAT_EQ(layout.HeightAt("", style, 20), 0.0f);
    // A line feed separates two lines even when both are empty, whereas an empty text has none.
    EXPECT_EQ(layout.LineCount("\n", style, 20), 2);

    TextStyle bold = style;
    bold.fontStyle = FontStyle::Bold;
    EXPECT_GT(layout.PreferredWidth("hello", bold), layout.PreferredWidth("hello", style));
}

TEST_F(TextLayoutTest, PlacesTheTextAtEachOfTheNineAnchors)
{
    // "ab" is 10 x 10 in a 100 x 50 box: left 0, 45 or 90; baseline 8, 28 or 48.
    const float lefts[3] = {0, 45, 90};
    const float baselines[3] = {8, 28, 48};
    // The anchors are numbered row by row from the upper left: 5 gives column 5 % 3 = 2 and row 5
    // / 3 = 1, so left 90 and baseline 28.
    for (int anchor = 0; anchor < 9; ++anchor) {
        const auto result = layout.Layout("ab", Style(Wrap::On, static_cast<TextAnchor>(anchor)), {100, 50});
        ASSERT_EQ(result.lines.size(), 1u);
        EXPECT_FLOAT_EQ(result.lines[0].left, lefts[anchor % 3]) << "anchor " << anchor;
        EXPECT_FLOAT_EQ(result.lines[0].baseline, baselines[anchor / 3]) << "anchor " << anchor;
        ASSERT_EQ(result.glyphs.size(), 2u);
        EXPECT_FLOAT_EQ(result.glyphs[1].rect.x, lefts[anchor % 3] + 5) << "anchor " << anchor;
    }
    // Each line is aligned on its own.
    const auto centred = layout.Layout("ab\nabcd", Style(Wrap::On, TextAnchor::UpperCenter), {100, 50});
    ASSERT_EQ(centred.lines.size(), 2u);
    // The widths are 10 and 20, so the left edges are (100 - 10) / 2 = 45 and (100 - 20) / 2 = 40.
    EXPECT_FLOAT_EQ(centred.lines[0].left, 45);
    EXPECT_FLOAT_EQ(centred.lines[1].left, 40);
}

TEST_F(TextLayoutTest, TruncatesLinesThatDoNotFitUnlessOverflowIsAllowed)
{
    TextStyle style = Style();
    style.verticalOverflow = VerticalOverflow::Truncate;
    // Two lines end at 20 and fit into the height of 25; the third would end at 30 and is dropped.
    const auto truncated = layout.Layout("aaa bbb ccc", style, {20, 25});
    EXPECT_EQ(LinesOf("aaa bbb ccc", truncated), (std::vector<std::string>{"aaa", "bbb"}));
    EXPECT_EQ(truncated.totalLineCount, 3);
    EXPECT_FLOAT_EQ(truncated.size.height, 30.0f);  // the preferred height still counts every line
    // The glyphs of a dropped line must go with it, or they would still be drawn.
    for (const PositionedGlyph& glyph : truncated.glyphs) {
        EXPECT_LT(glyph.line, 2);
    }

    style.verticalOverflow = VerticalOverflow::Overflow;
    style.alignment = TextAnchor::MiddleLeft;
    // Three lines take 30 in a height of 10, so the block starts at (10 - 30) / 2 = -10.
    const auto overflowing = layout.Layout("aaa bbb ccc", style, {20, 10});
    ASSERT_EQ(overflowing.lines.size(), 3u);
    EXPECT_FLOAT_EQ(overflowing.lines[0].baseline, -10 + 8);  // centred block sticks out on both sides
}

TEST_F(TextLayoutTest, RevealsWholeGraphemeClustersIncludingCombiningSequences)
{
    // The literal is split before the b, which would otherwise be read as another digit of the hex
    // escape.
    const std::string text = "ae\xCC\x81" "b";  // a, e + combining acute, b
    EXPECT_EQ(GraphemeCount(text), 3);
    EXPECT_EQ(GraphemePrefixBytes(text, 0), 0u);
    // One byte for a, one for e and two for the accent make 4. A count beyond the last cluster
    // stops at the end of the text, as the next check shows.
    EXPECT_EQ(GraphemePrefixBytes(text, 2), 4u);
    EXPECT_EQ(GraphemePrefixBytes(text, 10), text.size());
    EXPECT_EQ(GraphemeCount("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"), 1);  // thumbs up + skin tone

    const auto result = layout.Layout(text, Style(), {100, 100});
    EXPECT_EQ(result.graphemeCount, 3);
    ASSERT_EQ(result.glyphs.size(), 4u);
    EXPECT_EQ(result.glyphs[2].grapheme, 1);  // the accent belongs to the e
    // The accent has a glyph of its own but no advance: three characters of 5 make 15.
    EXPECT_FLOAT_EQ(result.size.width, 15.0f);

    // Counts the quads drawn for a reveal of so many graphemes; a quad is two triangles and so six
    // indices. A reveal of -1 sets no limit.
    auto quadsShown = [&](int reveal) {
        Render::DrawList list;
        AppendText(result, {0, 0}, Color::White(), list, reveal);
        std::size_t quads = 0;
        for (const auto& batch : list.Batches()) {
            quads += batch.indices.size() / 6;
        }
        return quads;
    };
    EXPECT_EQ(quadsShown(0), 0u);
    EXPECT_EQ(quadsShown(1), 1u);
    EXPECT_EQ(quadsShown(2), 3u);  // the e never shows without its accent
    EXPECT_EQ(quadsShown(-1), 4u);
}

TEST_F(TextLayoutTest, DrawsTheOutlineBeneathTheGlyphsAndPlacesThemAtTheOrigin)
{
    const auto result = layout.Layout("ab", Style(), {100, 100});
    Render::DrawList list;
    AppendText(result, {100, 200}, Color{1, 1, 1, 0.5f}, list, -1, Outline{Color{1, 0, 0, 1}, 2.0f});
    ASSERT_EQ(list.Batches().size(), 1u);
    const auto& vertices = list.Batches()[0].vertices;
    // Four outline copies and one quad for each of the two glyphs make 10 quads of 4 vertices. The
    // outline's come first in the batch, since what is drawn later covers what is drawn before.
    ASSERT_EQ(vertices.size(), 4u * (2 * 4 + 2));
    EXPECT_EQ(vertices.front().color, (Color{1, 0, 0, 0.5f}));  // outline fades with the text
    EXPECT_EQ(vertices.back().color, (Color{1, 1, 1, 0.5f}));
    // The last glyph quad: "b" at x 5, its ink top 6 px above the baseline 8.
    EXPECT_FLOAT_EQ(vertices[vertices.size() - 4].position.x, 105.0f);
    // The fourth vertex from the end is the first corner of the last quad: origin 200 plus
    // baseline 8 less 6 gives 202.
    EXPECT_FLOAT_EQ(vertices[vertices.size() - 4].position.y, 202.0f);
}

TEST_F(TextLayoutTest, KeptLayoutsAreReusedOnlyForTheSameTextStyleAndBox)
{
    const std::string text = "aaa bbb ccc";
    const TextStyle base = Style();
    // The text wraps into two lines here, which need a height of 20; with only 15, Truncate drops
    // the second and so gives a different layout.
    const Size box{40, 15};
    const auto first = layout.LayoutShared(text, base, box);
    TextStyle recoloured = base;
    recoloured.color = Color{1, 0, 0, 1};
    // Equal pointers mean the kept layout itself came back. The colour has no part in the choice,
    // since AppendText is given one when it draws.
    EXPECT_EQ(layout.LayoutShared(text, recoloured, box), first);
    EXPECT_EQ(fonts->Requests().at("Fixed"), 1);

    // Every setting that changes the layout must give a fresh one.
    std::vector<std::pair<std::string, TextStyle>> changes;
    // Copies the base style and makes a single edit, so a setting overlooked in the comparison of
    // styles fails under its own name.
    auto change = [&](std::string name, auto edit) {
        TextStyle style = base;
        edit(style);
        changes.emplace_back(std::move(name), style);
    };
    change("size", [](TextStyle& s) { s.size = 20; });
    change("font style", [](TextStyle& s) { s.fontStyle = FontStyle::Bold; });
    change("alignment", [](TextStyle& s) { s.alignment = TextAnchor::UpperRight; });
    change("line spacing", [](TextStyle& s) { s.lineSpacing = 2.0f; });
    change("wrap", [](TextStyle& s) { s.wrap = Wrap::Off; });
    change("overflow", [](TextStyle& s) { s.verticalOverflow = VerticalOverflow::Truncate; });
    for (const auto& [name, style] : changes) {
        const auto changed = layout.LayoutShared(text, style, box);
        // A new layout object has kept nothing, so its result shows what the changed style should
        // give. Comparing pointers alone would not reveal a new object with old positions.
        const auto fresh = TextLayout(fonts, 0).Layout(text, style, box);
        EXPECT_NE(changed, first) << name;
        EXPECT_EQ(changed->lines.size(), fresh.lines.size()) << name;
        ASSERT_FALSE(changed->lines.empty()) << name;
        EXPECT_EQ(changed->lines.back().left, fresh.lines.back().left) << name;
        EXPECT_EQ(changed->lines.back().baseline, fresh.lines.back().baseline) << name;
        EXPECT_EQ(changed->size, fresh.size) << name;
    }
    // At 41 the text wraps just as at 40, eight characters to a line, yet the box has to match
    // exactly for a layout to be reused.
    EXPECT_NE(layout.LayoutShared(text, base, {41, 15}), first);
    EXPECT_NE(layout.LayoutShared("aaa bbb", base, box), first);
}

TEST_F(TextLayoutTest, AnUnknownFontIsLoggedOnceAndTheDefaultIsUsed)
{
    ConsoleCapture capture;
    TextStyle style = Style();
    style.font = "Missing";
    EXPECT_FLOAT_EQ(layout.PreferredWidth("abc", style), 15.0f);
    EXPECT_FLOAT_EQ(layout.PreferredWidth("abcd", style), 20.0f);
    EXPECT_EQ(capture.Count("\"Missing\""), 1u);
    // Each of the two measurements asked for the default font, so the single message does not come
    // from the second one skipping the lookup.
    EXPECT_EQ(fonts->Requests().at("Fixed"), 2);
}

}  // namespace
}  // namespace Platform::Text
