#pragma once
// The pointer adapter on an element's node: enter, exit, down, up and click of the event system,
// raised to the element's listeners. It takes these events for its node (they do not go on to the
// holders above), whether it has listeners or not.
#include "Render/Components/EventHandlers/AdapterEvent.h"
#include "Render/Components/GameObjects/ZoGameObject.h"

#include "Platform/Scene/Component.h"
#include "Platform/Scene/Node.h"
#include "Platform/Scene/PointerEvent.h"

namespace Render::Components::EventHandlers {

using PointerEvent = AdapterEvent<const Platform::Scene::PointerEventData&>;

// Removes the adapter from its node (when the node still lives).
void RemoveFromNode(Platform::Scene::Component& adapter);

// What the element holds of an adapter on its node: a weak reference, gone with the node.
template <class T>
class AdapterRef final : public GameObjects::IInputAdapter {
public:
    explicit AdapterRef(T& adapter) : m_adapter(&adapter) {}
    // Null once the adapter was removed or its node destroyed.
    [[nodiscard]] T* Get() const
    {
        T* adapter = m_adapter.Get();
        return adapter && !adapter->IsRemoved() ? adapter : nullptr;
    }
    void ClearListeners() override
    {
        if (T* adapter = Get())
            adapter->ClearAllListeners();
    }
    void Destroy() override
    {
        if (T* adapter = Get())
            RemoveFromNode(*adapter);
    }

private:
    Platform::Scene::ComponentRef<T> m_adapter;
};

class PointerHandler : public Platform::Scene::Component {
public:
    PointerEvent OnPointerEnterHandler, OnPointerExitHandler, OnPointerDownHandler, OnPointerUpHandler,
        OnPointerClickHandler;

    void ClearAllListeners();

    [[nodiscard]] bool HandlesPointerEvent(Platform::Scene::PointerEventType type) const override;
    void OnPointerEvent(Platform::Scene::PointerEventType type, Platform::Scene::PointerEventData& data) override;
};

} // namespace Render::Components::EventHandlers
