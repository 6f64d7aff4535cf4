/*
 * Shows one texture through a borrowed image view: Prepare takes the view, Render loads the
 * picture into it, and OnDestroyed gives it back.
 */
#include "Render/Components/GameObjects/ZoSprite.h"

#include "Render/Request.h"

namespace Render::Components::GameObjects {

using View::ViewObjects::ZoImageViewObject;

ZoSprite::ZoSprite(Scenes::ZoScene& scene, const Element& record) : ZoGameObject(&scene, record)
{
    zoType = "img";
    Init();
}

Platform::Widgets::Image* ZoSprite::GetUIImage() const
{
    const ZoImageViewObject* view = _imgViewObj.Get();
    return view ? view->GetUIImage() : nullptr;
}

void ZoSprite::Prepare() { _container = _imgViewObj.Take(GetFormattedId()).GetNode().Handle(); }

void ZoSprite::Render(const PropsT&, bool, bool)
{
    ZoImageViewObject* view = _imgViewObj.Get();
    if (!view)
        return;
    // Zero size keeps the view from showing until the loaded picture sets the configured size.
    view->GetNode().Transform().SetSize({0, 0});
    m_picture.Load(elementConfig.textureSource, [this](const SpritePtr& sprite) {
        // Looked up again, because the view may have been given back before the picture arrives.
        ZoImageViewObject* shown = _imgViewObj.Get();
        if (!shown)
            return;
        SetImage(shown->GetUIImage(), sprite);
        Platform::Scene::RectTransform& transform = shown->GetNode().Transform();
        transform.SetSize({elementConfig.width, elementConfig.height});
        transform.SetAnchoredPosition(CalcAnchoredPosition(elementConfig.x, elementConfig.y));
    });
    ShowDisplaySteps(*this, *view, view->GetCanvasGroup(), DisplaySettings::Of(elementConfig));
}

void ZoSprite::OnDestroyed()
{
    ZoGameObject::OnDestroyed();
    // Cancelled before the view goes back, so a late picture cannot reach a view this element no
    // longer holds.
    m_picture.Cancel();
    _imgViewObj.GiveBack(_container);
}

} // namespace Render::Components::GameObjects
