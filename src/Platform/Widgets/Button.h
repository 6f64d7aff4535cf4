#pragma once
// Selectable widgets and the button.
//
// A selectable (button, text input) becomes the event system's selected element when it takes a
// pointer-down while interactable. It is interactable when enabled, its own flag is on and the
// canvas groups above allow it.
#include "Platform/Scene/Component.h"
#include "Platform/Scene/Node.h"
#include "Platform/Widgets/Graphic.h"
#include "Platform/Widgets/Listeners.h"

#include <cstdint>

namespace Platform::Widgets {

enum class Navigation : std::uint8_t { None, Automatic };

class Selectable : public Scene::Component {
public:
    [[nodiscard]] bool Interactable() const { return m_interactable; }
    void SetInteractable(bool interactable);
    [[nodiscard]] bool IsInteractable() const;

    // Keyboard navigation between selectables is not implemented; the mode is kept for callers.
    [[nodiscard]] Navigation GetNavigation() const { return m_navigation; }
    void SetNavigation(Navigation navigation) { m_navigation = navigation; }

    // The graphic that shows the widget's state (no transition is drawn; kept for callers).
    [[nodiscard]] Graphic* TargetGraphic() const { return m_target.Get(); }
    void SetTargetGraphic(Graphic* graphic) { m_target = graphic; }

    [[nodiscard]] bool HandlesPointerEvent(Scene::PointerEventType type) const override;

private:
    bool m_interactable = true;
    Navigation m_navigation = Navigation::Automatic;
    Scene::ComponentRef<Graphic> m_target;
};

class Button : public Selectable {
public:
    // Listeners run on a click while the button is interactable.
    [[nodiscard]] Listeners<>& OnClick() { return m_onClick; }

    // Runs the click listeners as a click would (when interactable).
    void Press();

    [[nodiscard]] bool HandlesPointerEvent(Scene::PointerEventType type) const override;
    void OnPointerEvent(Scene::PointerEventType type, Scene::PointerEventData& data) override;

private:
    Listeners<> m_onClick;
};

}  // namespace Platform::Widgets
