#pragma once
// The wheel adapter: in every frame whose scroll-wheel axis (0.1 per notch) is not 0 it raises
// `OnMouseWheel` with the axis value, wherever the pointer is. It reads the input snapshot at the
// engine's pointer-dispatch step, so it sees the same frame as the event system; it needs the engine
// that was current when it was attached, and does nothing without one.
#include "Render/Components/EventHandlers/AdapterEvent.h"

#include "Platform/Core/Engine.h"
#include "Platform/Scene/Component.h"

#include <memory>

namespace Render::Components::EventHandlers {

class MouseHandler : public Platform::Scene::Component {
public:
    AdapterEvent<float> OnMouseWheel;

    ~MouseHandler() override;

    // One frame's wheel axis (what the engine hook calls).
    void Poll(float axis) const;

protected:
    void OnAttached() override;
    void OnRemoved() override;

private:
    void Unhook();
    Platform::Engine* m_engine = nullptr;
    Platform::Engine::HookId m_hook = 0;
    // Read by the hook: null once the adapter is gone.
    std::shared_ptr<const MouseHandler*> m_self;
};

} // namespace Render::Components::EventHandlers
