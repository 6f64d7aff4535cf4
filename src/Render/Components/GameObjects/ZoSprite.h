#pragma once
// The picture element (record type "img"): a picture at its configured size on a pooled image view
// object. Nothing shows until the picture arrives; a picture without a width or height stays
// invisible (size 0).
#include "Render/Components/GameObjects/ElementView.h"
#include "Render/Components/GameObjects/PictureRequest.h"
#include "Render/Components/GameObjects/ZoGameObject.h"
#include "Render/View/ViewObjects/ZoImageViewObject.h"

namespace Render::Components::GameObjects {

class ZoSprite : public ZoGameObject {
public:
    ZoSprite(Scenes::ZoScene& scene, const Element& record);

    void Prepare() override;
    void Render(const PropsT& propsT, bool forTranslate, bool stopAllAnimations) override;
    void OnDestroyed() override;

    // The image of its view object; null when it has none.
    [[nodiscard]] Platform::Widgets::Image* GetUIImage() const;

protected:
    HeldView<View::ViewObjects::ZoImageViewObject> _imgViewObj;

private:
    PictureRequest m_picture;
};

} // namespace Render::Components::GameObjects
