/*
 * Turns each frame's input into events on nodes. Process finds the topmost hit, updates hover,
 * then runs press, drag and release in that order, and ends with scrolling and the selected text
 * input. These steps share one event data object, and what Press stores there and in
 * m_clickHandler lasts until Release clears it. Nodes are remembered as handles and looked up
 * again at each use, because a handler may destroy nodes midway.
 */
#include "Platform/Widgets/EventSystem.h"

#include "Platform/Core/Guard.h"
#include "Platform/Input/Input.h"
#include "Platform/Scene/Node.h"
#include "Platform/Scene/Screen.h"
#include "Platform/Widgets/Button.h"
#include "Platform/Widgets/CanvasTree.h"
#include "Platform/Widgets/TextInput.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace Platform::Widgets {

using Scene::Node;
using Scene::NodeHandle;
using Scene::PointerEventType;

namespace {

EventSystem*& CurrentSlot()
{
    static EventSystem* current = nullptr;
    return current;
}

// Looks only at the components; whether the node is active is for the caller to check.
bool NodeHandles(const Node& node, PointerEventType type)
{
    for (const auto& component : node.Components())
        if (component->Enabled() && component->HandlesPointerEvent(type)) return true;
    return false;
}

// Sends the event to every handling component of the node itself; false when none took it.
bool Execute(const NodeHandle& handle, PointerEventType type, Scene::PointerEventData& data)
{
    Node* node = handle.Get();
    if (!node || !node->IsActiveInTree()) return false;
    // Iterates over a copy, since a handler may add or remove components of this node.
    std::vector<Scene::Component*> components;
    for (const auto& component : node->Components()) components.push_back(component.get());
    bool handled = false;
    for (Scene::Component* component : components) {
        // Removed components stay allocated until the next flush, so the pointer is still valid.
        if (component->IsRemoved() || !component->IsEnabledInTree() || !component->HandlesPointerEvent(type))
            continue;
        // Set before the call, so the event counts as taken however the handler ends.
        handled = true;
        Guarded("A pointer event handler", [&] { component->OnPointerEvent(type, data); });
        if (handle.IsGone()) break;
    }
    return handled;
}

// Ordered from the node itself up to its root; empty when the handle has no node.
std::vector<NodeHandle> ChainFrom(const NodeHandle& handle)
{
    std::vector<NodeHandle> chain;
    for (Node* node = handle.Get(); node; node = node->Parent()) chain.push_back(node->Handle());
    return chain;
}

// An enabled selectable counts even when it is not interactable; Press checks that separately
// before selecting.
NodeHandle NearestSelectable(const NodeHandle& handle)
{
    for (Node* node = handle.Get(); node; node = node->Parent())
        if (const auto* selectable = node->GetComponent<Selectable>(); selectable && selectable->Enabled())
            return node->Handle();
    return {};
}

}  // namespace

EventSystem::EventSystem() : m_previousCurrent(CurrentSlot()) { CurrentSlot() = this; }

EventSystem::~EventSystem()
{
    if (CurrentSlot() == this) CurrentSlot() = m_previousCurrent;
}

EventSystem* EventSystem::Current() { return CurrentSlot(); }

NodeHandle EventSystem::HandlerFor(NodeHandle handle, PointerEventType type)
{
    for (Node* node = handle.Get(); node; node = node->Parent())
        if (node->IsActiveInTree() && NodeHandles(*node, type)) return node->Handle();
    return {};
}

// Returns the handler that was looked up, so the handle may refer to a node that its own handler
// has just destroyed.
NodeHandle EventSystem::Send(NodeHandle node, PointerEventType type, Scene::PointerEventData& data)
{
    const NodeHandle handler = HandlerFor(node, type);
    if (handler) Execute(handler, type, data);
    return handler;
}

std::vector<RaycastHit> EventSystem::RaycastAll(Scene::Vec2 point) const
{
    std::vector<RaycastHit> hits;
    auto canvases = CollectCanvases(static_cast<float>(Scene::Screen::Height()));
    // Both loops run backwards because the list is in drawing order and what is drawn last lies on
    // top.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        // Only a disabled raycaster shuts a canvas out; a canvas with none still takes hits.
        if (const auto* raycaster = it->canvas->GetNode().GetComponent<GraphicRaycaster>(); raycaster && !raycaster->Enabled())
            continue;
        for (auto g = it->graphics.rbegin(); g != it->graphics.rend(); ++g) {
            if (!g->graphic->RaycastTarget() || !g->blocksRaycasts) continue;
            if (!std::all_of(g->masks.begin(), g->masks.end(), [&](const Mask* m) { return m->ContainsWorldPoint(point); }))
                continue;
            if (!g->graphic->HitTest(point)) continue;
            hits.push_back({g->graphic->NodeRef(), g->graphic, it->canvas->SortingOrder()});
        }
    }
    return hits;
}

std::optional<std::string> EventSystem::SelectedName() const
{
    if (const Node* node = m_selected.Get()) return node->Name();
    return std::nullopt;
}

void EventSystem::SetSelected(NodeHandle handle)
{
    if (handle == m_selected) return;
    const NodeHandle previous = m_selected;
    // Stored before the callbacks, so they already see the new selection.
    m_selected = handle;
    if (Node* old = previous.Get())
        if (auto* input = old->GetComponent<TextInput>()) input->OnDeselected();
    if (Node* now = handle.Get())
        if (auto* input = now->GetComponent<TextInput>()) input->OnSelected();
}

