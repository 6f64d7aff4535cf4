/*
 * Builds a clickable image on one node, shows or hides it by enabling the image and the button
 * together, and strips it for reuse.
 */
#include "Render/View/ViewObjects/ZoButtonViewObject.h"

#include "Render/View/ViewObjects/ResetParts.h"

namespace Render::View::ViewObjects {

void ZoButtonViewObject::OnPrepare()
{
    _group = &AddUniComponent<Platform::Widgets::CanvasGroup>();
    _renderer = &AddUniComponent<Platform::Widgets::CanvasRenderer>();
    _uImg = &AddUniComponent<Platform::Widgets::Image>();
    _uBtn = &AddUniComponent<Platform::Widgets::Button>();
}

void ZoButtonViewObject::OnSetVisible(bool visible)
{
    GroupImageViewObject::OnSetVisible(visible);
    if (_uBtn) _uBtn->SetEnabled(visible);
}

void ZoButtonViewObject::ResetView()
{
    ViewObject::ResetView();
    if (_uBtn) {
        // Pooled buttons change users, so a listener left here would fire for the next one.
        _uBtn->OnClick().Clear();
        _uBtn->SetTargetGraphic(nullptr);
    }
    ResetImage(_uImg);
    ResetGroup(_group);
}

}  // namespace Render::View::ViewObjects
