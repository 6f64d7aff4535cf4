#pragma once
// The background element (record type "bg"): a picture or a plain colour on a pooled background
// view object, by default covering the design canvas. A picture is shown untinted, whatever colour
// an earlier record gave.
#include "Render/Components/GameObjects/ElementView.h"
#include "Render/Components/GameObjects/PictureRequest.h"
#include "Render/Components/GameObjects/ZoGameObject.h"
#include "Render/View/ViewObjects/ZoBackgroundViewObject.h"

namespace Render::Components::GameObjects {

class ZoBackgroundImage : public ZoGameObject {
public:
    ZoBackgroundImage(Scenes::ZoScene& scene, const Element& record);

    void Prepare() override;
    void Render(const PropsT& propsT, bool forTranslate, bool stopAllAnimations) override;
    void OnDestroyed() override;

protected:
    HeldView<View::ViewObjects::ZoBackgroundViewObject> _bgViewObj;

private:
    PictureRequest m_picture;
};

} // namespace Render::Components::GameObjects
