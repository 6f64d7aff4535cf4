// The text element: its settings, its templated text, the layout of its box and the text inside
// it, scrolling and outline, and what bad input does.
#include "ElementFixture.h"

#include "Render/Components/GameObjects/ZoText.h"

#include "Platform/Core/Console.h"

namespace ElementTesting {
namespace {

using Render::Components::GameObjects::ZoText;
using Render::Components::GameObjects::ZoTextConfig;
using Render::View::ViewObjects::ZoTextViewObject;

// Parses the record straight into a config, with no scene or element, so the config tests check
// the reading of settings alone and never lay anything out.
ZoTextConfig Settings(const std::string& json) { return ZoTextConfig::From(Record(json)); }

TEST(ZoTextConfig, AlignmentWordsAndFontStyles)
{
    // A style object as JSON and the numbers it must give. The alignment counts through a three by
    // three grid row by row, so MiddleRight is 1 * 3 + 2 = 5 and lowerright is 2 * 3 + 2 = 8. The
    // font style adds 1 for bold and 2 for italic.
    struct Case {
        const char* style;
        int align;
        int fontStyle;
    };
    // The rows fix the order of precedence: a non-blank align beats textAlign, a blank one leaves
    // it in force, and "justify" gives 1 where no setting at all gives 0. Bold is taken from
    // fontStyle and italic from fontWeight, and the weight counts only next to a fontStyle, so
    // "italic" alone as weight stays 0.
    const Case cases[] = {
        {R"({})", 0, 0},
        {R"({"textAlign": "MiddleRight"})", 5, 0},
        {R"({"textAlign": "justify"})", 1, 0},
        {R"({"textAlign": "left", "align": "lowerright"})", 8, 0},
        {R"({"textAlign": "lowercenter", "align": " "})", 7, 0},
        {R"({"fontStyle": "Bold", "fontWeight": "italic"})", 0, 3},
        {R"({"fontStyle": "normal", "fontWeight": "Italic"})", 0, 2},
        {R"({"fontWeight": "italic"})", 0, 0},
        {R"({"fontStyle": "italic", "fontWeight": "bold"})", 0, 0},
    };
    for (const Case& each : cases) {
        const ZoTextConfig config = Settings(std::string(R"({"style": )") + each.style + "}");
        EXPECT_EQ(config.align, each.align) << each.style;
        EXPECT_EQ(config.fontStyle, each.fontStyle) << each.style;
    }
}

TEST(ZoTextConfig, NumbersColoursAndFlagsFromTheirTexts)
{
    // The raw string needs its own delimiter j, because the rgba colour contains a closing bracket
    // followed by a quote, which would end a plain raw string there.
    const ZoTextConfig set = Settings(R"j({"isWebPosition": "False", "x": "12.5", "y": "abc", "style": {
        "fontSize": "24px", "textStrokeWidth": "8px", "height": "300", "width": "50%", "alpha": "0.5",
        "color": "rgba(255, 0, 0, 0.5)", "backgroundColor": "#0000ff", "visible": "nope", "flipX": "TRUE"}})j");
    EXPECT_FALSE(set.isWebPosition);
    EXPECT_FLOAT_EQ(set.x, 12.5f);
    EXPECT_FLOAT_EQ(set.y, 0) << "a text without a number gives 0";
    // A unit after the number is dropped for the font size and the stroke width, while the width
    // below takes nothing but a bare number.
    EXPECT_EQ(set.fontSize, 24);
    EXPECT_EQ(set.textStrokeWidth, 8);
    EXPECT_FLOAT_EQ(set.height, 0) << "the height counts only for scrolling texts";
    EXPECT_FLOAT_EQ(set.width, 0) << "a percentage is no plain decimal";
    EXPECT_FLOAT_EQ(set.alpha, 0.5f);
    // The colour channels are scaled from 0..255 to 0..1, but the alpha of rgba is already a
    // fraction and stays 0.5.
    EXPECT_EQ(set.color, (Platform::Color {1, 0, 0, 0.5f}));
    EXPECT_EQ(set.backgroundColor, (Platform::Color {0, 0, 1, 1}));
    // A flag text that is not "true" reads as false, even for visible, whose default is true.
    // Letter case does not matter, as flipX shows.
    EXPECT_FALSE(set.visible);
    EXPECT_TRUE(set.flipX);

