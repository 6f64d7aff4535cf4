#pragma once
// Wires input and widgets into the engine's frame: at the Input step the input takes the source's
// events up to the frame's clock time; at the PointerDispatch step the event system dispatches
// them. The hooks are removed when this object goes. Everything it is given must outlive it.
#include "Platform/Core/Engine.h"

namespace Platform::Input {
class Input;
class IInputSource;
}  // namespace Platform::Input

namespace Platform::Widgets {

class EventSystem;

class UiFrame {
public:
    UiFrame(Engine& engine, Platform::Input::Input& input, Platform::Input::IInputSource& source, EventSystem& events);
    ~UiFrame();
    UiFrame(const UiFrame&) = delete;
    UiFrame& operator=(const UiFrame&) = delete;

private:
    Engine& m_engine;
    Engine::HookId m_inputHook;
    Engine::HookId m_dispatchHook;
};

}  // namespace Platform::Widgets
