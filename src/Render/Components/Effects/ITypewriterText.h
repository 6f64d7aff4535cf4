#pragma once
// What a typewriter needs of a text element: the full text of its last render and the text widget
// that shows it. The typewriter types by revealing the widget's grapheme clusters and follows the
// widget's text as it plays, so a re-render that changes the text needs no call of its own.
#include <string>

namespace Platform::Widgets {
class Text;
}

namespace Render::Components::Effects {

class ITypewriterText {
public:
    virtual ~ITypewriterText() = default;
    [[nodiscard]] virtual std::string GetPrevText() const = 0;
    // Null while the element has no widget.
    [[nodiscard]] virtual Platform::Widgets::Text* GetTextWidget() const = 0;
};

} // namespace Render::Components::Effects