    // The same height of 300 as above, now with overflow set to scroll, which is what makes it
    // count. Everything else left out here must come back as its default.
    const ZoTextConfig unset = Settings(R"({"style": {"fontSize": "big", "height": "300", "overflow": "scroll"}})");
    EXPECT_TRUE(unset.isWebPosition);
    EXPECT_EQ(unset.fontSize, 0) << "a missing or number-free font size gives size 0";
    EXPECT_FLOAT_EQ(unset.height, 300);
    EXPECT_EQ(unset.color, Platform::Color::White());
    EXPECT_EQ(unset.backgroundColor, ZoTextViewObject::BackgroundColor);
    EXPECT_TRUE(unset.visible);
}

// Calls the static evaluation directly, so the exact result is checked before any widget or layout
// touches it.
TEST(ZoText, TextsAreTemplatedWithTheirLeadingWhiteSpaceKeptAsOneNoBreakSpace)
{
    Render::Structs::Game::JsonMap props;
    props["name"] = "Ann";
    // An object among the props, for the failing case at the end: it has no form as text.
    props["who"] = Json::object({{"a", 1}});
    struct Case {
        std::string text;
        std::string shown;
    };
    // A leading run collapses as a whole, so the four mixed blanks become one no-break space, but
    // a text that opens with an ideographic space keeps it. Trailing blanks, markup and a text
    // that looks like a formula pass through unchanged.
    const std::vector<Case> cases = {
        {"Hello ${name}", "Hello Ann"},
        {"  two spaces", "\u00A0two spaces"},
        {" \u3000\u00A0\tmixed", "\u00A0mixed"},
        {"\u3000ideographic", "\u3000ideographic"},
        {"${name}  ", "Ann  "},
        {"<b>as written</b>", "<b>as written</b>"},
        {"=1+2", "=1+2"},
        {"", ""},
    };
    for (const Case& each : cases)
        EXPECT_EQ(ZoText::EvaluateText(each.text, &props, "text"), each.shown) << each.text;

    Platform::ConsoleCapture capture;
    // One value that cannot be shown empties the whole text; the "Hi " before it is not kept. The
    // third argument is the label that opens the log line.
    EXPECT_EQ(ZoText::EvaluateText("Hi ${who}", &props, "text:t1:s1"), "");
    EXPECT_TRUE(capture.Contains("text:t1:s1: the text \"Hi ${who}\" cannot be shown")) << "an object is no text";
}

// The helpers read the rectangles and the view through the component, so they need a mounted text:
// after Destroy its GetText gives null.
class ZoTextTest : public ElementStoryTest {
protected:
    void SetUp() override
    {
        ElementStoryTest::SetUp();
        // Every size expected below is worked out from this font's constant advance, and would
        // change with the metrics of a real one.
        UseFixedFont();
    }
    // The outer rectangle, which carries position, pivot, scale and rotation. TextRect is the
    // rectangle of the text node inside it; the two differ in height once the text scrolls.
    static Platform::Scene::RectTransform& Box(const ZoText& text) { return text.GetGameObject()->Transform(); }
    static Platform::Scene::RectTransform& TextRect(const ZoText& text) { return text.GetText()->GetNode().Transform(); }
    static ZoTextViewObject& View(const ZoText& text) { return *text.GetGameObject()->GetComponent<ZoTextViewObject>(); }
};

TEST_F(ZoTextTest, TheTextComesFromTheScenesTranslatedPropsOrTheGivenOnes)
{
    StartScene(R"("props": {"name": {"name": "name", "default": "Ann"}})");
    // Make also renders the element, so the text is already templated and mounted without a call
    // to Render.
    auto text = Make<ZoText>(R"({"_cid": "t1", "type": "text", "text": "Hello ${name}", "style": {"fontSize": "20"}})");
    EXPECT_EQ(text->GetText()->GetText(), "Hello Ann");
    EXPECT_EQ(text->parsedText, "Hello Ann");
    EXPECT_EQ(text->GetPrevText(), "Hello Ann");
    EXPECT_EQ(text->GetGameObject()->Name(), "text:t1:s1");
    EXPECT_EQ(text->Lifecycle(), "mounted");

    Render::Structs::Game::JsonMap props;
    props["name"] = "Bo";
    // Props passed to Render take the place of the scene's for the templating; the other tests
    // pass nullopt to stay with the scene's.
    text->Render(props, false, false);
    EXPECT_EQ(text->GetText()->GetText(), "Hello Bo");
    text->Destroy();
}

