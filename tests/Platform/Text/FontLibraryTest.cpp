/*
 * Exercises installed font files, ICU line breaking and text layout together, so the fonts must be
 * present under /usr/share/fonts. Wrapping tests lay a text out in a narrow box and check where
 * lines may start and how wide they are, rather than fixed positions that would depend on the
 * font. Other tests ask the library for a face directly and inspect its metrics or the glyphs it
 * shapes, including those taken from fallback faces. The fixture gives the layout the same library
 * that the tests call themselves.
 */
#include "Platform/Text/FontLibrary.h"
#include "Platform/Text/TextBreaks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace Platform::Text {
namespace {

class FontLibraryTest : public ::testing::Test {
protected:
    static TextStyle Style(std::string font, int size = 24)
    {
        TextStyle style;
        style.font = std::move(font);
        style.size = size;
        // Keeps lines beyond the height of the box, so the checks see the whole text.
        style.verticalOverflow = VerticalOverflow::Overflow;
        return style;
    }

    // Every line ends where ICU allows a break and fits the width.
    void ExpectBreaksAtOpportunities(std::string_view text, const TextLayoutResult& result, float width)
    {
        const auto opportunities = TextBreaks::ForThisThread().LineBreaks(text);
        // Each line is checked together with the start of the one after it, so the last line's
        // width is not compared. A result of one line passes unchecked, which is why callers
        // assert the number of lines first.
        for (std::size_t i = 0; i + 1 < result.lines.size(); ++i) {
            const std::size_t next = result.lines[i + 1].beginByte;
            EXPECT_TRUE(std::find(opportunities.begin(), opportunities.end(), next) != opportunities.end())
                << "line " << i + 1 << " starts at byte " << next << " of " << text;
            EXPECT_LE(result.lines[i].width, width + 0.01f);
        }
    }

    // Must stay above the layout: members are initialised in the order of declaration, and the
    // layout is built from this pointer.
    std::shared_ptr<FontLibrary> fonts = std::make_shared<FontLibrary>();
    TextLayout layout{fonts};
};

TEST_F(FontLibraryTest, EveryResourceNameOpensAFace)
{
    for (const auto& resource : FontLibrary::ResourceTable()) {
        // Checked apart from opening the face, so a font that is not installed can be told from
        // one that fails to load.
        EXPECT_TRUE(std::filesystem::exists("/usr/share/fonts/" + resource.file)) << resource.name;
        const auto face = fonts->Face(resource.name, 20, FontStyle::Normal);
        ASSERT_NE(face, nullptr) << resource.name;
        const FontMetrics metrics = face->Metrics();
        EXPECT_GT(metrics.ascender, 10.0f) << resource.name;
        EXPECT_GE(metrics.lineHeight, metrics.ascender + metrics.descender - 1.0f) << resource.name;
    }
    EXPECT_EQ(fonts->Face("NoSuchFont", 20, FontStyle::Normal), nullptr);
    EXPECT_EQ(FontLibrary("/nonexistent").Face("NotoSans-Medium", 20, FontStyle::Normal), nullptr);
}

TEST_F(FontLibraryTest, LatinWrapsBetweenWords)
{
    const std::string text = "The quick brown fox jumps over the lazy dog";
    const auto result = layout.Layout(text, Style("NotoSans-Medium"), {160, 1000});
    ASSERT_GE(result.lines.size(), 3u);
    ExpectBreaksAtOpportunities(text, result, 160);
    for (const LayoutLine& line : result.lines) {
        // A line's byte range leaves out the space it was wrapped at, which then stands at
        // endByte.
        EXPECT_NE(text[line.endByte - 1], ' ');
        EXPECT_TRUE(line.endByte == text.size() || text[line.endByte] == ' ');
    }
    // Text wider than 400 cannot go into two lines of 160, hence the three lines asked for above.
    EXPECT_GT(layout.PreferredWidth(text, Style("NotoSans-Medium")), 400.0f);
}

TEST_F(FontLibraryTest, ThaiWrapsAtWordBoundariesWithoutSpaces)
{
    // Words: ภาษา ไทย ไม่ มี การ เว้น วรรค ระหว่าง คำ
    const std::string text = "ภาษาไทยไม่มีการเว้นวรรคระหว่างคำ";
    const auto result = layout.Layout(text, Style("NotoSansThai-Medium"), {120, 1000});
    ASSERT_GE(result.lines.size(), 2u);
    ExpectBreaksAtOpportunities(text, result, 120);
    const std::vector<std::string> words = {"ภาษา", "ไทย", "ไม่", "มี", "การ", "เว้น", "วรรค", "ระหว่าง", "คำ"};
    std::vector<std::size_t> wordStarts;
    std::size_t offset = 0;
    for (const auto& word : words) {
        wordStarts.push_back(offset);
        // Sizes are in bytes, three for each Thai character: ภาษา has four, so ไทย starts at 12
        // and ไม่ at 21.
        offset += word.size();
    }
    for (std::size_t i = 1; i < result.lines.size(); ++i) {
        EXPECT_TRUE(std::find(wordStarts.begin(), wordStarts.end(), result.lines[i].beginByte) != wordStarts.end())
            << "line " << i << " begins inside a word";
    }
}

TEST_F(FontLibraryTest, CjkWrapsBetweenCharactersButNotBeforeClosingPunctuation)
{
    const std::string text = "日本語の文章は単語の間に空白がありません。次の文です。";
    const TextStyle style = Style("NotoSansCJKjp-Medium");
    const float width = 24.0f * 7 + 2;  // seven full-width characters
    const auto result = layout.Layout(text, style, {width, 1000});
    ASSERT_GE(result.lines.size(), 3u);
    ExpectBreaksAtOpportunities(text, result, width);
    for (const LayoutLine& line : result.lines) {
        // The full stop takes three bytes in UTF-8, so the first three bytes of the line are
        // compared with it.
        EXPECT_NE(text.substr(line.beginByte, 3), "。") << "a line starts with a full stop";
    }
    EXPECT_EQ(layout.LineCount(text, style, width), static_cast<int>(result.lines.size()));
}

TEST_F(FontLibraryTest, CharactersMissingFromTheFaceComeFromTheFallbacks)
{
    const std::string thai = "ภาษาไทย";
    // The Latin face has no Thai: the Thai glyphs come from the Thai face, with the same advances.
    EXPECT_NEAR(layout.PreferredWidth(thai, Style("NotoSans-Medium")),
                layout.PreferredWidth(thai, Style("NotoSansThai-Medium")), 0.01f);
    const auto mixed = layout.Layout("Hello 漢字 ภาษา", Style("NotoSans-Medium"), {1000, 100});
    // The two spaces give no positioned glyph and are not in the sum.
    EXPECT_EQ(mixed.glyphs.size(), 5u + 2u + 4u);  // every character has ink
}

TEST_F(FontLibraryTest, EveryCharacterOfMixedScriptTextComesFromAFaceThatHasIt)
{
    // Han across the whole unified block (返 and 語 lie above U+8000), kana, Latin, Cyrillic and
    // Thai, from every kind of primary face: none may fall back to a face that lacks it and draw an
    // empty box.
    const std::string text = "Wrapped text 折り返しのテキストです。雨は止んだ、日本語。ภาษาไทย 龍 Привет";
    for (const char* font : {"NotoSans-Medium", "NotoSansThai-Medium", "NotoSansCJKjp-Medium", "NotoSansCJKtc-Medium",
                             "NanumSquareNeo-Variable"}) {
        const auto face = fonts->Face(font, 20, FontStyle::Normal);
        ASSERT_NE(face, nullptr) << font;
        // Shape gets the whole text and a byte range in it, and the cluster it reports is an
        // offset into the whole text, not into the run.
        for (const ScriptRun& run : ScriptRuns(text, 0, text.size())) {
            for (const ShapedGlyph& glyph : face->Shape(text, run.begin, run.end)) {
                EXPECT_FALSE(FontLibrary::IsMissingGlyph(glyph.glyph))
                    << font << ": no glyph for the character at byte " << glyph.cluster << " of " << text;
            }
        }
    }
}

TEST_F(FontLibraryTest, EveryGraphemeOfTypedOutTextHasItsOwnInk)
{
    const std::string text = "office flight";  // letters that fonts like to join
    const auto result = layout.Layout(text, Style("NotoSans-Medium"), {1000, 100});
    std::vector<int> graphemes;
    for (const PositionedGlyph& glyph : result.glyphs) {
        graphemes.push_back(glyph.grapheme);
    }
    // Number 6 is absent because the space counts as a grapheme but has no ink. A joined "ffi"
    // would give one glyph for graphemes 1 to 3, and they could no longer be revealed one at a
    // time.
    EXPECT_EQ(graphemes, (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12}));
}

