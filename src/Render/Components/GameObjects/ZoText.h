#pragma once
// The text element (record type "text"): one block of text on a pooled text view object. Its text
// goes through the template language with the scene's translated props, its font is the family of
// the current locale, and its box is measured from the laid-out text so that the editor's top-left
// positioning matches what is drawn. It also serves as a button's label and as the lines of the
// backlog; the typewriter effects type into its text component.
//
// Texts are plain text: markup shows as written. Characters the family lacks come from the
// engine's fallback faces, so mixed scripts show.
#include "Render/Components/GameObjects/ElementView.h"
#include "Render/Components/GameObjects/ZoGameObject.h"
#include "Render/View/ViewObjects/ZoTextViewObject.h"

#include "Platform/Render/Color.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Render::Components::GameObjects {

// The text settings parsed from the record; rebuilt at every render and partly rewritten by the
// layout (`width`, `height`, `y`).
struct ZoTextConfig {
    bool isWebPosition = true;
    float x = 0;
    float y = 0;
    std::string text;
    float alpha = 1;
    float angle = 0;
    float width = 0;
    float height = 0; // 0 unless `overflow` is "scroll"
    bool visible = true;
    int align = 0;     // a text anchor (Platform::Text::TextAnchor)
    int fontStyle = 0; // bit 0 bold, bit 1 italic
    Platform::Color backgroundColor = View::ViewObjects::ZoTextViewObject::BackgroundColor;
    int fontSize = 0;
    std::string overflow;
    std::string textStrokeColor;
    int textStrokeWidth = 0;
    std::string fontFamily;
    Platform::Color color = Platform::Color::White();
    float textOffsetX = 0;
    float textOffsetY = 0;
    bool flipX = false;
    bool flipY = false;

    [[nodiscard]] static ZoTextConfig From(const Structs::Game::Element& record);
    // The anchor of an alignment word, matched on its lower-case form: upper centre for a word
    // that is none of them.
    [[nodiscard]] static int AlignOf(std::string_view word);
};

class ZoText : public ZoGameObject {
public:
    // Lines are measured this many font sizes high.
    static constexpr float LineHeightFactor = 1.13f;
    // How the record's text becomes the shown text: through the template language (every text of
    // the description), or as written (a text that was evaluated already, as the backlog's rows).
    enum class TextEvaluation : std::uint8_t { Template, AsWritten };

    ZoText(Scenes::ZoScene& scene, const Element& record);

    void Prepare() override;
    void Render(const PropsT& propsT, bool forTranslate, bool stopAllAnimations) override;
    void OnDestroyed() override;

    // The full text last put into the text component (the typewriters type it out).
    [[nodiscard]] const std::string& GetPrevText() const { return _prevText; }
    // The text component of the view object; null once the element has none.
    [[nodiscard]] Platform::Widgets::Text* GetText() const;
    [[nodiscard]] ZoTextConfig GetTextConfig() const { return _textConfig; }
    // The measured box height; with `needUpdateHeight` a web-positioned text that grows keeps the
    // new height in its settings.
    [[nodiscard]] float GetHeight(bool needUpdateHeight);
    // Takes effect at the next render.
    void SetTextEvaluation(TextEvaluation evaluation) { m_evaluation = evaluation; }

    // The family to lay a text out in: `family` when the app has that font, otherwise the Default
    // family, with an error line (a text is never left without a font).
    [[nodiscard]] static std::string FontOrDefault(std::string_view family);
    // The text to show: the template evaluated ("$" put in front unless it is a template function
    // call), and a result that begins with a space gets its leading white space as one no-break
    // space. A template that fails is logged (naming `where`) and shows nothing.
    [[nodiscard]] static std::string EvaluateText(const std::string& text, const Structs::Game::JsonMap* propsT,
                                                  std::string_view where);

protected:
    std::string _prevText;
    float fontSizeMult = LineHeightFactor;
    ZoTextConfig _textConfig;
    HeldView<View::ViewObjects::ZoTextViewObject> _txtViewObj;

private:
    TextEvaluation m_evaluation = TextEvaluation::Template;
    // Lays the text out in `font` and sizes and places its box.
    void Layout(const std::string& font);
};

} // namespace Render::Components::GameObjects
