#pragma once
// The text widget: a text laid out in its node's rectangle through the text layout interface
// (Platform/Text/TextLayout.h), and its outline effect.
//
// Measures are synchronous and use the same layout as drawing: the preferred width (no wrapping),
// the preferred height and line count at the rectangle's current width. The layout is cached until
// the text, the style or the rectangle's size changes. A reveal count shows only the first n
// grapheme clusters (the typewriter).
//
// The layout engine: each text uses its own when set, else the process default
// (`SetDefaultLayout`, set once by the shell); without either a text draws nothing and measures 0.
#include "Platform/Scene/Geometry.h"
#include "Platform/Text/TextLayout.h"
#include "Platform/Widgets/Graphic.h"

#include <memory>
#include <string>

namespace Platform::Widgets {

class Text : public Graphic {
public:
    using Layout = Platform::Text::TextLayout;
    static void SetDefaultLayout(std::shared_ptr<Layout> layout);
    [[nodiscard]] static const std::shared_ptr<Layout>& DefaultLayout();
    void SetLayout(std::shared_ptr<Layout> layout);

    [[nodiscard]] const std::string& GetText() const { return m_text; }
    void SetText(std::string text);

    // The style's colour is not used: the graphic's colour is.
    [[nodiscard]] const Platform::Text::TextStyle& Style() const { return m_style; }
    void SetStyle(const Platform::Text::TextStyle& style);
    void SetFont(std::string font);
    void SetFontSize(int size);
    void SetFontStyle(Platform::Text::FontStyle style);
    void SetAlignment(Platform::Text::TextAnchor alignment);
    void SetLineSpacing(float spacing);
    void SetWrap(Platform::Text::Wrap wrap);
    void SetVerticalOverflow(Platform::Text::VerticalOverflow overflow);

    // Grapheme clusters shown; negative shows all.
    [[nodiscard]] int RevealCount() const { return m_reveal; }
    void SetRevealCount(int count);
    [[nodiscard]] int GraphemeCount() const;

    [[nodiscard]] float PreferredWidth() const;
    [[nodiscard]] float PreferredHeight() const;
    [[nodiscard]] int LineCount() const;
    [[nodiscard]] Platform::Text::Size PreferredSize() const;
    [[nodiscard]] float HeightAt(float width) const;

    // The layout in the node's rectangle (box pixels, y down from its top-left corner).
    [[nodiscard]] const Platform::Text::TextLayoutResult& CurrentLayout() const;

    void Draw(DrawContext& context) const override;

private:
    [[nodiscard]] Layout* LayoutEngine() const;
    void Invalidate();
    template <class Field>
    void SetStyleField(Field Platform::Text::TextStyle::*field, Field value);

    std::string m_text;
    Platform::Text::TextStyle m_style;
    int m_reveal = -1;
    std::shared_ptr<Layout> m_layout;
    mutable bool m_cacheValid = false;
    mutable Platform::Text::Size m_cacheBox;
    mutable const Layout* m_cacheEngine = nullptr;
    mutable Platform::Text::TextLayoutResult m_cache;
};

// Draws the text of the same node again beneath it, offset by the effect distance in every
// diagonal direction, in the effect colour. Only the text widget uses it.
class Outline : public Scene::Component {
public:
    [[nodiscard]] const Color& EffectColor() const { return m_color; }
    void SetEffectColor(const Color& color);
    [[nodiscard]] Scene::Vec2 EffectDistance() const { return m_distance; }
    void SetEffectDistance(Scene::Vec2 distance);

protected:
    void OnEnabledChanged() override;

private:
    Color m_color{0.0f, 0.0f, 0.0f, 0.5f};
    Scene::Vec2 m_distance{1.0f, -1.0f};
};

}  // namespace Platform::Widgets
