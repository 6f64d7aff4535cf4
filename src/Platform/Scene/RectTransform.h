#pragma once
// The rectangle transform of a node.
//
// A node's rectangle is placed in its parent's rectangle: the anchors (0..1 of the parent's size)
// give a reference area; the rectangle's size is that area's size plus `SizeOffset`; its pivot (0..1
// of its own size) sits at the pivot's point of the reference area plus `AnchoredPosition`. The
// node's own space has its origin at its pivot, so its local rectangle is (-pivot * size, size).
// Local to parent: translate to the pivot point, rotate about z (degrees, counter-clockwise, y up),
// scale (signed: a negative scale mirrors).
//
// A node without a parent is placed in an empty rectangle at the world origin; a root canvas node's
// transform is set by its canvas (Widgets/Canvas.h).
#include "Platform/Scene/Geometry.h"

#include <array>

namespace Platform::Scene {

class Node;

class RectTransform {
public:
    explicit RectTransform(Node& node) : m_node(node) {}
    RectTransform(const RectTransform&) = delete;
    RectTransform& operator=(const RectTransform&) = delete;

    [[nodiscard]] Vec2 AnchorMin() const { return m_anchorMin; }
    [[nodiscard]] Vec2 AnchorMax() const { return m_anchorMax; }
    void SetAnchorMin(Vec2 anchor);
    void SetAnchorMax(Vec2 anchor);
    void SetAnchors(Vec2 min, Vec2 max);

    [[nodiscard]] Vec2 Pivot() const { return m_pivot; }
    // Keeps the anchored position, so the rectangle moves about its new pivot.
    void SetPivot(Vec2 pivot);

    [[nodiscard]] Vec2 AnchoredPosition() const { return m_anchoredPosition; }
    void SetAnchoredPosition(Vec2 position);

    [[nodiscard]] Vec2 SizeOffset() const { return m_sizeOffset; }
    void SetSizeOffset(Vec2 sizeOffset);
    // The rectangle's size (reference area size + size delta).
    [[nodiscard]] Vec2 Size() const;
    // Sets the size delta so that Size() becomes `size` in the current parent.
    void SetSize(Vec2 size);

    // The rectangle in the node's own space.
    [[nodiscard]] Rect LocalRect() const;

    [[nodiscard]] Vec2 LocalScale() const { return m_scale; }
    void SetLocalScale(Vec2 scale);
    [[nodiscard]] float LocalRotation() const { return m_rotation; }  // degrees in [0, 360)
    void SetLocalRotation(float degrees);
    void Rotate(float degrees);

    // The pivot's position in the parent's space.
    [[nodiscard]] Vec2 LocalPosition() const;
    // Moves the node so that its pivot is at `position` in the parent's space (changes the
    // anchored position only).
    void SetLocalPosition(Vec2 position);

    [[nodiscard]] Affine LocalToParent() const;
    [[nodiscard]] Affine LocalToWorld() const;
    [[nodiscard]] Affine WorldToLocal() const { return LocalToWorld().Inverse(); }

    [[nodiscard]] Vec2 WorldPosition() const;  // of the pivot
    void SetWorldPosition(Vec2 position);
    [[nodiscard]] float WorldRotation() const;  // degrees in [0, 360), of the product of the chain
    // Scale of the product of the chain; negative x when the chain mirrors.
    [[nodiscard]] Vec2 WorldScale() const;

    // Corners of the rectangle in world space: bottom-left, top-left, top-right, bottom-right.
    [[nodiscard]] std::array<Vec2, 4> WorldCorners() const;
    [[nodiscard]] bool ContainsWorldPoint(Vec2 point) const;

    // Sets local placement from a parent-space transform (used by reparenting that keeps the
    // world placement): position, rotation and signed scale are taken from `localToParent`.
    void SetFromParentTransform(const Affine& localToParent);

private:
    [[nodiscard]] Rect ParentRect() const;
    static void Changed();

    Node& m_node;
    Vec2 m_anchorMin{0.5f, 0.5f};
    Vec2 m_anchorMax{0.5f, 0.5f};
    Vec2 m_pivot{0.5f, 0.5f};
    Vec2 m_anchoredPosition{};
    Vec2 m_sizeOffset{100.0f, 100.0f};
    Vec2 m_scale{1.0f, 1.0f};
    float m_rotation = 0.0f;
};

}  // namespace Platform::Scene