TEST_F(ZoTextTest, AnUnchangedTextIsNotSetAgain)
{
    StartScene();
    auto text = Make<ZoText>(R"({"_cid": "t1", "text": "typed out", "style": {"fontSize": "20"}})");
    // What a typewriter does with the component: it types the text out from nothing.
    text->GetText()->SetText("typed");
    // The evaluated text is still "typed out", equal to the previous one, so the widget is not
    // written. A comparison with the widget's own "typed" would find a difference and jump to the
    // full text.
    text->Render(std::nullopt, false, false);
    EXPECT_EQ(text->GetText()->GetText(), "typed") << "a re-render leaves a typewriter alone";

    // Once the evaluated text differs from the previous one it is written, and it becomes the one
    // that the next render compares with.
    text->PatchConfig(Record(R"({"text": "new words"})"));
    text->Render(std::nullopt, false, false);
    EXPECT_EQ(text->GetText()->GetText(), "new words");
    EXPECT_EQ(text->GetPrevText(), "new words");
    text->Destroy();
}

TEST_F(ZoTextTest, TheBoxIsMeasuredFromTheLaidOutText)
{
    StartScene();
    // The fixed font: 10 pixels a character and 20 a line at size 20.
    auto text = Make<ZoText>(R"({"_cid": "t1", "text": "abcd", "x": "100", "y": "50",
        "style": {"fontSize": "20", "height": "500", "textAlign": "center"}})");
    // With no width given, the measured one is stored back in the config: 4 characters * 10 = 40.
    EXPECT_FLOAT_EQ(text->GetTextConfig().width, 40) << "the text's own width";
    // One line gives 20 * 1.13 = 22.6. The height of 500 plays no part, because this text does not
    // scroll.
    EXPECT_EQ(Box(*text).Size(), (Platform::Scene::Vec2 {41, 20 * 1.13f})) << "one pixel wider; the height grows to the lines";
    EXPECT_EQ(Box(*text).Pivot(), (Platform::Scene::Vec2 {0, 1}));
    // A web position has y running down from the top, so the expectation goes through the same
    // conversion as the element.
    EXPECT_EQ(Box(*text).AnchoredPosition(), ZoText::CalcAnchoredPosition(100, 50));
    EXPECT_EQ(TextRect(*text).Size(), (Platform::Scene::Vec2 {41, 20 * 1.13f}));
    EXPECT_FLOAT_EQ(text->GetText()->Style().lineSpacing, 0.92f);
    // A purely horizontal word such as "center" picks the top row of the grid.
    EXPECT_EQ(text->GetText()->Style().alignment, Platform::Text::TextAnchor::UpperCenter);

    // Given a width, the text wraps in it and the box holds every line.
    text->PatchConfig(Record(R"({"text": "ab cd ef", "style": {"width": "25"}})"));
    text->Render(std::nullopt, false, false);
    EXPECT_EQ(text->GetText()->LineCount(), 3);
    EXPECT_EQ(Box(*text).Size(), (Platform::Scene::Vec2 {26, 3 * 20 * 1.13f}));

    // A text that is not web-positioned (a label) sits at (x, y) itself, its text raised a little.
    text->PatchConfig(Record(R"({"isWebPosition": "False", "x": "-30", "y": "12"})"));
    text->Render(std::nullopt, false, false);
    EXPECT_EQ(Box(*text).AnchoredPosition(), (Platform::Scene::Vec2 {-30, 12}));
    // The raise is 2.6 although the text has three lines, so it does not grow with the line count.
    EXPECT_NEAR(TextRect(*text).AnchoredPosition().y, 0.13f * 20, 1e-4f);
    text->Destroy();
}

