#pragma once
// A single-line text input. It edits while it is the event system's selected element: typed text
// is appended (line breaks and control characters dropped, at most `CharacterLimit` code points
// when the limit is above 0), Backspace removes the last code point, Return or the keypad's Enter
// submits (end-edit listeners, then it deselects itself), Escape restores the text it had when
// editing began and deselects. The shown text goes to its text widget (masked with "*" for a
// password). No caret or selection is drawn.
#include "Platform/Widgets/Button.h"
#include "Platform/Widgets/Listeners.h"
#include "Platform/Widgets/Text.h"

#include <string>

namespace Platform::Input {
class Input;
}

namespace Platform::Widgets {

enum class ContentType : std::uint8_t { Standard, Password };

class TextInput : public Selectable {
public:
    [[nodiscard]] const std::string& GetText() const { return m_text; }
    // Sets the text (cut to the limit) and notifies the value-changed listeners when it changed.
    void SetText(std::string text);

    [[nodiscard]] int CharacterLimit() const { return m_limit; }
    void SetCharacterLimit(int limit);
    [[nodiscard]] ContentType GetContentType() const { return m_contentType; }
    void SetContentType(ContentType type);

    [[nodiscard]] Text* TextComponent() const { return m_textComponent.Get(); }
    void SetTextComponent(Text* text);
    // Shown while the text is empty (may be null).
    void SetPlaceholder(Graphic* placeholder);

    [[nodiscard]] Listeners<const std::string&>& OnValueChanged() { return m_onValueChanged; }
    [[nodiscard]] Listeners<const std::string&>& OnEndEdit() { return m_onEndEdit; }

    [[nodiscard]] bool IsFocused() const;
    // One frame of keyboard input while focused (the event system calls it for the selected input).
    void ProcessInput(const Platform::Input::Input& input);
    // Called by the event system when the input gains or loses the selection.
    void OnSelected();
    void OnDeselected();

private:
    void Show();

    std::string m_text;
    std::string m_textAtFocus;
    int m_limit = 0;
    ContentType m_contentType = ContentType::Standard;
    Scene::ComponentRef<Text> m_textComponent;
    Scene::ComponentRef<Graphic> m_placeholder;
    Listeners<const std::string&> m_onValueChanged;
    Listeners<const std::string&> m_onEndEdit;
    bool m_editing = false;
};

}  // namespace Platform::Widgets
