/*
 * Turns node events and wheel movement into calls on listener lists. The pointer and drag adapters
 * each pair a filter, HandlesPointerEvent, with a dispatcher, OnPointerEvent, and the two must
 * cover the same event types. The wheel adapter is not sent events: it hooks into the engine when
 * attached, polls the wheel axis from there and unhooks on removal or destruction.
 */
#include "Render/Components/EventHandlers/DragDropHandler.h"
#include "Render/Components/EventHandlers/MouseHandler.h"
#include "Render/Components/EventHandlers/PointerHandler.h"

#include "Platform/Input/Input.h"
#include "Platform/Scene/Node.h"

namespace Render::Components::EventHandlers {

using Platform::Scene::PointerEventType;

void RemoveFromNode(Platform::Scene::Component& adapter)
{
    // An adapter already removed is left alone, so GetNode is asked only while it is attached.
    if (!adapter.IsRemoved())
        adapter.GetNode().RemoveComponent(adapter);
}

// ---- PointerHandler

void PointerHandler::ClearAllListeners()
{
    // After this each event holds one do-nothing listener, so its Count gives 1 and Empty gives
    // false.
    for (PointerEvent* event : {&OnPointerEnterHandler, &OnPointerExitHandler, &OnPointerDownHandler,
                                &OnPointerUpHandler, &OnPointerClickHandler})
        event->ClearToNothing();
}

bool PointerHandler::HandlesPointerEvent(PointerEventType type) const
{
    switch (type) {
    case PointerEventType::Enter:
    case PointerEventType::Exit:
    case PointerEventType::Down:
    case PointerEventType::Up:
    case PointerEventType::Click:
        return true;
    default:
        return false;
    }
}

void PointerHandler::OnPointerEvent(PointerEventType type, Platform::Scene::PointerEventData& data)
{
    switch (type) {
    case PointerEventType::Enter:
        OnPointerEnterHandler.Invoke(data);
        break;
    case PointerEventType::Exit:
        OnPointerExitHandler.Invoke(data);
        break;
    case PointerEventType::Down:
        OnPointerDownHandler.Invoke(data);
        break;
    case PointerEventType::Up:
        OnPointerUpHandler.Invoke(data);
        break;
    case PointerEventType::Click:
        OnPointerClickHandler.Invoke(data);
        break;
    default:
        break;
    }
}

// ---- DragDropHandler

void DragDropHandler::ClearAllListeners()
{
    for (PointerEvent* event : {&OnBeginDragHandler, &OnDragHandler, &OnEndDragHandler, &OnDropHandler})
        event->ClearToNothing();
}

bool DragDropHandler::HandlesPointerEvent(PointerEventType type) const
{
    // A type added here also needs a case in OnPointerEvent, or it would reach no listener.
    return type == PointerEventType::BeginDrag || type == PointerEventType::Drag ||
           type == PointerEventType::EndDrag || type == PointerEventType::Drop;
}

void DragDropHandler::OnPointerEvent(PointerEventType type, Platform::Scene::PointerEventData& data)
{
    switch (type) {
    case PointerEventType::BeginDrag:
        OnBeginDragHandler.Invoke(data);
        break;
    case PointerEventType::Drag:
        OnDragHandler.Invoke(data);
        break;
    case PointerEventType::EndDrag:
        OnEndDragHandler.Invoke(data);
        break;
    case PointerEventType::Drop:
        OnDropHandler.Invoke(data);
        break;
    default:
        break;
    }
}

// ---- MouseHandler

MouseHandler::~MouseHandler() { Unhook(); }

void MouseHandler::Poll(float axis) const
{
    if (axis != 0 && IsEnabledInTree())
        OnMouseWheel.Invoke(axis);
}

void MouseHandler::OnAttached()
{
    m_engine = Platform::Engine::Current();
    if (!m_engine)
        return;
    // The hook shares this slot instead of capturing the adapter itself; Unhook writes null into
    // it, so a hook that is still called afterwards does nothing.
    m_self = std::make_shared<const MouseHandler*>(this);
    m_hook = m_engine->AddHook(Platform::FrameStep::PointerDispatch, [self = m_self] {
        const Platform::Input::Input* input = Platform::Input::Input::Current();
        if (*self && input)
            (*self)->Poll(input->WheelAxis());
    });
}

void MouseHandler::OnRemoved() { Unhook(); }

// Runs from both OnRemoved and the destructor; the fields it resets make a second run do nothing.
void MouseHandler::Unhook()
{
    // Null is written through the pointer before the reset, because the hook's own copy keeps the
    // slot alive.
    if (m_self)
        *m_self = nullptr;
    m_self.reset();
    // The engine may have ended before the adapter.
    if (m_engine && m_hook != 0 && Platform::Engine::Current() == m_engine)
        m_engine->RemoveHook(m_hook);
    m_engine = nullptr;
    m_hook = 0;
}

} // namespace Render::Components::EventHandlers
