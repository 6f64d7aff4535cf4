#pragma once
// Where input comes from: the SDL event pump of a window, or a script of timed events (tests and
// headless runs). `Input::Update` polls a source once per frame.
#include "Platform/Input/KeyCode.h"
#include "Platform/Scene/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Input {

enum class InputEventType : std::uint8_t {
    KeyDown,
    KeyUp,
    ButtonDown,   // mouse button `button` at `position`
    ButtonUp,
    PointerMove,  // to `position`
    Wheel,        // `wheel` notches, positive away from the user
    Text,         // typed text, UTF-8
};

struct InputEvent {
    double timeMs = 0.0;  // clock time at which it happens (scripted sources)
    InputEventType type = InputEventType::KeyDown;
    KeyCode key = KeyCode::None;
    int button = 0;
    Scene::Vec2 position;  // screen pixels, y up from the bottom-left corner
    float wheel = 0.0f;
    std::string text;
};

class IInputSource {
public:
    virtual ~IInputSource() = default;
    // The events that happened up to `nowMs` and were not returned before, in order.
    [[nodiscard]] virtual std::vector<InputEvent> Poll(double nowMs) = 0;
};

// A list of timed events, handed out as the clock passes their times (events of equal time keep
// the order in which they were added). The builder calls return the source for chaining.
class ScriptedInputSource : public IInputSource {
public:
    ScriptedInputSource& Add(InputEvent event);
    ScriptedInputSource& KeyDown(double timeMs, KeyCode key);
    ScriptedInputSource& KeyUp(double timeMs, KeyCode key);
    // Down at `timeMs`, up `holdMs` later.
    ScriptedInputSource& KeyPress(double timeMs, KeyCode key, double holdMs);
    ScriptedInputSource& MoveTo(double timeMs, Scene::Vec2 position);
    ScriptedInputSource& ButtonDown(double timeMs, Scene::Vec2 position, int button = 0);
    ScriptedInputSource& ButtonUp(double timeMs, Scene::Vec2 position, int button = 0);
    // Move, down, and up `holdMs` later at the same place.
    ScriptedInputSource& Click(double timeMs, Scene::Vec2 position, double holdMs = 0.0, int button = 0);
    ScriptedInputSource& Wheel(double timeMs, float notches);
    ScriptedInputSource& Text(double timeMs, std::string text);

    [[nodiscard]] std::vector<InputEvent> Poll(double nowMs) override;
    [[nodiscard]] bool Finished() const { return m_next >= m_events.size(); }

private:
    std::vector<InputEvent> m_events;  // sorted by time, stable
    std::size_t m_next = 0;
};

}  // namespace Platform::Input
