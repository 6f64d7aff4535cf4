#include "Render/Components/GameObjects/ElementPlacement.h"

#include <cmath>

namespace Render::Components::GameObjects {

void ApplyAnglePivotFlipsAndVisibility(ZoGameObject& element, Platform::Scene::Node& node)
{
    const ZoElementConfig& config = element.ElementConfig();
    element.SetAngle(config.angle);
    node.Transform().SetPivot(element.GetPivotFromAnchorConfig());
    const Platform::Scene::Vec2 scale = node.Transform().LocalScale();
    node.Transform().SetLocalScale(
        {std::abs(scale.x) * (config.flipX ? -1.0f : 1.0f), std::abs(scale.y) * (config.flipY ? -1.0f : 1.0f)});
    node.SetActive(config.visible);
}

} // namespace Render::Components::GameObjects
