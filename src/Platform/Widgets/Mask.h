#pragma once
// A rectangle mask: everything below the node is clipped to the screen rectangle that bounds the
// node's rectangle, and the pointer hits nothing below it outside the node's rectangle. A mask
// clips only while its node has an enabled graphic (the mask's shape); `ShowMaskGraphic` off hides
// that graphic but keeps it as the shape. Masks nest: the clips intersect.
#include "Platform/Render/DrawList.h"
#include "Platform/Scene/Component.h"
#include "Platform/Scene/Geometry.h"

namespace Platform::Widgets {

class Mask : public Scene::Component {
public:
    [[nodiscard]] bool ShowMaskGraphic() const { return m_showMaskGraphic; }
    void SetShowMaskGraphic(bool show);

    [[nodiscard]] bool IsClipping() const;
    // The clip in screen pixels (y down), whole pixels covering the node's rectangle.
    [[nodiscard]] Render::ClipRect ScreenClip(float screenHeight) const;
    [[nodiscard]] bool ContainsWorldPoint(Scene::Vec2 point) const;

protected:
    void OnEnabledChanged() override;

private:
    bool m_showMaskGraphic = true;
};

}  // namespace Platform::Widgets
