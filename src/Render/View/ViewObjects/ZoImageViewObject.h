#pragma once
// A picture: a canvas renderer, a canvas group and an image on one node.
#include "Platform/Widgets/Canvas.h"
#include "Render/View/ViewObjects/GroupViewObject.h"

#include <string_view>

namespace Render::View::ViewObjects {

class ZoImageViewObject : public GroupImageViewObject {
public:
    static constexpr std::string_view TypeName = "ZoImageViewObject";

    // Sets both the sprite and the override sprite.
    void SetImage(Platform::Widgets::SpritePtr sprite);
    void EnableClick(bool enable) override;
    void ResetView() override;

protected:
    void OnPrepare() override;

private:
    Platform::Widgets::CanvasRenderer* _renderer = nullptr;
};

}  // namespace Render::View::ViewObjects
