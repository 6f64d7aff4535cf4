#pragma once
// Pointer events that the event system sends to components (see Widgets/EventSystem.h).
#include "Platform/Scene/Geometry.h"
#include "Platform/Scene/NodeHandle.h"

#include <cstdint>

namespace Platform::Scene {

enum class PointerEventType : std::uint8_t {
    Enter,      // the pointer came over the node (or a child)
    Exit,       // the pointer left it
    Down,       // a button went down over it
    Up,         // the button that went down over it went up (anywhere)
    Click,      // down and up over the same handler, without a drag in between
    BeginDrag,  // the pressed pointer moved beyond the drag threshold
    Drag,       // every move while dragging
    EndDrag,    // the button went up after a drag
    Drop,       // a drag ended over this node
    Scroll,     // the wheel turned over it
};
inline constexpr int PointerEventTypeCount = 10;

// What a handler learns of the pointer. Positions are world (screen) pixels, y upwards.
struct PointerEventData {
    int button = 0;               // 0 left, 1 right, 2 middle
    Vec2 position;                // now
    Vec2 delta;                   // since the last frame
    Vec2 pressPosition;           // where the button went down
    Vec2 scrollDelta;             // wheel notches this frame, y positive away from the user
    NodeHandle hovered;      // the topmost hit node
    NodeHandle pressHandler;      // the node whose handler took the down event
    NodeHandle dragHandler;       // the node whose handler is being dragged
    NodeHandle pressedNode;   // the node that was hit by the down
    bool dragging = false;
    bool clickPending = false;
    int clickCount = 0;
    bool used = false;            // a handler may mark the event used; the event system ignores it
};

}  // namespace Platform::Scene
