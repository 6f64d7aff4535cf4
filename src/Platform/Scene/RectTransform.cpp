/*
 * Places a node relative to its parent's rectangle from anchors, pivot, anchored position, size
 * offset, rotation and scale. Setters store a value and raise the tree's change serial; sizes and
 * transforms are worked out anew on each read by climbing the parents, so a change to a parent
 * shows in its children without an update pass. Setting a position goes the other way: it is
 * brought into parent space where needed and stored as a new anchored position.
 */
#include "Platform/Scene/RectTransform.h"

#include "Platform/Scene/Node.h"

#include <cmath>

namespace Platform::Scene {

void RectTransform::Changed() { Node::MarkChanged(); }

void RectTransform::SetAnchorMin(Vec2 anchor)
{
    m_anchorMin = anchor;
    Changed();
}

void RectTransform::SetAnchorMax(Vec2 anchor)
{
    m_anchorMax = anchor;
    Changed();
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max)
{
    m_anchorMin = min;
    m_anchorMax = max;
    Changed();
}

void RectTransform::SetPivot(Vec2 pivot)
{
    m_pivot = pivot;
    Changed();
}

void RectTransform::SetAnchoredPosition(Vec2 position)
{
    m_anchoredPosition = position;
    Changed();
}

void RectTransform::SetSizeOffset(Vec2 sizeOffset)
{
    m_sizeOffset = sizeOffset;
    Changed();
}

// A root gets an empty rectangle at the origin as its parent, so its anchors have no effect.
Rect RectTransform::ParentRect() const
{
    const Node* parent = m_node.Parent();
    return parent ? parent->Transform().LocalRect() : Rect{};
}

// Anchors from 0 to 1 in a parent 800 wide with an offset of -20 give a width of 780.
Vec2 RectTransform::Size() const
{
    if (m_anchorMin == m_anchorMax) return m_sizeOffset;  // no stretch: the parent does not matter
    const Vec2 parentSize = ParentRect().Size();
    return (m_anchorMax - m_anchorMin).Scaled(parentSize) + m_sizeOffset;
}

void RectTransform::SetSize(Vec2 size)
{
    const Vec2 stretch = m_anchorMin == m_anchorMax ? Vec2{} : (m_anchorMax - m_anchorMin).Scaled(ParentRect().Size());
    SetSizeOffset(size - stretch);
}

// The origin is the pivot: 200 x 100 with pivot (0.5, 0) spans x -100 to 100 and y 0 to 100.
Rect RectTransform::LocalRect() const
{
    const Vec2 size = Size();
    return {-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y};
}

void RectTransform::SetLocalScale(Vec2 scale)
{
    m_scale = scale;
    Changed();
}

void RectTransform::SetLocalRotation(float degrees)
{
    m_rotation = NormalizeDegrees(degrees);
    Changed();
}

void RectTransform::Rotate(float degrees) { SetLocalRotation(m_rotation + degrees); }

Vec2 RectTransform::LocalPosition() const
{
    const Rect parent = ParentRect();
    // In a parent from x -400 to 400, anchors 0 and 0.5 with pivot 0.5 give -400 + 0.25 * 800 =
    // -200 as the reference.
    const Vec2 reference = parent.Min() + Vec2::Lerp(m_anchorMin, m_anchorMax, m_pivot).Scaled(parent.Size());
    return reference + m_anchoredPosition;
}

void RectTransform::SetLocalPosition(Vec2 position)
{
    SetAnchoredPosition(m_anchoredPosition + (position - LocalPosition()));
}

Affine RectTransform::LocalToParent() const { return Affine::Compose(LocalPosition(), m_rotation, m_scale); }

Affine RectTransform::LocalToWorld() const
{
    const Node* parent = m_node.Parent();
    return parent ? parent->Transform().LocalToWorld() * LocalToParent() : LocalToParent();
}

Vec2 RectTransform::WorldPosition() const { return LocalToWorld().Apply({}); }

void RectTransform::SetWorldPosition(Vec2 position)
{
    const Node* parent = m_node.Parent();
    SetLocalPosition(parent ? parent->Transform().WorldToLocal().Apply(position) : position);
}

float RectTransform::WorldRotation() const
{
    float degrees = 0.0f;
    for (const Node* node = &m_node; node; node = node->Parent()) degrees += node->Transform().m_rotation;
    return NormalizeDegrees(degrees);
}

Vec2 RectTransform::WorldScale() const
{
    Vec2 scale{1.0f, 1.0f};
    for (const Node* node = &m_node; node; node = node->Parent()) scale = scale.Scaled(node->Transform().m_scale);
    return scale;
}

std::array<Vec2, 4> RectTransform::WorldCorners() const
{
    const Affine world = LocalToWorld();
    const Rect r = LocalRect();
    return {world.Apply({r.x, r.y}), world.Apply({r.x, r.YMax()}), world.Apply({r.XMax(), r.YMax()}),
            world.Apply({r.XMax(), r.y})};
}

bool RectTransform::ContainsWorldPoint(Vec2 point) const
{
    const Affine world = LocalToWorld();
    // Inverse would give the identity here, and the point would be tested as if it were local.
    if (std::fabs(world.Determinant()) < 1e-12f) return false;  // collapsed to a line or a point
    return LocalRect().Contains(world.Inverse().Apply(point));
}

void RectTransform::SetFromParentTransform(const Affine& m)
{
    // Decompose into translation * rotation * scale. The mirror (negative determinant) goes into
    // the axis that was mirrored before, so a plain move keeps the signs of the scale.
    float sx = std::sqrt(m.a * m.a + m.b * m.b);
    // For a = -1, d = 1 and an old x scale of -1 this gives scale (-1, 1) at 0 degrees; with a
    // positive sx it would be (1, -1) at 180.
    if (m_scale.x < 0.0f) sx = -sx;
    float degrees = 0.0f;
    float sy = 0.0f;
    if (std::fabs(sx) > 1e-12f) {
        degrees = static_cast<float>(std::atan2(m.b / sx, m.a / sx) * 180.0 / 3.14159265358979323846);
        sy = m.Determinant() / sx;
    } else {
        // Without an x axis no angle can be read, so the rotation becomes 0.
        sy = std::sqrt(m.c * m.c + m.d * m.d);
    }
    // Snap rounding noise so that 90-degree turns stay exact.
    const float rounded = std::round(degrees * 1000.0f) / 1000.0f;
    m_rotation = NormalizeDegrees(std::fabs(rounded - std::round(rounded)) < 1e-3f ? std::round(rounded) : degrees);
    m_scale = {sx, sy};
    // Also marks the change for the rotation and scale written directly above.
    SetLocalPosition({m.tx, m.ty});
}

}  // namespace Platform::Scene
