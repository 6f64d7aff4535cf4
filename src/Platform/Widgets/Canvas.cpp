/*
 * Fits root canvases to the screen and works out their scale. UpdateAllCanvases visits each tree,
 * lets UpdateRootTransform write size, position and scale, then rebuilds the layout. The scale
 * comes from the CanvasScaler on the root canvas's node, and a changed scaler pushes its new
 * factor into the canvas at once. Disabled canvases are passed over when looking for an ancestor
 * canvas.
 */
#include "Platform/Widgets/Canvas.h"

#include "Platform/Widgets/PreferredSizeFitter.h"

#include "Platform/Scene/Node.h"
#include "Platform/Scene/Screen.h"

#include <algorithm>
#include <cmath>

namespace Platform::Widgets {

using Scene::Node;

void Canvas::SetRenderMode(RenderMode mode)
{
    m_renderMode = mode;
    Node::MarkChanged();
}

void Canvas::SetSortingOrder(int order)
{
    m_sortingOrder = std::clamp(order, MinSortingOrder, MaxSortingOrder);
    Node::MarkChanged();
}

void Canvas::SetOverrideSorting(bool overrideSorting)
{
    m_overrideSorting = overrideSorting;
    Node::MarkChanged();
}

void Canvas::SetPixelPerfect(bool pixelPerfect)
{
    m_pixelPerfect = pixelPerfect;
    Node::MarkChanged();
}

bool Canvas::IsRootCanvas() const
{
    for (const Node* node = GetNode().Parent(); node; node = node->Parent())
        if (const auto* canvas = node->GetComponent<Canvas>(); canvas && canvas->Enabled()) return false;
    return true;
}

Canvas* Canvas::RootCanvas()
{
    // Keeps climbing after a match, so the topmost enabled canvas wins, not the nearest.
    Canvas* root = this;
    for (Node* node = GetNode().Parent(); node; node = node->Parent())
        if (auto* canvas = node->GetComponent<Canvas>(); canvas && canvas->Enabled()) root = canvas;
    return root;
}

const Canvas& Canvas::SortingCanvas() const
{
    if (m_overrideSorting) return *this;
    // The nearest enabled canvas above decides in turn: with A over B over C and only B
    // overriding, C sorts with B, not A.
    for (const Node* node = GetNode().Parent(); node; node = node->Parent())
        if (const auto* canvas = node->GetComponent<Canvas>(); canvas && canvas->Enabled())
            return canvas->SortingCanvas();
    return *this;
}

float Canvas::ScaleFactor() const
{
    // The cast only serves to call the non-const RootCanvas; nothing is modified. A scaler on a
    // nested canvas has no effect here.
    const Canvas* root = const_cast<Canvas*>(this)->RootCanvas();
    const auto* scaler = root->GetNode().GetComponent<CanvasScaler>();
    if (!scaler || !scaler->Enabled()) return 1.0f;
    return scaler->ScaleFactorFor(static_cast<float>(Scene::Screen::Width()), static_cast<float>(Scene::Screen::Height()));
}

void Canvas::UpdateRootTransform()
{
    if (!Enabled() || !IsRootCanvas()) return;
    const float width = static_cast<float>(Scene::Screen::Width());
    const float height = static_cast<float>(Scene::Screen::Height());
    const float scale = ScaleFactor();
    auto& t = GetNode().Transform();
    // A 1920x1080 screen at scale 1.5 gives a 1280x720 rectangle centred on (960, 540); scaled up
    // again, it covers the screen.
    const Scene::Vec2 size{width / scale, height / scale};
    const Scene::Vec2 centre{width / 2.0f, height / 2.0f};
    // Only write what differs, so an unchanged canvas does not count as a change.
    if (t.AnchorMin() != Scene::Vec2{0.5f, 0.5f} || t.AnchorMax() != Scene::Vec2{0.5f, 0.5f})
        t.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    if (t.Pivot() != Scene::Vec2{0.5f, 0.5f}) t.SetPivot({0.5f, 0.5f});
    if (t.SizeOffset() != size) t.SetSizeOffset(size);
    const Node* parent = GetNode().Parent();
    // The centre is in world space while the position is relative to the parent, hence the
    // conversion.
    const Scene::Vec2 local = parent ? parent->Transform().WorldToLocal().Apply(centre) : centre;
    const Scene::Vec2 move = local - t.LocalPosition();
    if (std::fabs(move.x) > 1e-3f || std::fabs(move.y) > 1e-3f) t.SetLocalPosition(local);
    if (t.LocalScale() != Scene::Vec2{scale, scale}) t.SetLocalScale({scale, scale});
    if (t.LocalRotation() != 0.0f) t.SetLocalRotation(0.0f);
}

void Canvas::UpdateAllCanvases()
{
    for (const Scene::NodeHandle& root : Node::Roots())
        if (Node* node = root.Get()) {
            // Canvases come before the layout, so that it is rebuilt from root sizes that already
            // match the screen.
            for (Canvas* canvas : node->ComponentsInTree<Canvas>()) canvas->UpdateRootTransform();
            RebuildLayoutNow(*node);
        }
}

void CanvasScaler::Changed()
{
    Node::MarkChanged();
    if (auto* canvas = GetNode().GetComponent<Canvas>()) canvas->UpdateRootTransform();
}

void CanvasScaler::SetScaleMode(ScaleMode mode)
{
    m_mode = mode;
    Changed();
}

void CanvasScaler::SetReferenceResolution(Scene::Vec2 reference)
{
    m_reference = reference;
    Changed();
}

void CanvasScaler::SetMatchWidthOrHeight(float match)
{
    m_match = std::clamp(match, 0.0f, 1.0f);
    Changed();
}

void CanvasScaler::SetScaleFactor(float factor)
{
    // UpdateRootTransform divides by the scale, so zero, negative and NaN factors become 1.
    m_constantFactor = factor > 0.0f ? factor : 1.0f;
    Changed();
}

float CanvasScaler::ScaleFactorFor(float screenWidth, float screenHeight) const
{
    if (m_mode == ScaleMode::Constant) return m_constantFactor;
    if (m_reference.x <= 0.0f || m_reference.y <= 0.0f || screenWidth <= 0.0f || screenHeight <= 0.0f) return 1.0f;
    // With a 3840x1080 screen, a 1920x1080 reference and match 0.5, the logs are 1 and 0, the
    // blend is 0.5 and the factor is 2^0.5, about 1.414; a plain average would give 1.5.
    const double logWidth = std::log2(screenWidth / m_reference.x);
    const double logHeight = std::log2(screenHeight / m_reference.y);
    return static_cast<float>(std::exp2(logWidth + (logHeight - logWidth) * m_match));
}

}  // namespace Platform::Widgets
