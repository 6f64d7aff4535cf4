#pragma once
// The group element (record type "group"): a component whose definition the element factory makes
// from the scene's records that name the group in `groupId`, placed relative to the group. It is
// made and rendered as a component (its node is named with "component") and reports "group" once
// constructed; the one-level lookup of an element collection finds its children.
#include "Render/Components/GameObjects/ZoComponent.h"

namespace Render::Components::GameObjects {

class ZoGroup : public ZoComponent, public IElementGroup {
public:
    ZoGroup(Scenes::ZoScene& scene, const Element& record);

    [[nodiscard]] IElementCollection& Children() override { return _elements; }
};

} // namespace Render::Components::GameObjects
