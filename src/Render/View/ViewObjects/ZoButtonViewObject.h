#pragma once
// A picture button: a canvas group, a canvas renderer, an image and a button on one node.
#include "Platform/Widgets/Button.h"
#include "Platform/Widgets/Canvas.h"
#include "Platform/Widgets/CanvasGroup.h"
#include "Platform/Widgets/Graphic.h"
#include "Render/View/ViewObjects/ViewObject.h"

#include <string_view>

namespace Render::View::ViewObjects {

class ZoButtonViewObject : public ViewObject {
public:
    static constexpr std::string_view TypeName = "ZoButtonViewObject";

    [[nodiscard]] Platform::Widgets::CanvasGroup* GetCanvasGroup() const { return _group; }
    [[nodiscard]] Platform::Widgets::Image* GetUIImage() const { return _uImg; }
    [[nodiscard]] Platform::Widgets::Button* GetUIButton() const { return _uBtn; }
    void ResetView() override;

protected:
    void OnPrepare() override;
    void OnSetVisible(bool visible) override;

private:
    Platform::Widgets::CanvasGroup* _group = nullptr;
    Platform::Widgets::CanvasRenderer* _renderer = nullptr;
    Platform::Widgets::Image* _uImg = nullptr;
    Platform::Widgets::Button* _uBtn = nullptr;
};

}  // namespace Render::View::ViewObjects
