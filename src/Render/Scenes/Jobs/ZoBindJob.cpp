/*
 * Turns a record into listeners on one element. Execute finds the target, puts a trigger on the
 * action that fits the event, adds a keyboard trigger for clicks, presses and releases, and files
 * the binding under its key. Triggers hold the record by shared pointer and the scene weakly, so
 * one that outlives its scene does nothing. A firing trigger queues the sub-jobs on the scene
 * instead of running them inside the input callback. Long presses from mouse and keyboard use the
 * same trigger but separate handlers per device.
 */
#include "Render/Scenes/Jobs/ZoBindJob.h"

#include "Render/Components/GameObjects/ZoGameObject.h"
#include "Render/Scenes/Jobs/KeyboardConfigHandler.h"
#include "Render/Scenes/Jobs/ZoJobFactory.h"
#include "Render/Structs/RecordJson.h"

#include <array>
#include <string_view>

namespace Render::Scenes::Jobs {

namespace {

using Components::GameObjects::ZoGameObject;
using RecordPtr = std::shared_ptr<const ZoJob::Job>;

// Matches whole names. Execute uses it to switch on input events just for bindings that need them;
// media events such as "start" leave the element's input as it was.
bool IsPointerEvent(const std::string& event)
{
    static const std::array<std::string_view, 6> pointer = {"pointerenter", "pointerleave", "click",
                                                            "pointerdown",  "pointerup",    "pointermove"};
    for (const std::string_view name : pointer)
        if (event == name)
            return true;
    return false;
}

// Triggers the binding while its scene lives.
std::function<void()> Trigger(const std::weak_ptr<ZoScene>& weakScene, const RecordPtr& record)
{
    // The element stores this callback and the scene holds the element, so a shared pointer to the
    // scene here could keep the scene alive through its own elements.
    return [weakScene, record] {
        if (const std::shared_ptr<ZoScene> scene = weakScene.lock())
            ZoBindJob::DefaultEventHandler(*scene, *record);
    };
}

ZoGameObject::PointerAction PointerTrigger(const std::weak_ptr<ZoScene>& weakScene, const RecordPtr& record)
{
    return [trigger = Trigger(weakScene, record)](const Platform::Scene::PointerEventData&) { trigger(); };
}

// Sets the element's action of the event; false for a name outside the table.
bool SetAction(ZoGameObject& target, const std::string& event, const std::weak_ptr<ZoScene>& scene,
               const RecordPtr& record)
{
    // A member pointer chooses the slot first, so one assignment serves all the names below; it
    // stays null when the event is not one of them.
    ZoGameObject::PointerAction ZoGameObject::* pointer = nullptr;
    if (event == "pointerenter")
        pointer = &ZoGameObject::OnPointerEnter;
    else if (event == "pointerleave")
        pointer = &ZoGameObject::OnPointerLeave;
    else if (event == "click")
        pointer = &ZoGameObject::OnClick;
    else if (event == "pointerup")
        pointer = &ZoGameObject::OnPointerUp;
    else if (event == "pointermove")
        pointer = &ZoGameObject::OnPointerMove;
    if (pointer) {
        target.*pointer = PointerTrigger(scene, record);
        return true;
    }
    if (event == "pointerdown") {
        ZoGameObject::PointerAction trigger = PointerTrigger(scene, record);
        // The press itself triggers once, then the long press takes over while the button is held.
        // The scene is locked anew because the trigger gives back no hold on it.
        target.OnPointerDown = [scene, record, trigger](const Platform::Scene::PointerEventData& data) {
            trigger(data);
            const std::shared_ptr<ZoScene> live = scene.lock();
            if (live && record->enableLongPress.isActive)
                ZoBindJob::BuildLongPressHandler(*live, record, ZoScene::LongPressDevice::Mouse);
        };
        return true;
    }
    // Media actions take no pointer data, so they have a different member type and need a second
    // table.
    ZoGameObject::Action ZoGameObject::* media = nullptr;
    if (event == "start")
        media = &ZoGameObject::OnStart;
    else if (event == "pause")
        media = &ZoGameObject::OnPause;
    else if (event == "resume")
        media = &ZoGameObject::OnResume;
    else if (event == "stop")
        media = &ZoGameObject::OnStop;
    else if (event == "eachcomplete")
        media = &ZoGameObject::OnEachComplete;
    else if (event == "complete")
        media = &ZoGameObject::OnComplete;
    if (!media)
        return false;
    target.*media = Trigger(scene, record);
    return true;
}

// A parent binding of the scene's created_bind list stands for the element inside it.
bool ParentIsBound(ZoScene& scene, const std::string& parentId)
{
    const auto& bindings = scene.Model().CreatedBind();
    // The empty check matters: a binding without an element also reads as an empty string below,
    // and would otherwise match an element that has no parent.
    if (parentId.empty() || !bindings)
        return false;
    for (const ZoJob::Job& binding : *bindings)
        if (binding.element.value_or("") == parentId)
            return true;
    return false;
}

} // namespace

// Joins scene id, element and event by line breaks, then adds the identity: element "hero", event
// "click" and cid "b7" end in "hero", "click", "cid:b7". The "cid:" and "record:" prefixes keep a
// cid from being taken for record content.
std::string ZoBindJob::BindingKey(const ZoScene& scene, const Job& record)
{
    std::string key = scene.GetId() + "\n" + record.element.value_or("") + "\n" + record.eventName.value_or("") + "\n";
    if (Structs::Game::IsNotBlank(record._cid))
        return key + "cid:" + *record._cid;
    // The pack is removed from the content so that the same record keeps one key whichever pack it
    // runs in.
    Structs::Game::Json content = Structs::RecordToJson(record);
    if (content.is_object())
        content.erase("__pack");
    return key + "record:" + content.dump();
}

void ZoBindJob::Execute(ZoScene& scene)
{
    const std::string elementId = jobConfig.element.value_or("");
    const std::string event = jobConfig.eventName.value_or("");
    if (Structs::Game::IsBlank(elementId) || event.empty())
        return;
    const std::shared_ptr<ZoGameObject> target = scene.Elements.GetElementIncludeGroup(elementId);
    if (!target)
        return;
    // The bound parent answers for the element, so nothing is attached here.
    if (ParentIsBound(scene, target->parentId))
        return;
    // Backgrounds and videos take no pointer or click bindings, but media events such as
    // "complete" still bind to them.
    if ((target->Mode() == "background" || target->Mode() == "video") &&
        (event.starts_with("pointer") || event.starts_with("click")))
        return;
    if (IsPointerEvent(event))
        target->InputEventsEnable();

    // One constant copy of the record is shared by the callbacks made below, since they can
    // outlive this job object.
    const auto record = std::make_shared<const Job>(jobConfig);
    const std::weak_ptr<ZoScene> weakScene = scene.weak_from_this();
    if (SetAction(*target, event, weakScene, record)) {
        // A click or pointerup is registered as a key release and a pointerdown as a key press;
        // the other events get no keyboard trigger.
        if (event == "click" || event == "pointerup")
            BindKeyboardEvent(scene, record, true);
        else if (event == "pointerdown")
            BindKeyboardEvent(scene, record, false);
    }
    target->Binding(event, BindingKey(scene, jobConfig));
}

void ZoBindJob::DefaultEventHandler(ZoScene& scene, const Job& record)
{
    if (scene.StopAllEvents() && record.element.value_or("") != "scene_el_menu")
        return;
    const std::weak_ptr<ZoScene> weakScene = scene.weak_from_this();
    const bool isClick = record.eventName.value_or("") == "click";
    // The sub-jobs are copied into the queued function because it runs later, when the caller's
    // record may be gone.
    scene.QueueElementEvent([weakScene, isClick, jobs = record.jobs.value_or(std::vector<Job> {})] {
        const std::shared_ptr<ZoScene> live = weakScene.lock();
        if (!live)
            return;
        // Detached, so sub-jobs that wait finish after the re-render check below. The empty pack
        // replaces the pack of each sub-job.
        ZoJobFactory::RunJobsAsync(live, jobs, "element", Structs::Game::AppPack {}).Detach();
        // What the sub-jobs that ran at once wrote (database, props, elements) shows after a click;
        // the scene re-renders only when one of them asked for it.
        if (isClick && !live->StopAllEvents())
            live->RerenderAll(false);
    });
}

void ZoBindJob::BindKeyboardEvent(ZoScene& scene, const RecordPtr& record, bool isKeyUp)
{
    const Structs::Game::KeyboardConfig& config = record->keyboardConfig;
    if (!config.keys || config.keys->empty() || !Structs::Game::IsNotBlank(config.type))
        return;
    const std::string& type = *config.type;
    bool known = false;
    // The word may stand anywhere in the type: "anyOrder" passes through "any", while "none"
    // matches nothing and registers no callback.
    for (const std::string_view word : {"all", "any", "partial", "sequential"})
        known = known || type.find(word) != std::string::npos;
    if (!known)
        return;
    const std::weak_ptr<ZoScene> weakScene = scene.weak_from_this();
    KeyboardConfigHandler::Trigger trigger = Trigger(weakScene, record);
    // Has an effect just for a pointerdown record with long press enabled: pressing starts the
    // repeat for the key device, and letting go stops it without touching a mouse press.
    KeyboardConfigHandler::PressingChanged pressingChanged = [weakScene, record](bool pressing) {
        const std::shared_ptr<ZoScene> live = weakScene.lock();
        if (!live || record->eventName.value_or("") != "pointerdown" || !record->enableLongPress.isActive)
            return;
        if (pressing)
            BuildLongPressHandler(*live, record, LongPressDevice::Key);
        else
            live->DeactivateLongPress(LongPressDevice::Key);
    };
    // The scene copies its callbacks every frame: the callback holds one shared pointer, so the
    // copy takes no allocation.
    struct Binding {
        // One handler per binding, kept between frames, so whatever it holds about the keys
        // carries over from one call to the next.
        KeyboardConfigHandler handler;
        RecordPtr record;
        bool isKeyUp;
        KeyboardConfigHandler::Trigger trigger;
        KeyboardConfigHandler::PressingChanged pressingChanged;
    };
    auto binding = std::make_shared<Binding>(
        Binding {KeyboardConfigHandler {}, record, isKeyUp, std::move(trigger), std::move(pressingChanged)});
    // Uses the same key as the element's listener, so both belong to one binding identity.
    scene.RegisterKeyboardEventCallback(BindingKey(scene, *record), [binding] {
        binding->handler.ProcessKeyboardConfig(binding->record->keyboardConfig, binding->isKeyUp, binding->trigger,
                                               binding->pressingChanged);
    });
}

void ZoBindJob::BuildLongPressHandler(ZoScene& scene, const RecordPtr& record, LongPressDevice device)
{
    // Element and cid make the id, such as "hero:b7"; the device is passed separately, so mouse
    // and keys can each have a handler under it.
    const std::string id = record->element.value_or("") + ":" + record->_cid.value_or("");
    // A handler that exists is kept: later presses activate it again with the interval and record
    // of the first press.
    if (!scene.HasLongPressHandler(id, device)) {
        auto handler = std::make_shared<LongPressHandler>();
        handler->Setup(id, record->enableLongPress.interval, Trigger(scene.weak_from_this(), record));
        scene.AddLongPressHandler(id, std::move(handler), device);
    }
    scene.ActivateLongPress(id, device);
}

} // namespace Render::Scenes::Jobs
