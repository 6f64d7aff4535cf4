#pragma once
// The placement every visual element's render gives its node after size and position: the
// element's angle, the pivot from its anchor, mirroring by flipX and flipY (the scale keeps its
// magnitude, its sign follows the flips) and visibility.
#include "Render/Components/GameObjects/ZoGameObject.h"

namespace Render::Components::GameObjects {

void ApplyAnglePivotFlipsAndVisibility(ZoGameObject& element, Platform::Scene::Node& node);

} // namespace Render::Components::GameObjects
