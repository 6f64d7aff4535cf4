#pragma once
// Stateless helpers shared by the scene and the component elements.
//
// FIXME: element creation, formatting and translation grow into the full element factory; until
// then `CreateGameObject` makes the kinds registered here (by record type: the element classes of
// ZoSceneHelper.cpp's table, and any kind registered later), `FormatGameObjData`
// and `TranslateElement` give the record unchanged, and `RunElementJobAction` does nothing.
#include "Render/Structs/Game/Element.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Render::Components::GameObjects {
class ZoGameObject;
}

namespace Render::Scenes {
class ZoScene;
}

namespace Render::Scenes::Helpers {

class ZoSceneHelper {
public:
    using Element = Structs::Game::Element;
    using ElementPtr = std::shared_ptr<Components::GameObjects::ZoGameObject>;
    using Maker = std::function<ElementPtr(ZoScene& scene, const Element& record)>;

    // Registers the element class of a record type (replacing a built-in one); returns the previous maker.
    static Maker RegisterKind(const std::string& type, Maker maker);
    static void UnregisterKind(const std::string& type);

    // The element object of the record, or null for a type without a class (or when its
    // constructor fails, which is logged).
    [[nodiscard]] static ElementPtr CreateGameObject(ZoScene& scene, const Element& record,
                                                     const std::vector<Element>& sceneRecords);
    [[nodiscard]] static Element FormatGameObjData(const Element& record, const Structs::Game::JsonMap& props,
                                                   int designWidth, int designHeight);
    [[nodiscard]] static Element TranslateElement(const Element& record);
    static void RunElementJobAction(const ElementPtr& element, const Structs::Game::Job& job, ZoScene& scene);

private:
    static std::map<std::string, Maker>& Kinds();
};

} // namespace Render::Scenes::Helpers
