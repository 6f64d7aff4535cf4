#pragma once
// A picture button: a canvas group, a canvas renderer, an image and a button on one node.
#include "Platform/Widgets/Button.h"
#include "Platform/Widgets/Canvas.h"
#include "Render/View/ViewObjects/GroupViewObject.h"

#include <string_view>

namespace Render::View::ViewObjects {

class ZoButtonViewObject : public GroupImageViewObject {
public:
    static constexpr std::string_view TypeName = "ZoButtonViewObject";

    [[nodiscard]] Platform::Widgets::Button* GetUIButton() const { return _uBtn; }
    void ResetView() override;

protected:
    void OnPrepare() override;
    void OnSetVisible(bool visible) override;

private:
    Platform::Widgets::CanvasRenderer* _renderer = nullptr;
    Platform::Widgets::Button* _uBtn = nullptr;
};

}  // namespace Render::View::ViewObjects
