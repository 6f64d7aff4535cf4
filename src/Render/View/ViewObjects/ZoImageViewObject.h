#pragma once
// A picture: a canvas renderer, a canvas group and an image on one node.
#include "Platform/Widgets/Canvas.h"
#include "Platform/Widgets/CanvasGroup.h"
#include "Platform/Widgets/Graphic.h"
#include "Render/View/ViewObjects/ViewObject.h"

#include <string_view>

namespace Render::View::ViewObjects {

class ZoImageViewObject : public ViewObject {
public:
    static constexpr std::string_view TypeName = "ZoImageViewObject";

    [[nodiscard]] Platform::Widgets::CanvasGroup* GetCanvasGroup() const { return _group; }
    [[nodiscard]] Platform::Widgets::Image* GetUIImage() const { return _img; }
    // Sets both the sprite and the override sprite.
    void SetImage(Platform::Widgets::SpritePtr sprite);
    void EnableClick(bool enable) override;
    void ResetView() override;

protected:
    void OnPrepare() override;
    void OnSetVisible(bool visible) override;

private:
    Platform::Widgets::CanvasRenderer* _renderer = nullptr;
    Platform::Widgets::CanvasGroup* _group = nullptr;
    Platform::Widgets::Image* _img = nullptr;
};

}  // namespace Render::View::ViewObjects
