#pragma once
// A background picture or plain colour: a canvas group and an image on one node.
#include "Platform/Widgets/CanvasGroup.h"
#include "Platform/Widgets/Graphic.h"
#include "Render/View/ViewObjects/ViewObject.h"

#include <string_view>

namespace Render::View::ViewObjects {

class ZoBackgroundViewObject : public ViewObject {
public:
    static constexpr std::string_view TypeName = "ZoBackgroundViewObject";

    [[nodiscard]] Platform::Widgets::CanvasGroup* GetCanvasGroup() const { return _group; }
    [[nodiscard]] Platform::Widgets::Image* GetUIImage() const { return _uImg; }
    void ResetView() override;

protected:
    void OnPrepare() override;
    void OnSetVisible(bool visible) override;

private:
    // Parts on the view object's own node (they live as long as it does).
    Platform::Widgets::CanvasGroup* _group = nullptr;
    Platform::Widgets::Image* _uImg = nullptr;
};

}  // namespace Render::View::ViewObjects
