/*
 * Turns element records into live scene objects. A registry maps each type word to a maker
 * function; CreateGameObject converts groups, formats a copy of the record against the scene's
 * props and design size, filters out what should not be shown, and then calls the maker found for
 * the type. The registry can be changed at run time, and a change affects objects made after it,
 * not those already there. Callers must expect null, which stands for a skipped record as well as
 * for a failed one.
 */
#include "Render/Scenes/Helpers/ZoSceneHelper.h"

#include "Render/Components/GameObjects/ZoAnimation.h"
#include "Render/Components/GameObjects/ZoAudio.h"
#include "Render/Components/GameObjects/ZoBackgroundImage.h"
#include "Render/Components/GameObjects/ZoButton.h"
#include "Render/Components/GameObjects/ZoGameLog.h"
#include "Render/Components/GameObjects/ZoGroup.h"
#include "Render/Components/GameObjects/ZoSpine.h"
#include "Render/Components/GameObjects/ZoSprite.h"
#include "Render/Components/GameObjects/ZoText.h"
#include "Render/Components/GameObjects/ZoVideo.h"
#include "Render/LogLog.h"
#include "Render/Scenes/ZoScene/ZoScene.h"

#include <exception>

namespace Render::Scenes::Helpers {

namespace {

// Gives a constructor the shape of a Maker, so that it can be stored in the registry.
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
            {"music", ZoAudio::Create},      {"sound", ZoAudio::Create},         {"voice", ZoAudio::Create},
            {"video", Make<ZoVideo>},         {"component", Make<ZoComponent>},   {"group", Make<ZoGroup>},
            {"gameLog", Make<ZoGameLog>}};
}

} // namespace

// Built on first use, so a kind can be registered from another unit's static initialisation
// without depending on the order of the units.
std::map<std::string, ZoSceneHelper::Maker>& ZoSceneHelper::Kinds()
{
    static std::map<std::string, Maker> kinds = ElementKinds();
    return kinds;
}

// Returns the maker that was replaced, so a caller can put it back later. For a new type that is
// an empty function; registering it again leaves an entry that CreateGameObject treats as unknown.
ZoSceneHelper::Maker ZoSceneHelper::RegisterKind(const std::string& type, Maker maker)
{
    return std::exchange(Kinds()[type], std::move(maker));
}

// Removes built-in kinds as well, and does not bring back a maker that was replaced earlier.
void ZoSceneHelper::UnregisterKind(const std::string& type) { Kinds().erase(type); }

ZoSceneHelper::ElementPtr ZoSceneHelper::CreateGameObject(ZoScene& scene, const Element& source,
                                                          const std::vector<Element>& records)
{
    Element record = source.type == "group" ? ConvertGroup(source, records) : source;
    // Members of a group are not made on their own: ConvertGroup has put them into the group's
    // component, and making them here would show them twice.
    if (record.type != "group" && Structs::Game::IsNotBlank(record.groupId))
        return nullptr;
    const std::optional<JsonMap>& props = scene.GetProps();
    // Has to run before the checks below, since a url that is a template may resolve to a blank
    // one.
    FormatGameObjData(record, props ? &*props : nullptr, static_cast<float>(scene.DesignWidth()),
                      static_cast<float>(scene.DesignHeight()));
    if (!record.IsActive())
        return nullptr;
    const std::string type = record.type.value_or("");
    const bool media = type == "video" || type == "music" || type == "sound" || type == "voice";
    if (media && !Structs::Game::IsNotBlank(record.url))
        return nullptr;
    if (type == "component" && record.from.value_or("").empty())
        return nullptr;
    const auto found = Kinds().find(type);
    if (found == Kinds().end() || !found->second)
        return nullptr;
    // A constructor that throws costs just this element: the error is logged and the caller gets
    // null, as for a skipped record.
    try {
        return found->second(scene, record);
    } catch (const std::exception& error) {
        LogLog::Error("element " + record._cid.value_or("") + " of type " + type + " could not be made: " + error.what());
        return nullptr;
    }
}

} // namespace Render::Scenes::Helpers
