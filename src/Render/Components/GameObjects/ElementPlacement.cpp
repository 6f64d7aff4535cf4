/*
 * Gives an element its node once, then sets the node's rotation, pivot, mirroring and visibility
 * from the config.
 */
#include "Render/Components/GameObjects/ElementPlacement.h"

#include <cmath>

namespace Render::Components::GameObjects {

OwnNode EnsureOwnNode(ZoGameObject& element, Platform::Scene::NodeHandle& container,
                      Platform::Scene::ComponentRef<Platform::Widgets::CanvasGroup>& canvasGroup)
{
    // Tested before the container, so a destroyed element whose node is gone does not get a new
    // one.
    if (element.IsDestroyed())
        return OwnNode::Ended;
    if (container.Get())
        return OwnNode::Exists;
    container = Platform::Scene::Node::Create(element.GetFormattedId());
    canvasGroup = &container.Get()->AddComponent<Platform::Widgets::CanvasGroup>();
    return OwnNode::Made;
}

void ApplyAnglePivotFlipsAndVisibility(ZoGameObject& element, Platform::Scene::Node& node)
{
    const ZoElementConfig& config = element.ElementConfig();
    element.SetAngle(config.angle);
    node.Transform().SetPivot(element.GetPivotFromAnchorConfig());
    // Taking the magnitude first keeps repeated renders stable: with flipX, 2 becomes -2 and stays
    // -2; without it, -2 returns to 2.
    const Platform::Scene::Vec2 scale = node.Transform().LocalScale();
    node.Transform().SetLocalScale(
        {std::abs(scale.x) * (config.flipX ? -1.0f : 1.0f), std::abs(scale.y) * (config.flipY ? -1.0f : 1.0f)});
    node.SetActive(config.visible);
}

} // namespace Render::Components::GameObjects
