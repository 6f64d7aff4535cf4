/*
 * Returns a canvas group or an image to neutral values before reuse; a null part, as a failed
 * preparation leaves behind, is skipped, so callers pass their fields unchecked.
 */
#include "Render/View/ViewObjects/ResetParts.h"

#include "Platform/Scene/Node.h"
#include "Platform/Widgets/CanvasGroup.h"
#include "Platform/Widgets/Graphic.h"

namespace Render::View::ViewObjects {

void ResetGroup(Platform::Widgets::CanvasGroup* group)
{
    if (!group) return;
    group->SetAlpha(1);
    group->SetIgnoreParentGroups(false);
}

void ResetImage(Platform::Widgets::Image* image)
{
    if (!image) return;
    image->SetSprite(nullptr);
    image->SetOverrideSprite(nullptr);
    image->SetColor(Platform::Color::White());
    image->GetNode().Transform().SetLocalScale({1, 1});
}

}  // namespace Render::View::ViewObjects
