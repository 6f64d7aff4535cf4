/*
 * Decides whether a mask is in effect and what it cuts off. Drawing is limited by ScreenClip, an
 * upright pixel box around the node, while the pointer is tested against the node's rectangle
 * itself, so the two differ for a rotated node.
 */
#include "Platform/Widgets/Mask.h"

#include "Platform/Scene/Node.h"
#include "Platform/Widgets/Graphic.h"

#include <algorithm>
#include <cmath>

namespace Platform::Widgets {

void Mask::SetShowMaskGraphic(bool show)
{
    m_showMaskGraphic = show;
    Scene::Node::MarkChanged();
}

void Mask::OnEnabledChanged() { Scene::Node::MarkChanged(); }

bool Mask::IsClipping() const
{
    if (!Enabled()) return false;
    for (const auto& component : GetNode().Components())
        if (const auto* graphic = dynamic_cast<const Graphic*>(component.get()); graphic && graphic->Enabled())
            return true;
    return false;
}

Render::ClipRect Mask::ScreenClip(float screenHeight) const
{
    const auto corners = GetNode().Transform().WorldCorners();
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    // Takes all four corners, since under rotation any of them can be the outermost.
    for (const auto& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    // Rounded to the nearest pixel edge, so a rectangle on whole pixels clips exactly to itself.
    const int left = static_cast<int>(std::lround(x0));
    const int right = static_cast<int>(std::lround(x1));
    // The y axis flips, so the upper world edge becomes the top: with height 600, world y 100 to
    // 250 gives top 350, bottom 500.
    const int top = static_cast<int>(std::lround(screenHeight - y1));
    const int bottom = static_cast<int>(std::lround(screenHeight - y0));
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

bool Mask::ContainsWorldPoint(Scene::Vec2 point) const { return GetNode().Transform().ContainsWorldPoint(point); }

}  // namespace Platform::Widgets