// The offset is looked up by font family, and the family follows from the locale, so the locale
// has to be set before the element is made.
TEST_F(ZoTextTest, FamilyOffsetsMoveWebPositionedTexts)
{
    StartScene("", R"("meta": {"render": {"textOffset": {"NotoSansCJKtc-Medium": {"left": 5, "top": -3}}}})");
    Render::Models::I18n::SetLocale("zh-TW");
    auto text = Make<ZoText>(R"({"_cid": "t1", "text": "字", "x": "100", "y": "50", "style": {"fontSize": "20"}})");
    EXPECT_EQ(text->GetTextConfig().fontFamily, "NotoSansCJKtc-Medium");
    EXPECT_EQ(text->GetText()->Style().font, "NotoSansCJKtc-Medium");
    // The offset is added before the conversion, in web coordinates: 100 + 5 = 105 and 50 - 3 =
    // 47.
    EXPECT_EQ(Box(*text).AnchoredPosition(), ZoText::CalcAnchoredPosition(105, 47));

    Render::Models::I18n::SetLocale("fr-FR");
    // A plain render is enough to follow a change of locale: the family and its offset are looked
    // up again, and the old offset must not linger.
    text->Render(std::nullopt, false, false);
    EXPECT_EQ(text->GetText()->Style().font, "NotoSans-Medium") << "a language without a family of its own";
    EXPECT_EQ(Box(*text).AnchoredPosition(), ZoText::CalcAnchoredPosition(100, 50)) << "no offset for that family";
    text->Destroy();
}

TEST_F(ZoTextTest, ScrollingTextsKeepTheirBoxAndScrollTheRest)
{
    StartScene();
    auto text = Make<ZoText>(R"({"_cid": "t1", "text": "a\nb\nc\nd\ne", "x": "100", "y": "200", "style": {
        "fontSize": "20", "width": "30", "height": "50", "overflow": "scroll"}})");
    // This reference is used again after the patch below, as a new render keeps the same view
    // object.
    ZoTextViewObject& view = View(*text);
    // The record names no click event. Scrolling alone sets the flag.
    EXPECT_TRUE(text->hasClickEvent);
    EXPECT_TRUE(view.GetMask()->Enabled());
    EXPECT_TRUE(view.GetScroll()->Enabled());
    // Here the given height of 50 holds and the text does not stretch the box. The text rectangle
    // takes the plain 5 * 20 = 100, without the factor 1.13 of the other texts.
    EXPECT_EQ(Box(*text).Size(), (Platform::Scene::Vec2 {31, 50}));
    EXPECT_EQ(TextRect(*text).Size(), (Platform::Scene::Vec2 {31, 100}));
    // The text is 50 higher than its box, and shifting its centre down by half of that, 25, brings
    // both tops together.
    EXPECT_FLOAT_EQ(TextRect(*text).AnchoredPosition().y, -25) << "the text's top at the box's top";
    // The box rises by what the text overflows it, over its line count: (100 - 50) / 5.
    EXPECT_EQ(Box(*text).AnchoredPosition(), ZoText::CalcAnchoredPosition(100, 190));

    // Patched away from scrolling, the text is no longer clipped and sits in its grown box again.
    text->PatchConfig(Record(R"({"style": {"overflow": "visible"}})"));
    text->Render(std::nullopt, false, false);
    EXPECT_FALSE(view.GetMask()->Enabled());
    EXPECT_FALSE(view.GetScroll()->Enabled());
    // The height of 50 is still in the settings but no longer counts, so the box grows to 5 * 22.6
    // = 113.
    EXPECT_EQ(Box(*text).Size(), (Platform::Scene::Vec2 {31, 5 * 20 * 1.13f}));
    EXPECT_FLOAT_EQ(TextRect(*text).AnchoredPosition().y, 0);
    text->Destroy();
}

TEST_F(ZoTextTest, OutlineFromTheStrokeSettings)
{
    StartScene();
    auto text = Make<ZoText>(R"({"_cid": "t1", "text": "x", "style": {"fontSize": "20", "textStrokeColor": "#ff0000",
        "textStrokeWidth": "8px"}})");
    // Held across the second render, so both halves of the test look at one outline being switched
    // on and then off.
    const Platform::Widgets::Outline& outline = *View(*text).GetOutline();
    EXPECT_TRUE(outline.Enabled());
    EXPECT_EQ(outline.EffectColor(), (Platform::Color {1, 0, 0, 1}));
    EXPECT_EQ(outline.EffectDistance(), (Platform::Scene::Vec2 {2, 2}));

    // SetConfig replaces the whole record where PatchConfig would merge, so the stroke colour is
    // really gone and the font size has to be given again.
    text->SetConfig(Record(R"({"_cid": "t1", "text": "x", "style": {"fontSize": "20", "textStrokeWidth": "8px"}})"));
    text->Render(std::nullopt, false, false);
    EXPECT_FALSE(outline.Enabled()) << "no stroke colour, no outline";
    text->Destroy();
}

