/*
 * Turns a stream of input events into per-frame state. Update clears what belongs to the last
 * frame and feeds each polled event to Apply, which edits the sets that the queries read. Held
 * keys and the pointer carry over between frames. Live instances form a chain through
 * m_previousCurrent, with the newest in a shared slot.
 */
#include "Platform/Input/Input.h"

namespace Platform::Input {

namespace {
Input*& CurrentSlot()
{
    static Input* current = nullptr;
    return current;
}
}  // namespace

Input::Input() : m_previousCurrent(CurrentSlot()) { CurrentSlot() = this; }

Input::~Input()
{
    // Only the current instance hands the slot back; destroying an older one leaves it unchanged.
    if (CurrentSlot() == this) CurrentSlot() = m_previousCurrent;
}

Input* Input::Current() { return CurrentSlot(); }

void Input::BeginFrame()
{
    m_down.clear();
    m_up.clear();
    m_wheel = 0.0f;
    m_text.clear();
    // The pointer itself is kept, so PointerDelta covers all movement applied after this point.
    m_pointerAtFrameStart = m_pointer;
}

void Input::Update(IInputSource& source, double nowMs)
{
    BeginFrame();
    for (const InputEvent& event : source.Poll(nowMs)) Apply(event);
}

void Input::Apply(const InputEvent& event)
{
    auto press = [this](KeyCode key) {
        if (key == KeyCode::None) return;
        if (!m_held.contains(key)) m_down.insert(key);  // auto-repeat is not a new press
        m_held.insert(key);
    };
    auto release = [this](KeyCode key) {
        // A release without a known press is ignored, so it never shows up in m_up.
        if (key == KeyCode::None || !m_held.contains(key)) return;
        m_held.erase(key);
        m_up.insert(key);
    };
    switch (event.type) {
    case InputEventType::KeyDown: press(event.key); break;
    case InputEventType::KeyUp: release(event.key); break;
    case InputEventType::ButtonDown:
        m_pointer = event.position;
        press(MouseButtonKey(event.button));
        break;
    case InputEventType::ButtonUp:
        m_pointer = event.position;
        release(MouseButtonKey(event.button));
        break;
    case InputEventType::PointerMove: m_pointer = event.position; break;
    case InputEventType::Wheel: m_wheel += event.wheel; break;
    case InputEventType::Text: m_text += event.text; break;
    }
}

bool Input::AnyNamed(const std::set<KeyCode>& keys, std::string_view name)
{
    // One name can stand for several keys; any one of them is enough.
    for (KeyCode key : KeyCodesFromName(name))
        if (keys.contains(key)) return true;
    return false;
}

bool Input::IsHeld(std::string_view name) const { return AnyNamed(m_held, name); }
bool Input::WentDown(std::string_view name) const { return AnyNamed(m_down, name); }
bool Input::WentUp(std::string_view name) const { return AnyNamed(m_up, name); }

}  // namespace Platform::Input
