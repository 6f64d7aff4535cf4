/*
 * Edits a string one frame at a time and mirrors it to a text widget and a placeholder.
 * ProcessInput builds the new text in a local copy and hands it to SetText, which cuts, stores,
 * refreshes the widgets and then notifies, so listeners see finished state. `m_editing` marks an
 * open edit: OnDeselected reports the end only while it is set.
 */
#include "Platform/Widgets/TextInput.h"

#include "Platform/Input/Input.h"
#include "Platform/Widgets/EventSystem.h"

namespace Platform::Widgets {

namespace {
// Byte length of the UTF-8 sequence starting with `lead` (1 for stray bytes).
std::size_t SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

std::size_t CodePointCount(const std::string& text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i += SequenceLength(static_cast<unsigned char>(text[i]))) ++count;
    return count;
}

// The first `limit` code points of `text`.
std::string CutToLimit(const std::string& text, int limit)
{
    if (limit <= 0) return text;
    std::size_t i = 0;
    for (int n = 0; n < limit && i < text.size(); ++n) i += SequenceLength(static_cast<unsigned char>(text[i]));
    // A sequence broken off at the end of the string can carry `i` past the size, hence the
    // minimum.
    return text.substr(0, std::min(i, text.size()));
}
}  // namespace

void TextInput::SetText(std::string text)
{
    // Cut before comparing: with limit 3, setting "abcd" over "abc" changes nothing and notifies
    // nobody.
    text = CutToLimit(text, m_limit);
    if (text == m_text) return;
    m_text = std::move(text);
    Show();
    m_onValueChanged.Invoke(m_text);
}

void TextInput::SetCharacterLimit(int limit)
{
    m_limit = limit < 0 ? 0 : limit;
    // Setting the current text again applies the new limit; listeners hear of it only if something
    // was cut off.
    SetText(m_text);
}

void TextInput::SetContentType(ContentType type)
{
    m_contentType = type;
    Show();
}

void TextInput::SetTextComponent(Text* text)
{
    m_textComponent = text;
    Show();
}

void TextInput::SetPlaceholder(Graphic* placeholder)
{
    m_placeholder = placeholder;
    Show();
}

void TextInput::Show()
{
    // The mask counts code points, so a two-byte letter shows one star.
    if (Text* text = m_textComponent.Get())
        text->SetText(m_contentType == ContentType::Password ? std::string(CodePointCount(m_text), '*') : m_text);
    if (Graphic* placeholder = m_placeholder.Get()) placeholder->SetEnabled(m_text.empty());
}

bool TextInput::IsFocused() const
{
    const EventSystem* events = EventSystem::Current();
    return events && events->SelectedNode().Get() == &GetNode();
}

void TextInput::OnSelected()
{
    m_editing = true;
    m_textAtFocus = m_text;
}

void TextInput::OnDeselected()
{
    if (!m_editing) return;
    m_editing = false;
    m_onEndEdit.Invoke(m_text);
}

void TextInput::ProcessInput(const Platform::Input::Input& input)
{
    using Platform::Input::KeyCode;
    if (!IsInteractable()) return;
    // Opens the edit if OnSelected has not done so, giving Escape a text to restore.
    if (!m_editing) OnSelected();
    if (input.WentDown(KeyCode::Escape)) {
        // Cleared before deselecting, so OnDeselected returns early and a cancelled edit does not
        // reach the end-edit listeners.
        m_editing = false;
        SetText(m_textAtFocus);
        if (EventSystem* events = EventSystem::Current()) events->SetSelected({});
        return;
    }
    std::string text = m_text;
    // The cast keeps UTF-8 bytes from 0x80 up, which a signed char would make negative and so
    // drop.
    for (const char c : input.TypedText())
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) text += c;
    if (input.WentDown(KeyCode::Backspace) && !text.empty()) {
        // Steps back over continuation bytes to the lead byte, so the two bytes C3 A9 go together.
        std::size_t last = text.size() - 1;
        while (last > 0 && (static_cast<unsigned char>(text[last]) & 0xC0) == 0x80) --last;
        text.erase(last);
    }
    SetText(CutToLimit(text, m_limit));
    if (input.WentDown(KeyCode::Return) || input.WentDown(KeyCode::KeypadEnter)) {
        if (EventSystem* events = EventSystem::Current())
            events->SetSelected({});  // deselecting ends the edit
        else
            OnDeselected();
    }
}

}  // namespace Platform::Widgets
