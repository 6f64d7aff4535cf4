#pragma once
// Pointer dispatch to widgets, once per frame, from the input snapshot.
//
// Hit testing: sorting canvases from the top down (CanvasTree.h), within a canvas the graphic drawn
// last first. A graphic is hit when it is a raycast target, the point is inside its rectangle and
// inside every clipping mask above it, and the canvas groups above it block raycasts. A canvas with
// a disabled GraphicRaycaster takes no hits. Transparency does not matter.
//
// Dispatch (mouse button 0): an event goes to the nearest node, from the hit node upwards, that has
// an enabled component handling it. Enter and exit go to every node between the old and the new hit
// node and their common ancestor. Down goes to the pressed handler; up to that same handler; click
// when the button goes up over the same click handler that was pressed and no drag began; begin
// drag once the pressed pointer has moved by the drag threshold, then drag on every move, end drag
// on release, drop to the handler under the pointer; scroll to the handler under the pointer.
//
// Selection: a pointer-down that reaches an interactable selectable (button, text input) selects
// its node; a pointer-down elsewhere, on no selectable or another one, clears the selection. The
// selected text input receives the frame's keyboard input.
#include "Platform/Scene/Geometry.h"
#include "Platform/Scene/NodeHandle.h"
#include "Platform/Scene/PointerEvent.h"

#include <optional>
#include <string>
#include <vector>

namespace Platform::Input {
class Input;
}

namespace Platform::Widgets {

class Graphic;

struct RaycastHit {
    Scene::NodeHandle node;
    Graphic* graphic = nullptr;  // valid until the tree changes
    int sortingOrder = 0;
};

class EventSystem {
public:
    // The newest live event system becomes the current one.
    EventSystem();
    ~EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;
    [[nodiscard]] static EventSystem* Current();

    // One frame: frees destroyed nodes (Node::FlushDestroyed), then dispatches the pointer and the
    // selected text input's keys.
    void Process(const Platform::Input::Input& input);

    // Everything under the point, topmost first.
    [[nodiscard]] std::vector<RaycastHit> RaycastAll(Scene::Vec2 screenPoint) const;

    [[nodiscard]] Scene::NodeHandle SelectedNode() const { return m_selected; }
    // The selected node's name; none when nothing is selected (or it was destroyed).
    [[nodiscard]] std::optional<std::string> SelectedName() const;
    void SetSelected(Scene::NodeHandle node);

    // The topmost hit node of the last frame.
    [[nodiscard]] Scene::NodeHandle Hovered() const { return m_hovered; }

    [[nodiscard]] float DragThreshold() const { return m_dragThreshold; }
    void SetDragThreshold(float pixels) { m_dragThreshold = pixels; }

    // Sends one event to the nearest handler from `node` upwards; returns the node that took it.
    static Scene::NodeHandle Send(Scene::NodeHandle node, Scene::PointerEventType type, Scene::PointerEventData& data);
    // The nearest node from `node` upwards with an enabled component handling `type`.
    [[nodiscard]] static Scene::NodeHandle HandlerFor(Scene::NodeHandle node, Scene::PointerEventType type);

private:
    void UpdateHover(Scene::NodeHandle hit);
    void Press(Scene::NodeHandle hit);
    void Release(Scene::NodeHandle hit);
    void Drag();

    Scene::PointerEventData m_data;
    Scene::NodeHandle m_hovered;
    Scene::NodeHandle m_selected;
    Scene::NodeHandle m_clickHandler;
    bool m_pressed = false;
    float m_dragThreshold = 10.0f;
    EventSystem* m_previousCurrent = nullptr;
};

}  // namespace Platform::Widgets
