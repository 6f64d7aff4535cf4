#pragma once
// Keyboard and mouse state polled once per frame.
//
// `Update` starts a frame: it forgets the previous frame's downs, ups, wheel and text, then applies
// the source's new events in order. Within one frame a key that went down and up again reads as
// down and up but not held. Mouse buttons are keys too (KeyCode::Mouse0 ...), so "mouse 0" works as
// a name and any-key-down includes them.
//
// Pointer positions are screen pixels, y up from the bottom-left corner.
#include "Platform/Input/InputSource.h"
#include "Platform/Input/KeyCode.h"
#include "Platform/Scene/Geometry.h"

#include <set>
#include <string>
#include <string_view>

namespace Platform::Input {

class Input {
public:
    // The newest live Input becomes the current one (the shell makes one per run).
    Input();
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    // The current input, or null when none lives.
    [[nodiscard]] static Input* Current();

    void Update(IInputSource& source, double nowMs);
    // Starts a frame without a source (clears the frame's downs, ups, wheel and text).
    void BeginFrame();
    void Apply(const InputEvent& event);

    [[nodiscard]] bool IsHeld(KeyCode key) const { return m_held.contains(key); }
    [[nodiscard]] bool WentDown(KeyCode key) const { return m_down.contains(key); }
    [[nodiscard]] bool WentUp(KeyCode key) const { return m_up.contains(key); }
    // By name (see KeyCode.h); an unknown name answers false.
    [[nodiscard]] bool IsHeld(std::string_view name) const;
    [[nodiscard]] bool WentDown(std::string_view name) const;
    [[nodiscard]] bool WentUp(std::string_view name) const;

    [[nodiscard]] bool IsButtonHeld(int button) const { return IsHeld(MouseButtonKey(button)); }
    [[nodiscard]] bool ButtonWentDown(int button) const { return WentDown(MouseButtonKey(button)); }
    [[nodiscard]] bool ButtonWentUp(int button) const { return WentUp(MouseButtonKey(button)); }

    // A key or mouse button went down this frame / is held.
    [[nodiscard]] bool AnyWentDown() const { return !m_down.empty(); }
    [[nodiscard]] bool AnyHeld() const { return !m_held.empty(); }

    [[nodiscard]] Scene::Vec2 PointerPosition() const { return m_pointer; }
    [[nodiscard]] Scene::Vec2 PointerDelta() const { return m_pointer - m_pointerAtFrameStart; }
    // Wheel notches this frame, positive away from the user.
    [[nodiscard]] float WheelDelta() const { return m_wheel; }
    // The wheel as a scroll axis: WheelAxisPerNotch per notch.
    static constexpr float WheelAxisPerNotch = 0.1f;
    [[nodiscard]] float WheelAxis() const { return m_wheel * WheelAxisPerNotch; }
    // Text typed this frame, UTF-8.
    [[nodiscard]] const std::string& TypedText() const { return m_text; }
    // Keys that went down this frame, in code order.
    [[nodiscard]] const std::set<KeyCode>& KeysDown() const { return m_down; }

private:
    // Whether `keys` holds a key that `name` stands for.
    [[nodiscard]] static bool AnyNamed(const std::set<KeyCode>& keys, std::string_view name);

    std::set<KeyCode> m_held, m_down, m_up;
    Scene::Vec2 m_pointer, m_pointerAtFrameStart;
    float m_wheel = 0.0f;
    std::string m_text;
    Input* m_previousCurrent = nullptr;
};

}  // namespace Platform::Input
