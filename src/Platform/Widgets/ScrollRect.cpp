/*
 * Scrolls by changing the content node's anchored position. Wheel, drag, ScrollBy and the
 * normalized setter all end in MoveContentTo, which places the content, measures it again,
 * corrects the placement and then notifies. Measuring and clamping work in viewport space, while
 * the anchored position is in the content's parent space, so each correction passes through
 * ViewportToContentParent. A drag keeps its start positions between events, and BeginDrag must
 * have accepted the button before Drag has an effect.
 */
#include "Platform/Widgets/ScrollRect.h"

#include "Platform/Scene/Node.h"

#include <algorithm>
#include <cmath>

namespace Platform::Widgets {

using Scene::Node;
using Scene::PointerEventType;
using Scene::Rect;
using Scene::Vec2;

namespace {
// The axis-aligned box of `node` in the space of `space`. All four corners are transformed because
// under rotation any of them can become an extreme; two opposite corners would not be enough.
Rect BoundsIn(const Node& space, const Node& node)
{
    const Scene::Affine toSpace = space.Transform().WorldToLocal() * node.Transform().LocalToWorld();
    const Rect r = node.Transform().LocalRect();
    const Vec2 corners[] = {{r.x, r.y}, {r.x, r.YMax()}, {r.XMax(), r.YMax()}, {r.XMax(), r.y}};
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const Vec2& c : corners) {
        const Vec2 p = toSpace.Apply(c);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

bool ScrollRect::ComputeBounds(Bounds& bounds) const
{
    const Node* content = m_content.Get();
    if (!content) return false;
    const Node* viewport = m_viewport.Get();
    if (!viewport) viewport = &GetNode();
    bounds.view = viewport->Transform().LocalRect();
    bounds.content = BoundsIn(*viewport, *content);
    // A content smaller than the view counts as the view's size, grown about its pivot.
    const Vec2 pivot = content->Transform().Pivot();
    const float excessX = bounds.view.width - bounds.content.width;
    if (excessX > 0.0f) {
        // The pivot's share of the excess goes below the minimum edge. In y, a content of 40 at 60
        // in a view of 100, with pivot 1, moves its minimum from 60 to 0, so its top stays at 100.
        bounds.content.x -= excessX * pivot.x;
        bounds.content.width = bounds.view.width;
    }
    const float excessY = bounds.view.height - bounds.content.height;
    if (excessY > 0.0f) {
        bounds.content.y -= excessY * pivot.y;
        bounds.content.height = bounds.view.height;
    }
    return true;
}

Vec2 ScrollRect::ClampOffset(const Bounds& b, Vec2 delta) const
{
    Vec2 offset;
    // A gap at the maximum edge is closed first, then one at the minimum edge. For a view of 0 to
    // 100, content from -250 to 50 gives 50, and content from 20 to 320 gives -20. Gaps within
    // 0.001 count as none, so rounding does not cause tiny corrections.
    auto axis = [](float contentMin, float contentMax, float viewMin, float viewMax) {
        const float maxOffset = viewMax - contentMax;
        const float minOffset = viewMin - contentMin;
        if (maxOffset > 0.001f) return maxOffset;
        if (minOffset < -0.001f) return minOffset;
        return 0.0f;
    };
    if (m_horizontal) offset.x = axis(b.content.x + delta.x, b.content.XMax() + delta.x, b.view.x, b.view.XMax());
    if (m_vertical) offset.y = axis(b.content.y + delta.y, b.content.YMax() + delta.y, b.view.y, b.view.YMax());
    return offset;
}

Vec2 ScrollRect::ViewportToContentParent(Vec2 v) const
{
    const Node* viewport = m_viewport.Get();
    if (!viewport) viewport = &GetNode();
    const Vec2 world = viewport->Transform().LocalToWorld().ApplyVector(v);
    return WorldToContentParent(world);
}

// Converts a vector, not a point. Without a content or a parent the world vector is returned
// unchanged.
Vec2 ScrollRect::WorldToContentParent(Vec2 world) const
{
    const Node* content = m_content.Get();
    const Node* parent = content ? content->Parent() : nullptr;
    return parent ? parent->Transform().WorldToLocal().ApplyVector(world) : world;
}

void ScrollRect::MoveContentTo(Vec2 target)
{
    Node* content = m_content.Get();
    if (!content) return;
    auto& transform = content->Transform();
    const Vec2 before = transform.AnchoredPosition();
    if (!m_horizontal) target.x = before.x;
    if (!m_vertical) target.y = before.y;
    // The move is applied before measuring because ComputeBounds reads the live transforms; that
    // is why ClampOffset gets a zero delta below.
    transform.SetAnchoredPosition(target);
    Bounds bounds;
    if (ComputeBounds(bounds)) {
        const Vec2 offset = ViewportToContentParent(ClampOffset(bounds, {}));
        if (offset.x != 0.0f || offset.y != 0.0f) transform.SetAnchoredPosition(transform.AnchoredPosition() + offset);
    }
    // Compared after clamping, so pushing against an edge that is already reached notifies nobody.
    if (transform.AnchoredPosition() == before || m_notifying) return;
    // A listener may move the content itself; that move is its own and is not reported back.
    m_notifying = true;
    m_onValueChanged.Invoke(NormalizedPosition());
    m_notifying = false;
}

void ScrollRect::ScrollBy(Vec2 delta)
{
    Node* content = m_content.Get();
    if (!content) return;
    MoveContentTo(content->Transform().AnchoredPosition() + ViewportToContentParent(delta));
}

Vec2 ScrollRect::NormalizedPosition() const
{
    Bounds b;
    if (!ComputeBounds(b)) return {};
    // The hidden part before the view's minimum, divided by all that is hidden: content 300 from
    // -50 in a view of 100 from 0 gives 50 / 200 = 0.25. ComputeBounds has grown a small content
    // to the view's size, so the size test also keeps the divisor from being zero.
    auto axis = [](float contentMin, float contentSize, float viewMin, float viewSize) {
        if (contentSize <= viewSize + 0.001f) return viewMin > contentMin + 0.001f ? 1.0f : 0.0f;
        return (viewMin - contentMin) / (contentSize - viewSize);
    };
    return {axis(b.content.x, b.content.width, b.view.x, b.view.width),
            axis(b.content.y, b.content.height, b.view.y, b.view.height)};
}

void ScrollRect::SetVerticalNormalizedPosition(float value)
{
    Bounds b;
    if (!ComputeBounds(b)) return;
    const float hidden = b.content.height - b.view.height;
    // With content 300 high and a view of 100 from 0, value 1 puts the content's minimum at -200
    // and its top at 100, level with the view's top. Value 0 aligns the bottoms.
    const float contentMin = b.view.y - std::clamp(value, 0.0f, 1.0f) * hidden;
    ScrollBy({0.0f, contentMin - b.content.y});
}

bool ScrollRect::HandlesPointerEvent(PointerEventType type) const
{
    return type == PointerEventType::Scroll || type == PointerEventType::BeginDrag || type == PointerEventType::Drag ||
           type == PointerEventType::EndDrag;
}

void ScrollRect::OnPointerEvent(PointerEventType type, Scene::PointerEventData& data)
{
    if (!IsEnabledInTree()) return;
    Node* content = m_content.Get();
    if (!content) return;
    switch (type) {
    case PointerEventType::Scroll: {
        // A notch away from the user shows what is above: the content moves down.
        float notches = data.scrollDelta.y;
        // A view that scrolls only sideways takes the stronger wheel axis, so an ordinary vertical
        // wheel still moves it.
        if (m_horizontal && !m_vertical && std::fabs(data.scrollDelta.x) > std::fabs(notches)) notches = data.scrollDelta.x;
        const Vec2 delta = m_vertical ? Vec2{0.0f, -notches * m_sensitivity} : Vec2{notches * m_sensitivity, 0.0f};
        MoveContentTo(content->Transform().AnchoredPosition() + delta);
        break;
    }
    case PointerEventType::BeginDrag:
        if (data.button != 0) return;
        m_dragging = true;
        m_dragStartContent = content->Transform().AnchoredPosition();
        m_dragStartPointer = WorldToContentParent(data.pressPosition);  // follow the pointer from the press
        break;
    case PointerEventType::Drag:
        if (!m_dragging) return;
        // Measured from the start of the drag, not from the last event, so movement lost to
        // clamping does not build up: the content follows again once the pointer comes back. Only
        // the difference of the two converted pointers counts, so converting them as vectors is
        // enough.
        MoveContentTo(m_dragStartContent + (WorldToContentParent(data.position) - m_dragStartPointer));
        break;
    case PointerEventType::EndDrag: m_dragging = false; break;
    default: break;
    }
}

}  // namespace Platform::Widgets
