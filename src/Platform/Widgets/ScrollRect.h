#pragma once
// A scroll view: moves its content node by the wheel and by dragging, then clamps it so that the
// content covers the viewport (a content smaller than the viewport counts as grown to the
// viewport's size about its pivot, so a top-pivoted content stays at the top). The clamp looks at
// the placement after the move; a content that is its own viewport is therefore never clamped.
//
// The viewport is the scroll view's own node unless one is set. Wheel: one notch moves the content
// by the sensitivity in pixels of the content's parent (a notch away from the user shows what is
// above). The value-changed listeners get the normalized position (0 bottom / left, 1 top / right)
// after every move the scroll view makes itself; a listener may move the content without the
// scroll view calling it again for that move.
#include "Platform/Scene/Component.h"
#include "Platform/Scene/Geometry.h"
#include "Platform/Widgets/Listeners.h"

namespace Platform::Widgets {

class ScrollRect : public Scene::Component {
public:
    [[nodiscard]] Scene::NodeHandle Content() const { return m_content; }
    void SetContent(Scene::NodeHandle content) { m_content = content; }
    [[nodiscard]] Scene::NodeHandle Viewport() const { return m_viewport; }
    void SetViewport(Scene::NodeHandle viewport) { m_viewport = viewport; }

    [[nodiscard]] bool Vertical() const { return m_vertical; }
    void SetVertical(bool vertical) { m_vertical = vertical; }
    [[nodiscard]] bool Horizontal() const { return m_horizontal; }
    void SetHorizontal(bool horizontal) { m_horizontal = horizontal; }
    [[nodiscard]] float ScrollSensitivity() const { return m_sensitivity; }
    void SetScrollSensitivity(float sensitivity) { m_sensitivity = sensitivity; }

    [[nodiscard]] Listeners<Scene::Vec2>& OnValueChanged() { return m_onValueChanged; }

    [[nodiscard]] Scene::Vec2 NormalizedPosition() const;
    // Moves the content (0 bottom / left, 1 top / right) and notifies the listeners.
    void SetVerticalNormalizedPosition(float value);
    // Moves the content by `delta` (content-parent pixels), clamped, and notifies the listeners.
    void ScrollBy(Scene::Vec2 delta);

    [[nodiscard]] bool HandlesPointerEvent(Scene::PointerEventType type) const override;
    void OnPointerEvent(Scene::PointerEventType type, Scene::PointerEventData& data) override;

private:
    struct Bounds {
        Scene::Rect content;  // in viewport space
        Scene::Rect view;
    };
    [[nodiscard]] bool ComputeBounds(Bounds& bounds) const;
    // The clamping offset for a content move by `delta` (viewport space).
    [[nodiscard]] Scene::Vec2 ClampOffset(const Bounds& bounds, Scene::Vec2 delta) const;
    void MoveContentTo(Scene::Vec2 anchoredPosition);
    [[nodiscard]] Scene::Vec2 ViewportToContentParent(Scene::Vec2 viewportVector) const;
    [[nodiscard]] Scene::Vec2 WorldToContentParent(Scene::Vec2 worldVector) const;

    Scene::NodeHandle m_content;
    Scene::NodeHandle m_viewport;
    bool m_vertical = true;
    bool m_horizontal = false;
    float m_sensitivity = 1.0f;
    Listeners<Scene::Vec2> m_onValueChanged;
    bool m_notifying = false;
    Scene::Vec2 m_dragStartContent;
    Scene::Vec2 m_dragStartPointer;
    bool m_dragging = false;
};

}  // namespace Platform::Widgets
