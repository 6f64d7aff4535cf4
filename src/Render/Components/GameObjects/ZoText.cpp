/*
 * Turns a text record into a sized, coloured and placed block of text on a view object. Prepare
 * takes that view object; Render then parses the record into fresh settings, evaluates the text
 * and hands it over when it changed, and asks for the font. When the font answer arrives, Layout
 * applies the settings, measures through GetHeight and positions the box. Layout and GetHeight
 * share `_textConfig` and write width, height and y back into it, so each render has to start from
 * newly parsed settings.
 */
#include "Render/Components/GameObjects/ZoText.h"

#include "Render/LogLog.h"
#include "Render/Models/Game.h"
#include "Render/Models/I18n.h"
#include "Render/Models/TypeString.h"
#include "Render/Request.h"
#include "Render/Scenes/ZoScene/ZoScene.h"
#include "Render/Utils/Color.h"
#include "Render/Utils/Font.h"
#include "Render/Utils/Number.h"

#include "Platform/Regex/Regex.h"
#include "Platform/Text/WhiteSpace.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

namespace Render::Components::GameObjects {

namespace {

using Structs::Game::IsNotBlank;
using Structs::Game::Text;
using Structs::Game::ToLowerAscii;
using View::ViewObjects::ZoTextViewObject;

// Missing and unreadable numbers both become 0, so callers that have another default test for
// blank text first.
float DecimalOrZero(const Text& text) { return text ? ZoElementConfig::ParseDecimal(*text).value_or(0.0f) : 0.0f; }

// Red, green and blue of the colour text through its hex form, the alpha as written.
Platform::Color ColourOf(std::string_view text)
{
    // A colour that has no readable hex form becomes black; the alpha is then taken from a second
    // parse of the same text.
    Platform::Color colour = Utils::Color::FromHex(Utils::Color::ToHex(text)).value_or(Platform::Color::Black());
    colour.a = Utils::Color::ToRGBAObj(text).a;
    return colour;
}

// The family of the current language ("zh-TW" is looked up as "zh_tw").
std::string LocaleFontFamily()
{
    std::string word = ToLowerAscii(Models::I18n::locale);
    std::replace(word.begin(), word.end(), '-', '_');
    return Utils::Font::GetFontFamily(word);
}

bool IsScroll(const ZoTextConfig& config) { return config.overflow == "scroll"; }

} // namespace

// ---- settings

int ZoTextConfig::AlignOf(std::string_view word)
{
    // The number is row times 3 plus column: "middleright" is row 1, column 2, so 5. The short
    // words "left", "center" and "right" mean the upper row.
    static const std::vector<std::pair<std::string_view, int>> anchors = {
        {"left", 0},       {"upperleft", 0},    {"center", 1},      {"uppercenter", 1},  {"right", 2},
        {"upperright", 2}, {"middleleft", 3},   {"middlecenter", 4}, {"middleright", 5}, {"lowerleft", 6},
        {"lowercenter", 7}, {"lowerright", 8}};
    const std::string lower = ToLowerAscii(word);
    for (const auto& [name, anchor] : anchors)
        if (name == lower)
            return anchor;
    return 1;
}

// Starts from the defaults of the struct. Where a field is tested for blank, a blank value keeps
// its default; the other numbers fall to zero.
ZoTextConfig ZoTextConfig::From(const Structs::Game::Element& record)
{
    const Structs::Game::ElementStyle& style = record.style;
    ZoTextConfig config;
    config.isWebPosition = record.IsWebPosition();
    config.x = DecimalOrZero(record.x);
    config.y = DecimalOrZero(record.y);
    config.text = record.text.value_or("");
    if (IsNotBlank(style.alpha))
        config.alpha = DecimalOrZero(style.alpha);
    if (IsNotBlank(style.angle))
        config.angle = DecimalOrZero(style.angle);
    config.width = DecimalOrZero(style.width);
    config.overflow = style.overflow.value_or("");
    // Reads `config.overflow`, so it has to come after the overflow is set. The height of a text
    // that doesn't scroll is dropped here and measured later by GetHeight.
    config.height = IsScroll(config) ? DecimalOrZero(style.height) : 0.0f;
    // A blank value leaves the text visible, but a word that isn't a readable flag hides it.
    if (IsNotBlank(style.visible))
        config.visible = ZoElementConfig::ParseFlag(*style.visible).value_or(false);
    if (IsNotBlank(style.textAlign))
        config.align = AlignOf(*style.textAlign);
    // Comes second so that it wins when both are given: "right" in textAlign with "center" in
    // align gives anchor 1.
    if (IsNotBlank(style.align))
        config.align = AlignOf(*style.align);
    // Bold is read from the font style and italic from the font weight, as the editor writes them.
    if (IsNotBlank(style.fontStyle)) {
        if (ToLowerAscii(*style.fontStyle).find("bold") != std::string::npos)
            config.fontStyle |= 1;
        if (ToLowerAscii(style.fontWeight.value_or("")).find("italic") != std::string::npos)
            config.fontStyle |= 2;
    }
    if (IsNotBlank(style.backgroundColor))
        config.backgroundColor = ColourOf(*style.backgroundColor);
    config.fontSize = Utils::Number::FromString(style.fontSize.value_or(""));
    config.textStrokeColor = style.textStrokeColor.value_or("");
    config.textStrokeWidth = Utils::Number::FromString(style.textStrokeWidth.value_or(""));
    config.fontFamily = LocaleFontFamily();
    if (style.color && !style.color->empty())
        config.color = ColourOf(*style.color);
    const auto& offsets = Models::Game::staticData.app.meta.render.textOffset;
    if (offsets) {
        // The offsets are keyed by font family, so the family of the locale must be settled before
        // this lookup.
        const auto found = offsets->find(config.fontFamily);
        if (found != offsets->end()) {
            config.textOffsetX = static_cast<float>(found->second.left);
            config.textOffsetY = static_cast<float>(found->second.top);
        }
    }
    if (IsNotBlank(style.flipX))
        config.flipX = ZoElementConfig::ParseFlag(*style.flipX).value_or(false);
    if (IsNotBlank(style.flipY))
        config.flipY = ZoElementConfig::ParseFlag(*style.flipY).value_or(false);
    return config;
}

// ---- the element

ZoText::ZoText(Scenes::ZoScene& scene, const Element& record) : ZoGameObject(&scene, record)
{
    zoType = "text";
    Init();
}

Platform::Widgets::Text* ZoText::GetText() const
{
    const ZoTextViewObject* view = _txtViewObj.Get();
    return view ? view->GetUIContent() : nullptr;
}

void ZoText::Prepare()
{
    ZoTextViewObject& view = _txtViewObj.Take(GetFormattedId());
    _container = view.GetNode().Handle();
    // The view object comes from a pool, so the default background is put back until Render sets
    // the configured one.
    view.GetUIBackground()->SetColor(ZoTextViewObject::BackgroundColor);
}

std::string ZoText::FontOrDefault(std::string_view family)
{
    if (::Render::Request::LoadFont(family))
        return std::string(family);
    const std::string fallback = Utils::Font::GetFontFamily(Utils::Font::ELocaleType::Default);
    LogLog::Error(fmt::format("The font \"{}\" does not come with the app; texts use \"{}\" instead", family, fallback));
    return fallback;
}

std::string ZoText::EvaluateText(const std::string& text, const Structs::Game::JsonMap* propsT, std::string_view where)
{
    // "/name(...)" at the start is passed on as written, while "Hello" is evaluated as "$Hello".
    // The name takes letters only, and text after the closing bracket doesn't prevent a match.
    static const Platform::Regex functionCall(R"(^/([a-zA-Z]+)\((.*)\))");
    std::string result;
    try {
        result = Models::TypeString::Stringlize(functionCall.IsMatch(text) ? text : "$" + text, propsT, true, false);
    } catch (const std::exception& error) {
        LogLog::Error(fmt::format("{}: the text \"{}\" cannot be shown: {}", where, text, error.what()));
        return {};
    }
    // Only a first character that is a plain space triggers this, but the whole run of white space
    // is then replaced: two spaces and a tab before "Hi" become one no-break space and "Hi".
    if (result.starts_with(' '))
        result = "\u00A0" + result.substr(Platform::Text::LeadingWhiteSpaceBytes(result));
    return result;
}

void ZoText::Render(const PropsT& propsT, bool, bool)
{
    // Gives `props` something to refer to when no props were passed and the scene is gone.
    static const PropsT none;
    const std::shared_ptr<Scenes::ZoScene> scene = GetScene();
    const PropsT& props = propsT ? propsT : (scene ? scene->GetPropsT() : none);
    // Parsed anew even without a view object. It also discards what the last layout wrote;
    // otherwise the shift added to y would pile up from render to render.
    _textConfig = ZoTextConfig::From(_config);
    ZoTextViewObject* view = _txtViewObj.Get();
    if (!view)
        return;

    // The mask and the scroll view follow the overflow at every render, so a text patched away
    // from "scroll" is no longer clipped.
    if (IsScroll(_textConfig))
        hasClickEvent = true;
    view->EnableScroll(IsScroll(_textConfig));
    view->GetUIBackground()->SetColor(_textConfig.backgroundColor);
    // Has to follow the scroll test above, which turns clicks on so that a scrolling text receives
    // the pointer.
    view->GetCanvasGroup()->SetBlocksRaycasts(hasClickEvent);

    parsedText = m_evaluation == TextEvaluation::AsWritten
                     ? _textConfig.text
                     : EvaluateText(_textConfig.text, props ? &*props : nullptr, GetFormattedId());
    // Set only when it changed: a re-render neither lays the glyphs out again nor disturbs a
    // typewriter that is typing the text out.
    if (parsedText != _prevText) {
        _prevText = parsedText;
        view->SetContent(_prevText);
    }

    ::Render::Request::LoadFont(_textConfig.fontFamily, [this, family = _textConfig.fontFamily](const auto& font) {
        // With no font delivered, FontOrDefault supplies a name, so Layout gets a family either
        // way. The family is captured by value because the settings may be rebuilt before the
        // answer comes.
        Layout(font ? font->name : FontOrDefault(family));
    });

    ShowDisplaySteps(*this, *view, view->GetCanvasGroup(),
                     {_textConfig.alpha, _textConfig.angle, _textConfig.flipX, _textConfig.flipY, _textConfig.visible});
}

// Size, font and style are applied before the first measurement because the preferred width and
// the line breaks depend on them.
void ZoText::Layout(const std::string& font)
{
    ZoTextViewObject* view = _txtViewObj.Get();
    Platform::Widgets::Text* text = view ? view->GetUIContent() : nullptr;
    if (!text)
        return;
    ZoTextConfig& config = _textConfig;
    text->SetFontSize(config.fontSize);
    text->SetVerticalOverflow(Platform::Text::VerticalOverflow::Overflow);
    text->SetColor(config.color);
    text->SetFont(font);
    text->SetAlignment(static_cast<Platform::Text::TextAnchor>(config.align));
    text->SetFontStyle(static_cast<Platform::Text::FontStyle>(config.fontStyle));
    if (!(config.width > 0))
        config.width = text->PreferredWidth();

    Platform::Scene::RectTransform& textRect = text->GetNode().Transform();
    Platform::Scene::RectTransform& box = view->GetNode().Transform();
    const float rectWidth = config.width + 1;
    // Everything is measured at spacing 1; the tighter 0.92 is set only after the last
    // measurement. The width goes in before GetHeight is asked, since it decides where lines wrap.
    text->SetLineSpacing(1);
    textRect.SetSize({rectWidth, textRect.Size().y});
    textRect.SetSize({rectWidth, GetHeight(false)});

    // This second call also stores the grown height in the settings, which the shift below
    // compares with `measured`.
    const float measured = GetHeight(true);
    const int lines = text->LineCount();
    const float preferred = text->PreferredHeight();
    if (config.isWebPosition) {
        // The editor places the top of the first line; the engine centres the lines in the box.
        const float height = config.height;
        float shift = (measured - height) / 2;
        if (lines != 0)
            shift -= std::max(0.0f, (preferred - height) / static_cast<float>(lines));
        // Example: four lines at font size 100 give a stored height of 452. If the preferred
        // height is 472, `measured` is 472 too, and the shift is 20 / 2 minus 20 / 4, so 5. When
        // the text fits the stored height, the shift is 0.
        config.y += shift;
        // In the middle of the box unless it scrolls (below), also after a patch away from scrolling.
        textRect.SetAnchoredPosition({0, 0});
        box.SetAnchoredPosition(CalcAnchoredPosition(config.x + config.textOffsetX, config.y + config.textOffsetY));
    } else {
        // With the factor 1.13, a font size of 100 moves the text by 13 inside its box.
        textRect.SetAnchoredPosition({0, (fontSizeMult - 1) * static_cast<float>(config.fontSize)});
        box.SetAnchoredPosition({config.x, config.y});
    }

    box.SetSize({rectWidth, config.height});
    textRect.SetSize({rectWidth, measured});
    text->SetLineSpacing(0.92f);
    if (IsScroll(config)) {
        // The top of the text at the top of the box; the view object keeps the scrolled text in bounds.
        textRect.SetSize({rectWidth, preferred});
        // Text and box share their centre, so half the difference lines up their tops: 500 of text
        // in a box of 200 is moved by -150.
        textRect.SetAnchoredPosition({0, -(preferred - measured) / 2});
    }

    // Width 0 also removes an outline left by an earlier render. Otherwise a configured stroke
    // width of 4 draws an outline of 1.
    if (config.textStrokeColor.empty())
        view->SetOutline(Platform::Color::Black(), 0);
    else
        view->SetOutline(Utils::Color::FromHex(Utils::Color::ToHex(config.textStrokeColor)).value_or(Platform::Color::Black()),
                         static_cast<float>(config.textStrokeWidth) * 0.25f);
}

// A text that isn't web-positioned keeps its configured height. Otherwise the height grows to font
// size times 1.13 times lines: three lines at size 20 give 67.8.
float ZoText::GetHeight(bool needUpdateHeight)
{
    Platform::Widgets::Text* text = GetText();
    const float height = _textConfig.height;
    if (!text)
        return height;
    text->SetEnabled(true);
    if (!_textConfig.isWebPosition)
        return height;
    const float preferred = text->PreferredHeight();
    // A scrolling text with a height keeps it however long the text is; one with height 0 goes on
    // and is measured like the others.
    if (height > 0 && (preferred <= height || IsScroll(_textConfig)))
        return height;
    const float lines = static_cast<float>(text->LineCount());
    const float grown = std::max(static_cast<float>(_textConfig.fontSize) * LineHeightFactor * lines, height);
    if (needUpdateHeight)
        _textConfig.height = grown;
    // May return more than the height just stored: the settings keep the line-based value, the
    // caller gets the taller preferred one. Layout builds its shift from that difference.
    return preferred > grown && !IsScroll(_textConfig) ? preferred : grown;
}

void ZoText::OnDestroyed()
{
    ZoGameObject::OnDestroyed();
    // Hands the view object back together with the node handle that Prepare took from it.
    _txtViewObj.GiveBack(_container);
}

} // namespace Render::Components::GameObjects
