/*
 * Gates clicks behind the widget's interactable state: a Click event from button 0 reaches Press,
 * which runs the listeners only if IsInteractable agrees at that moment.
 */
#include "Platform/Widgets/Button.h"

#include "Platform/Widgets/CanvasGroup.h"

namespace Platform::Widgets {

using Scene::PointerEventType;

void Selectable::SetInteractable(bool interactable)
{
    m_interactable = interactable;
    Scene::Node::MarkChanged();
}

bool Selectable::IsInteractable() const
{
    // The groups are looked up from the widget's own node upwards on each call, so a change in a
    // group above takes effect without telling the widget.
    return Enabled() && m_interactable && CanvasGroup::EffectiveInteractable(GetNode());
}

bool Selectable::HandlesPointerEvent(PointerEventType type) const
{
    return type == PointerEventType::Down || type == PointerEventType::Up || type == PointerEventType::Enter ||
           type == PointerEventType::Exit;
}

bool Button::HandlesPointerEvent(PointerEventType type) const
{
    return type == PointerEventType::Click || Selectable::HandlesPointerEvent(type);
}

void Button::Press()
{
    if (IsInteractable()) m_onClick.Invoke();
}

void Button::OnPointerEvent(PointerEventType type, Scene::PointerEventData& data)
{
    if (type == PointerEventType::Click && data.button == 0) Press();
}

}  // namespace Platform::Widgets