TEST_F(ZoTextTest, DisplayStepsAndTheViewObjectsWayBack)
{
    StartScene();
    auto text = Make<ZoText>(R"({"_cid": "t1", "text": "x", "anchor": [0.5, 0.5], "style": {"fontSize": "20",
        "alpha": "0.25", "angle": "90", "visible": "false", "flipY": "true", "backgroundColor": "#00ff00"}})");
    // The view goes back to its pool and is not deleted, which is why this reference can still be
    // read after Destroy.
    ZoTextViewObject& view = View(*text);
    EXPECT_FLOAT_EQ(view.GetCanvasGroup()->Alpha(), 0.25f);
    // The angle setting turns clockwise and the rotation counter-clockwise, so 90 becomes 360 - 90
    // = 270.
    EXPECT_FLOAT_EQ(Box(*text).LocalRotation(), 270);
    EXPECT_EQ(Box(*text).Pivot(), (Platform::Scene::Vec2 {0.5f, 0.5f}));
    EXPECT_EQ(Box(*text).LocalScale(), (Platform::Scene::Vec2 {1, -1}));
    // An invisible text is switched off as a whole, yet its other display settings are applied all
    // the same.
    EXPECT_FALSE(text->GetGameObject()->IsActive());
    EXPECT_FALSE(view.Visible());
    EXPECT_EQ(view.GetUIBackground()->GetColor(), (Platform::Color {0, 1, 0, 1}));
    EXPECT_FALSE(view.GetCanvasGroup()->BlocksRaycasts()) << "no click event";

    // Moved under the canvas first, so that the parent check below can only hold if Destroy itself
    // puts the view back into its storage.
    text->GetGameObject()->SetParent(current->Canvas()->Sub().Get(), Platform::Scene::KeepWorld::No);
    text->Destroy();
    EXPECT_EQ(text->Lifecycle(), "destroyed");
    EXPECT_EQ(view.GetNode().Parent(), &Render::View::ViewObjectManager::Singleton().GetStorage<ZoTextViewObject>());
    EXPECT_EQ(view.GetUIContent()->GetText(), "") << "back in the pool, emptied";
    EXPECT_EQ(text->GetText(), nullptr);
}

TEST_F(ZoTextTest, BadInputShowsWhatItCanAndIsLogged)
{
    StartScene(R"("props": {"o": {"name": "o", "default": {"a": 1}}})");
    // The capture has to be in place before Make, because the first render already logs.
    Platform::ConsoleCapture capture;
    auto text = Make<ZoText>(R"({"_cid": "t1", "text": "${o}", "x": "${x}", "style": {"fontSize": "${size}",
        "width": "50%", "height": "=1+", "textAlign": "%", "color": "bright", "textStrokeWidth": "wide"}})");
    EXPECT_TRUE(capture.Contains("text:t1:s1: the text \"${o}\" cannot be shown"));
    EXPECT_EQ(text->GetText()->GetText(), "");
    EXPECT_EQ(text->Lifecycle(), "mounted");
    // An unresolved template holds no number, so the size falls to 0. The element still mounts,
    // with an empty text.
    EXPECT_EQ(text->GetTextConfig().fontSize, 0);
    EXPECT_EQ(text->GetTextConfig().align, 1);
    text->Destroy();
}

TEST(ZoTextFont, AFontTheAppDoesNotHaveGivesTheDefaultFamily)
{
    Platform::ConsoleCapture capture;
    EXPECT_EQ(ZoText::FontOrDefault("NotoSansThai-Medium"), "NotoSansThai-Medium");
    // A family the app has is returned without a word in the log; only the fallback below is
    // reported, and once.
    EXPECT_EQ(capture.Lines().size(), 0u);
    EXPECT_EQ(ZoText::FontOrDefault("Missing-Font"), "NotoSans-Medium");
    EXPECT_EQ(capture.Count("\"Missing-Font\" does not come with the app"), 1u);
}

} // namespace
} // namespace ElementTesting
