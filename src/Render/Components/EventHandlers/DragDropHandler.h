#pragma once
// The drag adapter on an element's node: begin drag, drag, end drag and drop of the event system,
// raised to the element's listeners.
#include "Render/Components/EventHandlers/PointerHandler.h"

namespace Render::Components::EventHandlers {

class DragDropHandler : public Platform::Scene::Component {
public:
    PointerEvent OnBeginDragHandler, OnDragHandler, OnEndDragHandler, OnDropHandler;

    void ClearAllListeners();

    [[nodiscard]] bool HandlesPointerEvent(Platform::Scene::PointerEventType type) const override;
    void OnPointerEvent(Platform::Scene::PointerEventType type, Platform::Scene::PointerEventData& data) override;
};

} // namespace Render::Components::EventHandlers
