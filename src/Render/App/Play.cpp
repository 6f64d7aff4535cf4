// Play: the next scene is made, hooked up and started once the scene being left has run its
// destroy hooks; the hooks hand elements over, start exit transitions and recycle older scenes.
#include "Render/App/App.h"
#include "Render/Components/GameObjects/ZoGameObject.h"
#include "Render/LogLog.h"
#include "Render/Models/Db.h"
#include "Render/Request.h"

#include "Platform/Core/Console.h"

#include <algorithm>
#include <exception>

namespace Render {

// What one Play call hands to the later start and hooks of its scene. The hooks share ownership of
// it, and the scene being left is held weakly so that a context does not keep that scene alive.
struct App::PlayContext {
    SceneRecord nextScene;
    std::shared_ptr<Models::Scene> sceneModel;
    std::weak_ptr<Scenes::ZoScene> prevSceneCanvas;
    // Kept as text because the scene being left may be gone by the time ExitTransitions needs its
    // id.
    std::string prevSceneUuid;
    bool stopAllPlugin = false;
    std::string ableUnlockOfCgUUID;
};

// Makes the scene and its hooks right away but may start it later: at once when nothing is being
// left, after the destroy hooks of a started scene, or after a destroy already under way when the
// scene it replaces never started.
void App::Play(const SceneRecord& nextScene, DispatchPayload payload)
{
    auto context = std::make_shared<PlayContext>();
    context->nextScene = nextScene;
    context->stopAllPlugin = payload.stopAllPlugin || isCgPlaying;
    payload.width = config.width;
    payload.height = config.height;
    // currentScene is still the scene being left here, since only PlayScene moves it on. An exit
    // scene named by the caller is kept.
    if (Structs::Game::IsBlank(payload.exitTransitionSceneUuid) && Structs::Game::IsNotBlank(currentScene.uuid))
        payload.exitTransitionSceneUuid = *currentScene.uuid;

    ScenePtr previous = sceneCanvas;
    bool previousIsPending = false;
    if (previous && !previous->playStarted) {
        // Superseded before it started: dropped without running any of its lists. The destroy
        // hooks of the scene before it are still running; their end plays the newest scene.
        previous->RecycleOrClear();
        // Example: A runs its destroy hooks, B waits for them, and C is requested. B is dropped,
        // and C takes A as the scene it leaves and waits for A's task. If A is already gone, C
        // starts at once.
        previous = m_pendingPrevious.lock();
        previousIsPending = previous != nullptr;
    }
    context->prevSceneCanvas = previous;

    const std::string uuid = nextScene.uuid.value_or("");
    // One model is kept per scene uuid and reused when the scene is played again; the delegates
    // are installed anew each time.
    auto found = std::find_if(_sceneModels.begin(), _sceneModels.end(),
                              [&](const std::shared_ptr<Models::Scene>& each) { return each->Uuid() == nextScene.uuid; });
    if (found == _sceneModels.end()) {
        _sceneModels.push_back(std::make_shared<Models::Scene>(nextScene));
        // The append may have moved the list's storage, so the iterator from the search cannot be
        // used any more.
        found = std::prev(_sceneModels.end());
    }
    context->sceneModel = *found;
    Subscribe(*context->sceneModel);
    Models::Db::SetCurrentSceneUuid(uuid);

    if (Database::DataAccessObject* cgTable = Models::Db::GetDao("sys", "cg")) {
        // The walk runs over its own Json value, so what SetCgUnlock writes does not disturb it.
        // The first CG that contains the scene is unlocked and the search ends there.
        for (const Models::Json& row : Models::Json(cgTable->Get())) {
            if (!row.is_object() || !row.contains("uuid") || !row["uuid"].is_string())
                continue;
            SceneRecord top;
            top.uuid = row["uuid"].get<std::string>();
            if (model->CheckSceneInScene(top, nextScene)) {
                context->ableUnlockOfCgUUID = *top.uuid;
                Models::Db::SetCgUnlock(*top.uuid);
                break;
            }
        }
    }
    // Already names the new scene while currentScene and currentZoScene still stand for the old
    // one; those follow in PlayScene.
    currentSceneUuid = uuid;
    context->prevSceneUuid = previous ? previous->GetId() : std::string();

    auto scene = std::make_shared<Scenes::ZoScene>(this, context->sceneModel, payload);
    InstallHooks(scene, context);
    // Becomes the newest scene before it has started. A further Play recognises it by playStarted
    // being false and can replace it.
    sceneCanvas = scene;
    scene->isCgPlaying = isCgPlaying;

    // The context starts its own scene only, and only while that is still the newest one.
    std::weak_ptr<bool> alive = m_alive;
    std::weak_ptr<Scenes::ZoScene> weak = scene;
    // In the example of A, B and C, the end of A's task can call the starters of both B and C. B
    // fails the comparison with sceneCanvas, so only C starts.
    auto playOwn = [this, alive, weak, context] {
        std::shared_ptr<bool> living = alive.lock();
        ScenePtr own = weak.lock();
        if (living && *living && own && own == sceneCanvas && !own->playStarted && !own->IsDestroyed())
            PlayScene(own, context);
    };
    if (previousIsPending) {
        // The destroy is already running, so this start is only added to its end; calling Destroy
        // again would be a second teardown of the same scene.
        m_pendingDestroy.OnFinished(playOwn);
        return;
    }
    if (!previous) {
        playOwn();
        return;
    }
    // Set before Destroy is called, because a destroy that finishes at once runs PlayScene, which
    // clears it. Set afterwards, it would go on naming a scene that is no longer pending.
    m_pendingPrevious = previous;
    m_pendingDestroy = previous->Destroy(playOwn);
    m_pendingDestroy.Detach();
}

void App::PlayScene(const ScenePtr& scene, const std::shared_ptr<PlayContext>& context)
{
    m_pendingPrevious.reset();
    scene->playStarted = true;
    // Appending keeps the list in the order the scenes started, which RecycleOlder uses to tell
    // what is older.
    scenes.push_back(scene);
    currentScene = context->nextScene;
    currentZoScene = scene;
    // Lowered before the scene starts, so that a scene change requested during SetAndStart is not
    // dropped as a double dispatch.
    dispatching = false;
    CheckIfPopupSignAd();
    scene->SetAndStart();
    // While this scene is shown, the pictures of the scene that follows it in the tree are decoded,
    // so going on to it does not wait for them.
    SceneRecord next = model ? model->NextScene(currentScene, true) : SceneRecord {};
    // At most eight folders in a row are entered. Stopping short costs only the decoding ahead,
    // not the scene change itself. Without a model, next has no uuid and the loop does not run.
    for (int depth = 0; depth < 8 && Structs::Game::IsNotBlank(next.uuid) && next.type == "folder"; ++depth)
        next = model->NextScene(next, true);
    std::vector<std::string> pictures;
    if (next.elements)
        for (const Structs::Game::Element& element : *next.elements)
            if (Structs::Game::IsNotBlank(element.url))
                pictures.push_back(*element.url);
    Request::DecodeSpritesAhead(pictures);
}

void App::InstallHooks(const ScenePtr& scene, const std::shared_ptr<PlayContext>& context)
{
    // The hooks are stored in the scene itself, so they hold it weakly; a strong pointer would
    // keep it alive through its own members.
    std::weak_ptr<Scenes::ZoScene> weak = scene;
    scene->FireWatchHandler =
        Guard(std::function<void(const std::string&)>([this](const std::string& path) { WatchHandler(path); }));
    scene->PreBeforeCreate = Guard(std::function<void()>([this, weak, context] {
        if (ScenePtr self = weak.lock()) {
            // A failed handoff is logged and goes no further, so the new scene carries on with
            // whatever was handed over up to then.
            try {
                Handoff(self, context);
            } catch (const std::exception& error) {
                Platform::Console::Error(error.what());
            }
        }
    }));
    // Plugins are stopped only when both the scene change and the scene's own stopAllEvents ask
    // for it. No Guard is needed, as nothing of the App is touched.
    scene->PostBeforeCreate = [weak, context](bool stopAllEvents) {
        if (ScenePtr self = weak.lock())
            self->stopAllPlugin = context->stopAllPlugin && stopAllEvents;
    };
    scene->PreBeforeMount = Guard(std::function<void(const std::string&)>([this, weak, context](const std::string& exitUuid) {
        if (ScenePtr self = weak.lock())
            ExitTransitions(self, context, exitUuid);
    }));
    scene->PostMounted = Guard(std::function<void(const std::string&)>([this, weak](const std::string& exitUuid) {
        if (ScenePtr self = weak.lock())
            RecycleOlder(self, exitUuid);
    }));
    // The callback gets an empty completion function at once, so nothing waits for a snapshot.
    scene->OnSnapshot = [](std::function<void(std::function<void()>)> callback) {
        if (callback)
            callback([] {});
    };
}

void App::Handoff(const ScenePtr& scene, const std::shared_ptr<PlayContext>& context)
{
    const ScenePtr previous = context->prevSceneCanvas.lock();
    if (!previous)
        return;
    const std::vector<Structs::Game::Element>& records = scene->ModelElements();
    static const std::vector<std::string> handoffKinds = {"animation", "spine", "video"};
    // An object matches a record of the same type and handoff key, if that type is one of the
    // three kinds. A "video" with key "k1" goes to a "video" record with key "k1", but an "image"
    // pair with equal keys does not match.
    const auto matches = [&](const ElementPtr& object, bool testActivity) {
        return std::any_of(records.begin(), records.end(), [&](const Structs::Game::Element& record) {
            return record.type.value_or("") == object->GetZoType() && record.handoffKey &&
                   *record.handoffKey == object->GetHandoffKey() && (!testActivity || record.IsActive()) &&
                   std::find(handoffKinds.begin(), handoffKinds.end(), record.type.value_or("")) != handoffKinds.end();
        });
    };
    for (const ElementPtr& object : previous->Elements.Snapshot()) {
        // A scene without element records takes everything that has a handoff key, whatever its
        // type. Otherwise the matching record must also be active.
        const bool take = records.empty() ? !object->GetHandoffKey().empty() : matches(object, true);
        if (take)
            scene->HandoffElements.AddElement(object);
    }
    // Objects the scene being left had received and not adopted: passed on when they match, else
    // they stay with that scene and end when it is recycled.
    for (const ElementPtr& object : previous->HandoffElements.Snapshot()) {
        const bool take = records.empty() || matches(object, false);
        // Removed from the old list only once the new one has accepted it, so a refused object
        // still has an owner.
        if (take && scene->HandoffElements.AddElement(object))
            previous->HandoffElements.RemoveElement(object);
    }
    // Their nodes leave the old canvas too, which is cleared when it goes back to its pool.
    Platform::Scene::Node* target = scene->Canvas() ? scene->Canvas()->Sub().Get() : nullptr;
    for (const ElementPtr& object : scene->HandoffElements.Snapshot()) {
        // Taken out of the old scene's elements so that its recycling does not end them. Keeping
        // the world transform stops them from jumping on screen when their parent changes.
        previous->Elements.RemoveElement(object);
        if (Platform::Scene::Node* node = object->GetGameObject().Get(); node && target)
            node->SetParent(target, Platform::Scene::KeepWorld::Yes);
    }
}

void App::ExitTransitions(const ScenePtr& scene, const std::shared_ptr<PlayContext>& context, const std::string& exitUuid)
{
    if (Mounted) {
        // Runs once per assignment. It is cleared before the call, so a new handler set from
        // inside the callback is not lost.
        std::function<void()> mounted = std::move(Mounted);
        Mounted = nullptr;
        mounted();
    }
    // The new scene itself is never taken, also when it advanced to its own uuid.
    const auto exitScene = [&](const std::string& id) {
        const auto found = std::find_if(scenes.begin(), scenes.end(),
                                        [&](const ScenePtr& each) { return each != scene && each->GetId() == id; });
        if (found == scenes.end())
            return;
        // The copy keeps the scene alive past the erase. Once out of the list it gets no more
        // per-frame updates from the App and cannot be picked for a second exit.
        const ScenePtr leaving = *found;
        scenes.erase(found);
        leaving->ExitTransition(nullptr).Detach();
        // Reached only if a leaving scene was found, so an unknown id stops no plugins.
        if (context->stopAllPlugin)
            StopAll("plugin");
    };
    // When both ids are the same, the scene is left to the second call, so it exits once. With
    // exit scene "A" and previous scene "B", both leave, "A" first.
    if (!exitUuid.empty() && exitUuid != context->prevSceneUuid)
        exitScene(exitUuid);
    if (!context->prevSceneUuid.empty())
        exitScene(context->prevSceneUuid);
}

void App::RecycleOlder(const ScenePtr& scene, const std::string& exitUuid)
{
    const auto found = std::find(scenes.begin(), scenes.end(), scene);
    if (found == scenes.end())
        return;
    // A copy, as the loop erases from scenes. It also keeps each candidate alive while it is
    // recycled and removed.
    std::vector<ScenePtr> older(scenes.begin(), found);
    for (auto each = older.rbegin(); each != older.rend(); ++each) {
        const ScenePtr& candidate = *each;
        // With scenes A, S, B and C, where S is not of type "scene", C mounting with exit scene B
        // recycles only A. S stays for its type, and B because its exit transition may still be
        // running.
        if (candidate->SceneType() != "scene" || candidate->GetId() == scene->GetId() || candidate->GetId() == exitUuid)
            continue;
        candidate->RecycleOrClear();
        scenes.erase(std::find(scenes.begin(), scenes.end(), candidate));
    }
}

} // namespace Render