TEST_F(FontLibraryTest, MalformedUtf8IsLaidOutWithinTheText)
{
    // Two bytes that never occur in UTF-8, a three-byte character cut after its first byte, and
    // one cut after its second. The first literal is split because a hex escape takes in every hex
    // digit that follows, and a, b and c are hex digits.
    for (const std::string& text : {std::string("\xFF\xFE" "abc"), std::string("abc\xE3"), std::string("\xE0\xB8")}) {
        const auto result = layout.Layout(text, Style("NotoSans-Medium"), {1000, 100});
        ASSERT_EQ(result.lines.size(), 1u);
        for (const PositionedGlyph& glyph : result.glyphs) {
            EXPECT_LT(glyph.cluster, text.size());
        }
        // Malformed bytes must still take up room instead of vanishing; the last text consists of
        // nothing else.
        EXPECT_GT(layout.PreferredWidth(text, Style("NotoSans-Medium")), 0.0f);
    }
}

TEST_F(FontLibraryTest, SyntheticStylesChangeWidthAndInk)
{
    const std::string text = "Synthetic styles";
    const float normal = layout.PreferredWidth(text, Style("NotoSans-Medium"));
    TextStyle bold = Style("NotoSans-Medium");
    bold.fontStyle = FontStyle::Bold;
    TextStyle italic = Style("NotoSans-Medium");
    italic.fontStyle = FontStyle::Italic;
    // Bold widens the advances, here by more than 5 over 16 characters, while italic only slants
    // the ink and leaves the advances as they are.
    EXPECT_GT(layout.PreferredWidth(text, bold), normal + 5.0f);
    EXPECT_NEAR(layout.PreferredWidth(text, italic), normal, 0.01f);

    // With at(0), a layout without glyphs throws and fails the test instead of reading past the
    // end.
    auto firstGlyph = [&](const TextStyle& style) { return layout.Layout("l", style, {100, 100}).glyphs.at(0).rect; };
    EXPECT_GT(firstGlyph(bold).width, firstGlyph(Style("NotoSans-Medium")).width);
    EXPECT_GT(firstGlyph(italic).width, firstGlyph(Style("NotoSans-Medium")).width);  // slanted ink is wider
}

}  // namespace
}  // namespace Platform::Text
