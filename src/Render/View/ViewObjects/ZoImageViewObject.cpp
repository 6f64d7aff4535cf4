/*
 * Builds a picture on one node, routes sprite changes through one setter and lets the canvas group
 * decide whether the picture takes the pointer.
 */
#include "Render/View/ViewObjects/ZoImageViewObject.h"

#include "Render/View/ViewObjects/ResetParts.h"

namespace Render::View::ViewObjects {

void ZoImageViewObject::OnPrepare()
{
    _renderer = &AddUniComponent<Platform::Widgets::CanvasRenderer>();
    _group = &AddUniComponent<Platform::Widgets::CanvasGroup>();
    _uImg = &AddUniComponent<Platform::Widgets::Image>();
    GetNode().Transform().SetLocalScale({1, 1});
}

void ZoImageViewObject::SetImage(Platform::Widgets::SpritePtr sprite)
{
    if (!_uImg) return;
    _uImg->SetSprite(sprite);
    _uImg->SetOverrideSprite(std::move(sprite));
}

void ZoImageViewObject::EnableClick(bool enable)
{
    if (_group) _group->SetBlocksRaycasts(enable);
}

void ZoImageViewObject::ResetView()
{
    ViewObject::ResetView();
    // Going through SetImage clears the override sprite too; otherwise the last user's picture
    // could still cover a newly set sprite.
    SetImage(nullptr);
    ResetGroup(_group);
    if (_uImg) _uImg->SetColor(Platform::Color::White());
    GetNode().Transform().SetLocalScale({1, 1});
}

}  // namespace Render::View::ViewObjects
