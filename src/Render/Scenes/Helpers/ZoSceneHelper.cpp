#include "Render/Scenes/Helpers/ZoSceneHelper.h"

#include "Render/Components/GameObjects/ZoAnimation.h"
#include "Render/Components/GameObjects/ZoAudio.h"
#include "Render/Components/GameObjects/ZoBackgroundImage.h"
#include "Render/Components/GameObjects/ZoButton.h"
#include "Render/Components/GameObjects/ZoSpine.h"
#include "Render/Components/GameObjects/ZoSprite.h"
#include "Render/Components/GameObjects/ZoText.h"
#include "Render/LogLog.h"

#include <exception>

namespace Render::Scenes::Helpers {

namespace {

template <class T>
ZoSceneHelper::ElementPtr Make(ZoScene& scene, const Structs::Game::Element& record)
{
    return std::make_shared<T>(scene, record);
}

// The element classes of the record types (exact type words): the one place where a kind is
// registered; kinds of later elements join here.
std::map<std::string, ZoSceneHelper::Maker> ElementKinds()
{
    using namespace Components::GameObjects;
    return {{"animation", Make<ZoAnimation>}, {"bg", Make<ZoBackgroundImage>}, {"btn", Make<ZoButton>},
            {"img", Make<ZoSprite>},         {"spine", Make<ZoSpine>},           {"text", Make<ZoText>},
            {"music", ZoAudio::Create},      {"sound", ZoAudio::Create},         {"voice", ZoAudio::Create}};
}

} // namespace

std::map<std::string, ZoSceneHelper::Maker>& ZoSceneHelper::Kinds()
{
    static std::map<std::string, Maker> kinds = ElementKinds();
    return kinds;
}

ZoSceneHelper::Maker ZoSceneHelper::RegisterKind(const std::string& type, Maker maker)
{
    return std::exchange(Kinds()[type], std::move(maker));
}

void ZoSceneHelper::UnregisterKind(const std::string& type) { Kinds().erase(type); }

ZoSceneHelper::ElementPtr ZoSceneHelper::CreateGameObject(ZoScene& scene, const Element& record,
                                                          const std::vector<Element>&)
{
    const auto found = Kinds().find(record.type.value_or(""));
    if (found == Kinds().end() || !found->second)
        return nullptr;
    try {
        return found->second(scene, record);
    } catch (const std::exception& error) {
        LogLog::Error("element " + record._cid.value_or("") + " of type " + record.type.value_or("") +
                      " could not be made: " + error.what());
        return nullptr;
    }
}

Structs::Game::Element ZoSceneHelper::FormatGameObjData(const Element& record, const Structs::Game::JsonMap&, int, int)
{
    return record;
}

Structs::Game::Element ZoSceneHelper::TranslateElement(const Element& record) { return record; }

void ZoSceneHelper::RunElementJobAction(const ElementPtr&, const Structs::Game::Job&, ZoScene&) {}

} // namespace Render::Scenes::Helpers
