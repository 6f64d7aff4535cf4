#pragma once
// The button element (record type "btn"): a picture with a text label on a pooled button view
// object. The label is a text element the button owns (made by the first render, re-configured by
// later ones, destroyed with the button); it is in no element collection. A width or height of 0
// takes the picture's; until the picture arrives that is 0, and the sizes and the label are laid
// out again when it does.
#include "Render/Components/GameObjects/ElementView.h"
#include "Render/Components/GameObjects/PictureRequest.h"
#include "Render/Components/GameObjects/ZoGameObject.h"
#include "Render/Components/GameObjects/ZoText.h"
#include "Render/View/ViewObjects/ZoButtonViewObject.h"

#include <memory>
#include <string>

namespace Render::Components::GameObjects {

class ZoButton : public ZoGameObject {
public:
    // The id of every label.
    static constexpr std::string_view LabelId = "ButtonText";

    ZoButton(Scenes::ZoScene& scene, const Element& record);

    void Prepare() override;
    void Render(const PropsT& propsT, bool forTranslate, bool stopAllAnimations) override;
    void OnDestroyed() override;

    // The label; null before the first render and after the button is destroyed.
    std::shared_ptr<ZoText> text;

protected:
    HeldView<View::ViewObjects::ZoButtonViewObject> _btnViewObj;

private:
    // Size, place, pivot and flip from the settings and the picture shown, then the label.
    void Arrange();

    PictureRequest m_picture;
    std::string m_labelAlign;
    bool m_arranged = false;
};

} // namespace Render::Components::GameObjects
