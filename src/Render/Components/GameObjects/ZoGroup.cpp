/*
 * The base constructor runs first, so "group" replaces the type it set up.
 */
#include "Render/Components/GameObjects/ZoGroup.h"

namespace Render::Components::GameObjects {

ZoGroup::ZoGroup(Scenes::ZoScene& scene, const Element& record) : ZoComponent(scene, record) { zoType = "group"; }

} // namespace Render::Components::GameObjects
