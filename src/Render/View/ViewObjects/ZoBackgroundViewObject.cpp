/*
 * Builds a canvas group and an image on one node, and on reset reactivates that node before
 * returning both parts to neutral values.
 */
#include "Render/View/ViewObjects/ZoBackgroundViewObject.h"

#include "Render/View/ViewObjects/ResetParts.h"

namespace Render::View::ViewObjects {

void ZoBackgroundViewObject::OnPrepare()
{
    _group = &AddUniComponent<Platform::Widgets::CanvasGroup>();
    _uImg = &AddUniComponent<Platform::Widgets::Image>();
}

void ZoBackgroundViewObject::ResetView()
{
    ViewObject::ResetView();
    ResetImage(_uImg);
    ResetGroup(_group);
}

}  // namespace Render::View::ViewObjects