void EventSystem::UpdateHover(NodeHandle hit)
{
    if (hit == m_hovered && !m_hovered.IsGone()) return;
    const auto oldChain = ChainFrom(m_hovered);
    const auto newChain = ChainFrom(hit);
    NodeHandle common;
    // Both chains run upwards, so the first match is the deepest shared ancestor. Moving from
    // A/B/C to A/D finds A: C and B get Exit, D gets Enter, and A gets neither.
    for (const NodeHandle& n : newChain)
        if (std::find(oldChain.begin(), oldChain.end(), n) != oldChain.end()) {
            common = n;
            break;
        }
    m_hovered = hit;
    m_data.hovered = hit;
    for (const NodeHandle& n : oldChain) {
        if (n == common) break;
        Execute(n, PointerEventType::Exit, m_data);
    }
    for (const NodeHandle& n : newChain) {
        if (n == common) break;
        Execute(n, PointerEventType::Enter, m_data);
    }
}

void EventSystem::Press(NodeHandle hit)
{
    m_pressed = true;
    m_data.button = 0;
    m_data.pressPosition = m_data.position;
    m_data.clickPending = true;
    m_data.dragging = false;
    m_data.used = false;
    m_data.pressedNode = hit;

    // Pressing inside the selected widget keeps it selected, so a text input is not deselected and
    // selected again.
    if (NearestSelectable(hit) != m_selected) SetSelected({});
    NodeHandle press = Send(hit, PointerEventType::Down, m_data);
    // A widget that handles Click but not Down still becomes the press handler, so it can be
    // selected and is offered Up.
    if (!press) press = HandlerFor(hit, PointerEventType::Click);
    m_data.pressHandler = press;
    m_clickHandler = HandlerFor(hit, PointerEventType::Click);
    m_data.dragHandler = HandlerFor(hit, PointerEventType::Drag);
    if (Node* node = press.Get())
        if (const auto* selectable = node->GetComponent<Selectable>(); selectable && selectable->IsInteractable())
            SetSelected(press);
}

void EventSystem::Drag()
{
    // Without a drag handler the threshold is never tested, so a click stays possible however far
    // the pointer moves in between.
    if (!m_data.dragHandler) return;
    const Scene::Vec2 moved = m_data.position - m_data.pressPosition;
    // The distance is measured from the press position, not per frame: with a threshold of 10, an
    // offset of (6, 8) starts the drag and (6, 7) does not.
    if (!m_data.dragging && std::hypot(moved.x, moved.y) >= m_dragThreshold) {
        Execute(m_data.dragHandler, PointerEventType::BeginDrag, m_data);
        m_data.dragging = true;
        // A drag is not a click.
        m_data.clickPending = false;
        // A separate press handler gets its Up now and is then cleared, so Release does not send a
        // second one. A node that handles both stays pressed until the release.
        if (m_data.pressHandler != m_data.dragHandler) {
            Execute(m_data.pressHandler, PointerEventType::Up, m_data);
            m_data.pressHandler = {};
        }
    }
    // The frame that starts the drag also sends Drag if the pointer moved in it.
    if (m_data.dragging && (m_data.delta.x != 0.0f || m_data.delta.y != 0.0f))
        Execute(m_data.dragHandler, PointerEventType::Drag, m_data);
}

void EventSystem::Release(NodeHandle hit)
{
    Execute(m_data.pressHandler, PointerEventType::Up, m_data);
    const NodeHandle clickNow = HandlerFor(hit, PointerEventType::Click);
    // Compares handlers, not hit nodes, so pressing one child of a button and releasing over
    // another still clicks the button.
    if (m_data.clickPending && m_clickHandler && clickNow == m_clickHandler) {
        ++m_data.clickCount;
        Execute(m_clickHandler, PointerEventType::Click, m_data);
    } else if (m_data.dragging && m_data.dragHandler) {
        Send(hit, PointerEventType::Drop, m_data);
    }
    // Sent after Drop, so the drop target acts before the dragged node finishes.
    if (m_data.dragging) Execute(m_data.dragHandler, PointerEventType::EndDrag, m_data);
    m_pressed = false;
    m_data.dragging = false;
    m_data.clickPending = false;
    m_data.pressHandler = {};
    m_data.dragHandler = {};
    m_data.pressedNode = {};
    m_clickHandler = {};
}

void EventSystem::Process(const Platform::Input::Input& input)
{
    Node::FlushDestroyed();
    const Scene::Vec2 position = input.PointerPosition();
    // Needs last frame's position, so it comes before the overwrite.
    m_data.delta = position - m_data.position;
    m_data.position = position;
    m_data.scrollDelta = {0.0f, input.WheelDelta()};

    const auto hits = RaycastAll(position);
    const NodeHandle hit = hits.empty() ? NodeHandle() : hits.front().node;
    UpdateHover(hit);
    // With this order, a button that goes down and up within one frame still gives a full click.
    if (input.ButtonWentDown(0)) Press(hit);
    if (m_pressed) Drag();
    if (input.ButtonWentUp(0) && m_pressed) Release(hit);
    if (input.WheelDelta() != 0.0f) Send(hit, PointerEventType::Scroll, m_data);

    // Runs after the pointer events, so an input selected by this frame's press already receives
    // this frame's keys.
    if (Node* selected = m_selected.Get())
        if (auto* textInput = selected->GetComponent<TextInput>(); textInput && textInput->IsEnabledInTree())
            textInput->ProcessInput(input);
}

}  // namespace Platform::Widgets
