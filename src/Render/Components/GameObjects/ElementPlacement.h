#pragma once
// What the visual elements' renders share: the element's own node with its canvas group, and the
// placement every render gives that node after size and position.
#include "Render/Components/GameObjects/ZoGameObject.h"

#include "Platform/Widgets/CanvasGroup.h"

namespace Render::Components::GameObjects {

enum class OwnNode { Exists, Made, Ended };

// The element's own node, named by its formatted id and carrying a canvas group, made by the first
// render: Made when this call made it (the caller adds its content), Exists when it was there,
// Ended when the element is destroyed (an ended element makes no node again).
OwnNode EnsureOwnNode(ZoGameObject& element, Platform::Scene::NodeHandle& container,
                      Platform::Scene::ComponentRef<Platform::Widgets::CanvasGroup>& canvasGroup);

// The element's angle, the pivot from its anchor, mirroring by flipX and flipY (the scale keeps its
// magnitude, its sign follows the flips) and visibility.
void ApplyAnglePivotFlipsAndVisibility(ZoGameObject& element, Platform::Scene::Node& node);

} // namespace Render::Components::GameObjects
