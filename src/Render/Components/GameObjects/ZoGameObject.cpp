/*
 * Takes an element from its record through rendering, handoff to another scene and destruction,
 * with default behaviour that subclasses override. `_config` holds the raw record and
 * `elementConfig` the settings derived from it, so a change to the record reaches the settings
 * only when they are rebuilt. Handoff keeps the object and its node but strips the listeners and
 * renders again for the new scene, while Destroy releases the adapters before the subclass tears
 * down its view. The scene is held weakly, so code that locks it must allow for null.
 */
#include "Render/Components/GameObjects/ZoGameObject.h"

#include "Render/App/App.h"
#include "Render/Request.h"
#include "Render/Scenes/ZoScene/ZoScene.h"
#include "Render/Utils/Position.h"

#include "Platform/Widgets/Graphic.h"

#include <algorithm>
#include <unordered_map>

namespace Render::Components::GameObjects {

namespace {

const ZoGameObject::Action& DoNothing()
{
    static const ZoGameObject::Action nothing = [] {};
    return nothing;
}

// Scenes are owned by shared pointers; one that is not would read as gone at once.
std::weak_ptr<Scenes::ZoScene> SceneHandle(Scenes::ZoScene* scene)
{
    return scene ? scene->weak_from_this() : std::weak_ptr<Scenes::ZoScene> {};
}

} // namespace

ZoGameObject::ZoGameObject(Scenes::ZoScene* scene, const Element& record)
    : OnStart(DoNothing()), OnPause(DoNothing()), OnResume(DoNothing()), OnStop(DoNothing()),
      OnEachComplete(DoNothing()), OnComplete(DoNothing()), _scene(SceneHandle(scene)), _config(record)
{
}

// Runs no teardown: a virtual call from here would no longer reach the subclass, so OnDestroyed
// depends on the holder having called Destroy.
ZoGameObject::~ZoGameObject() = default;

std::string ZoGameObject::GetId() const { return _config._cid.value_or(""); }

std::string ZoGameObject::GetFormattedId() const
{
    const std::shared_ptr<Scenes::ZoScene> scene = _scene.lock();
    return zoType + ":" + GetId() + ":" + (scene ? scene->GetId() : std::string());
}

std::string ZoGameObject::GetHandoffKey() const { return _config.handoffKey.value_or(""); }

Structs::Game::List<std::string> ZoGameObject::GetHandOffConfig() const { return _config.handoffConfig.actions; }

void ZoGameObject::SetConfig() { elementConfig = ZoElementConfig::From(_config); }

void ZoGameObject::SetConfig(Element newConfig)
{
    // Must run before the move below, while `_config` still holds the previous record's
    // animations.
    Element::MergeAnims(newConfig.anims, _config.anims);
    _config = std::move(newConfig);
    elementConfig = ZoElementConfig::From(_config);
}

void ZoGameObject::Render(const PropsT&, bool, bool) {}

void ZoGameObject::OnBindingDefaultEventHandler(IInputAdapter*, IInputAdapter*) {}

void ZoGameObject::Invoke(const std::string&, const Element&) {}

void ZoGameObject::SetImage(Platform::Widgets::Image* image, const std::shared_ptr<const ::Render::Sprite>& sprite)
{
    if (!image)
        return;
    Platform::Widgets::SpritePtr shown;
    if (sprite && sprite->texture) {
        // The loader counts rectangles from the texture's bottom left, the engine's sprites from its top left.
        auto region = std::make_shared<Platform::Widgets::Sprite>();
        region->texture = sprite->texture;
        // The y is flipped: in a texture 1024 high, a sprite at y 100 with height 200 starts at
        // 1024 - 100 - 200 = 724 from the top.
        region->rect = {static_cast<float>(sprite->x),
                        static_cast<float>(sprite->texture->Height() - sprite->y - sprite->height),
                        static_cast<float>(sprite->width), static_cast<float>(sprite->height)};
        shown = std::move(region);
    }
    if (!image->GetSprite())
        image->SetSprite(std::move(shown));
    else
        image->SetOverrideSprite(std::move(shown));
}

void ZoGameObject::PatchConfig(const Element& newConfig)
{
    Element::Merge(_config, newConfig);
    SetConfig();
}

void ZoGameObject::Init()
{
    elementConfig = ZoElementConfig::From(Element(_config));
    m_mode = _config.mode.value_or("");
    Prepare();
    Render(std::nullopt, false, false);
}

void ZoGameObject::InitAs(std::string type)
{
    // Set before Init, because a Prepare or Render that asks for GetFormattedId would otherwise
    // get the "base" prefix.
    zoType = std::move(type);
    Init();
}

void ZoGameObject::PauseOrResumeMedia(bool canPlay, Pausing pausing, const Action& apply)
{
    if (!canPlay)
        return;
    const Action& event = pausing == Pausing::Pause ? OnPause : OnResume;
    // The event fires even when nothing is playing. The flag and `apply` depend on `_isPlaying`,
    // which is read after the event and so sees a change the event made.
    if (event)
        event();
    if (!_isPlaying)
        return;
    _isPause = pausing == Pausing::Pause;
    if (apply)
        apply();
}

bool ZoGameObject::InvokeMediaAction(const std::string& funcName, const MediaActions& actions)
{
    const Action* action = funcName == "play"     ? &actions.play
                           : funcName == "pause"  ? &actions.pause
                           : funcName == "resume" ? &actions.resume
                           : funcName == "stop"   ? &actions.stop
                                                  : nullptr;
    if (!action)
        return false;
    if (*action)
        (*action)();
    return true;
}

void ZoGameObject::Destroy()
{
    if (m_destroyed)
        return;
    // Set first, so that a Destroy reached again from OnDestroyed returns at once.
    m_destroyed = true;
    _lifecycle = "beforeDestroy";
    for (std::shared_ptr<IInputAdapter>* handler : {&pointerHandler, &dragDropHandler}) {
        if (*handler) {
            (*handler)->ClearListeners();
            (*handler)->Destroy();
            handler->reset();
        }
    }
    OnDestroyed();
    // The subclass gave its view object back (or destroyed its node) in OnDestroyed.
    _container = {};
}

// The order matters: the life cycle goes back to "beforeMount" so that SetAngle(0) applies again,
// the scene is replaced before the node is named after it, and the old listeners go before Render
// can add new ones.
void ZoGameObject::Handoff(Scenes::ZoScene* scene)
{
    _lifecycle = "beforeMount";
    _scene = SceneHandle(scene);
    if (Platform::Scene::Node* node = _container.Get())
        node->SetName(GetFormattedId());
    RemoveEventAndResetHasClickEvent();
    Render(std::nullopt, false, false);
}

void ZoGameObject::RemoveEventAndResetHasClickEvent()
{
    for (const std::shared_ptr<IInputAdapter>& handler : {pointerHandler, dragDropHandler})
        if (handler)
            handler->ClearListeners();
    hasClickEvent = false;
    _isBoundDefaultPointerEvents = false;
}

void ZoGameObject::SetAngle(float angle)
{
    if (angle == _angle && !(angle == 0 && _lifecycle == "beforeMount"))
        return;
    _angle = angle;
    if (Platform::Scene::Node* node = _container.Get()) {
        // Rotate turns from the current rotation, hence the reset to 0. An angle of 30 becomes
        // 330, the same turn in the opposite direction.
        node->Transform().SetLocalRotation(0);
        node->Transform().Rotate(360 - angle);
    }
}

Platform::Scene::Vec2 ZoGameObject::GetPivotFromAnchorConfig() const
{
    // Without a usable anchor the pivot is the top left corner. An anchor of (0.5, 0.25) gives the
    // pivot (0.5, 0.75); y is clamped to 0..1, while x is passed through.
    if (!_config.anchor || _config.anchor->size() < 2)
        return {0, 1};
    const float x = (*_config.anchor)[0];
    const float y = (*_config.anchor)[1];
    // The anchor is measured downwards from the top, the pivot upwards from the bottom.
    return {x, y <= 0 ? 1.0f : y >= 1 ? 0.0f : 1.0f - y};
}

Platform::Scene::Vec2 ZoGameObject::CalcAnchoredPosition(float x, float y)
{
    const float width = App::config.width == 0 ? 1920.0f : static_cast<float>(App::config.width);
    const float height = App::config.height == 0 ? 1080.0f : static_cast<float>(App::config.height);
    const Utils::CanvasPoint point = Utils::Position::WebConvertToCanvas(x, y, width / 2, height / 2);
    return {point.x, point.y};
}

// Edits one of the record's lists in place, in the order add, delete, unique: [a, b] with add [a],
// del [b] and unique becomes [a, b, a], [a, a], then [a]. The payload must carry
// `addDelArrayList`, and `elementConfig` is not rebuilt here.
void ZoGameObject::AddDelArrayList(const Element& payload)
{
    const Structs::Game::AddDelArrayList& edit = *payload.addDelArrayList;
    if (!Structs::Game::IsNotBlank(edit.key))
        return;
    static const std::unordered_map<std::string, Structs::Game::List<std::string> Element::*> fields = {
        {"stopTypeList", &Element::stopTypeList}, {"stopList", &Element::stopList},
        {"resumeList", &Element::resumeList},     {"pauseList", &Element::pauseList},
        {"playList", &Element::playList},         {"skins", &Element::skins}};
    const auto found = fields.find(*edit.key);
    if (found == fields.end())
        return;
    Structs::Game::List<std::string>& field = _config.*(found->second);
    if (!field) {
        // An absent list stays absent, except for `skins`, which is created so that texts can be
        // added to it.
        if (*edit.key != "skins")
            return;
        field.emplace();
    }
    std::vector<std::string>& list = *field;
    if (edit.add)
        list.insert(list.end(), edit.add->begin(), edit.add->end());
    if (edit.del && !edit.del->empty() && !list.empty()) {
        for (const std::string& text : *edit.del) {
            // One entry in `del` removes the first match only; a text must be named twice to lose
            // two copies.
            const auto at = std::find(list.begin(), list.end(), text);
            if (at != list.end())
                list.erase(at);
        }
    }
    // Keeps the last occurrence of a repeated text, so [a, b, a] becomes [b, a].
    if (edit.unique && list.size() > 1) {
        std::vector<std::string> kept;
        for (size_t index = 0; index < list.size(); ++index)
            if (std::find(list.begin() + static_cast<std::ptrdiff_t>(index) + 1, list.end(), list[index]) == list.end())
                kept.push_back(list[index]);
        list.clear();
        list.insert(list.end(), kept.begin(), kept.end());
    }
}

} // namespace Render::Components::GameObjects
