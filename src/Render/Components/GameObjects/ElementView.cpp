/*
 * Holds the steps of taking, showing and returning a pooled view that do not depend on the view's
 * type. HeldView kills tweens both when it takes a view and when it gives one back, while the
 * display steps close a render.
 */
#include "Render/Components/GameObjects/ElementView.h"

#include "Render/Components/GameObjects/ZoGameObject.h"

#include "Platform/Core/Console.h"
#include "Platform/Core/Engine.h"
#include "Platform/Widgets/NodeTweens.h"

#include <cmath>

namespace Render::Components::GameObjects {

void KillViewTweens(const Platform::Scene::Node& node, const Platform::Widgets::CanvasGroup* group)
{
    Platform::Engine* engine = Platform::Engine::Current();
    if (!engine)
        return;
    Platform::TweenManager& tweens = engine->GetTweens();
    tweens.Kill(Platform::Widgets::TweenTargetOf(node), Platform::Complete::No);
    // Node and group are separate tween targets, so killing the tweens of one does not cover the
    // other.
    if (group)
        tweens.Kill(Platform::Widgets::TweenTargetOf(*group), Platform::Complete::No);
}

void ApplyFlip(Platform::Scene::RectTransform& transform, bool flipX, bool flipY)
{
    const Platform::Scene::Vec2 scale = transform.LocalScale();
    transform.SetLocalScale({flipX ? -std::fabs(scale.x) : std::fabs(scale.x), flipY ? -std::fabs(scale.y) : std::fabs(scale.y)});
}

void ShowDisplaySteps(ZoGameObject& element, View::ViewObjects::ViewObject& view, Platform::Widgets::CanvasGroup* group,
                      const DisplaySettings& settings)
{
    // A view may come without a canvas group; then alpha and raycast blocking are skipped and the
    // other steps still run.
    if (group) {
        group->SetBlocksRaycasts(element.hasClickEvent);
        group->SetAlpha(settings.alpha);
    }
    element.SetAngle(settings.angle);
    Platform::Scene::Node& node = view.GetNode();
    node.Transform().SetPivot(element.GetPivotFromAnchorConfig());
    ApplyFlip(node.Transform(), settings.flipX, settings.flipY);
    node.SetActive(settings.visible);
    view.SetVisible(settings.visible);
    element.PostRender();
}

void DestroyNodeThatCannotBeRecycled(const Platform::Scene::NodeHandle& container)
{
    if (Platform::Scene::Node* node = container.Get())
        node->Destroy();
    // The warning is written even when the node is gone already.
    Platform::Console::Warning("Cannot recycle view object");
}

} // namespace Render::Components::GameObjects
