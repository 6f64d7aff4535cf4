/*
 * Sets up a bare container node with a canvas group and keeps its transform at hand; reset touches
 * only activation and group.
 */
#include "Render/View/ViewObjects/ZoComponentViewObject.h"

#include "Render/View/ViewObjects/ResetParts.h"

namespace Render::View::ViewObjects {

void ZoComponentViewObject::OnPrepare()
{
    _group = &AddUniComponent<Platform::Widgets::CanvasGroup>();
    _transform = &GetNode().Transform();
}

void ZoComponentViewObject::ResetView()
{
    ViewObject::ResetView();
    ResetGroup(_group);
}

}  // namespace Render::View::ViewObjects
