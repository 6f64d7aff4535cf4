/*
 * Turns SDL events into InputEvent values and queues them until the next Poll. Feed translates and
 * appends in arrival order, using FromSdlKey for keys, FromSdlButton for buttons and the mapper
 * for pointer positions; Poll then hands over the whole queue. timeMs keeps its default of 0 on
 * these events, as Poll returns them whatever the clock says.
 */
#include "Platform/Input/SdlInputSource.h"

#include "Platform/Scene/Screen.h"

#include <SDL.h>

namespace Platform::Input {

SdlInputSource::SdlInputSource(PointMapper mapper) : m_mapper(std::move(mapper))
{
    // An empty mapper is replaced here, so Feed can call m_mapper without checking it.
    if (!m_mapper)
        m_mapper = [](int x, int y) {
            // The height is read at each call, so a later change of it is followed. At height 600,
            // window y 10 becomes 590.
            return Scene::Vec2{static_cast<float>(x), static_cast<float>(Scene::Screen::Height() - y)};
        };
}

KeyCode SdlInputSource::FromSdlKey(int sdlKey)
{
    // Printable keys and the ASCII control keys share our codes.
    if ((sdlKey >= 'a' && sdlKey <= 'z') || (sdlKey >= 32 && sdlKey < 'a') || sdlKey == SDLK_BACKSPACE ||
        sdlKey == SDLK_TAB || sdlKey == SDLK_RETURN || sdlKey == SDLK_ESCAPE || sdlKey == SDLK_DELETE ||
        sdlKey == '`')
        return static_cast<KeyCode>(sdlKey);
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sdlKey - SDLK_F1));
    // SDL's codes for F13 to F15 do not directly follow F12, so they need a range of their own;
    // F14 maps to 294 + 1 = 295.
    if (sdlKey >= SDLK_F13 && sdlKey <= SDLK_F15) return static_cast<KeyCode>(static_cast<int>(KeyCode::F13) + (sdlKey - SDLK_F13));
    // SDL places keypad 0 after keypad 9, so this range starts at 1 and the switch handles 0.
    if (sdlKey >= SDLK_KP_1 && sdlKey <= SDLK_KP_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (sdlKey - SDLK_KP_1));
    switch (sdlKey) {
    case SDLK_KP_0: return KeyCode::Keypad0;
    case SDLK_KP_PERIOD: return KeyCode::KeypadPeriod;
    case SDLK_KP_DIVIDE: return KeyCode::KeypadDivide;
    case SDLK_KP_MULTIPLY: return KeyCode::KeypadMultiply;
    case SDLK_KP_MINUS: return KeyCode::KeypadMinus;
    case SDLK_KP_PLUS: return KeyCode::KeypadPlus;
    case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
    case SDLK_KP_EQUALS: return KeyCode::KeypadEquals;
    case SDLK_UP: return KeyCode::Up;
    case SDLK_DOWN: return KeyCode::Down;
    case SDLK_RIGHT: return KeyCode::Right;
    case SDLK_LEFT: return KeyCode::Left;
    case SDLK_INSERT: return KeyCode::Insert;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_NUMLOCKCLEAR: return KeyCode::Numlock;
    case SDLK_CAPSLOCK: return KeyCode::CapsLock;
    case SDLK_SCROLLLOCK: return KeyCode::ScrollLock;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_PAUSE: return KeyCode::Pause;
    case SDLK_CLEAR: return KeyCode::Clear;
    default: return KeyCode::None;
    }
}

namespace {
// SDL numbers buttons from 1 (left, middle, right, x1, x2); ours are left 0, right 1, middle 2.
int FromSdlButton(int sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    // Extra buttons shift down by one: x1, SDL's 4, becomes 3. Results outside 0 to 6 are dropped
    // by Feed.
    default: return sdlButton - 1;
    }
}
}  // namespace

bool SdlInputSource::Feed(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const KeyCode key = FromSdlKey(event.key.keysym.sym);
        // True although nothing is queued: the event was input, just for a key without a code
        // here.
        if (key == KeyCode::None) return true;
        m_queue.push_back([&] { InputEvent e; e.type = event.type == SDL_KEYDOWN ? InputEventType::KeyDown : InputEventType::KeyUp; e.key = key; return e; }());
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int button = FromSdlButton(event.button.button);
        if (button < 0 || button > 6) return true;
        m_queue.push_back([&] { InputEvent e; e.type = event.type == SDL_MOUSEBUTTONDOWN ? InputEventType::ButtonDown : InputEventType::ButtonUp; e.button = button; e.position = m_mapper(event.button.x, event.button.y); return e; }());
        return true;
    }
    case SDL_MOUSEMOTION:
        m_queue.push_back([&] { InputEvent e; e.type = InputEventType::PointerMove; e.position = m_mapper(event.motion.x, event.motion.y); return e; }());
        return true;
    case SDL_MOUSEWHEEL: {
        float notches = static_cast<float>(event.wheel.y);
        // SDL reports reversed scrolling with the sign flipped; turning it back keeps positive
        // meaning away from the user.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        // A purely horizontal scroll has a vertical amount of 0 and queues nothing.
        if (notches != 0.0f) m_queue.push_back([&] { InputEvent e; e.type = InputEventType::Wheel; e.wheel = notches; return e; }());
        return true;
    }
    case SDL_TEXTINPUT:
        m_queue.push_back([&] { InputEvent e; e.type = InputEventType::Text; e.text = event.text.text; return e; }());
        return true;
    default: return false;
    }
}

std::vector<InputEvent> SdlInputSource::Poll(double)
{
    std::vector<InputEvent> events = std::move(m_queue);
    // The content of a moved-from vector is unspecified, so clear makes sure the next Feed starts
    // with an empty queue.
    m_queue.clear();
    return events;
}

}  // namespace Platform::Input
