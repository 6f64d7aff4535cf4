/*
 * Sets a live scene up and fills it with element objects. SetAndStart leads through the virtual
 * BeforeInit to Init, which copies the model's records, clears run state, takes a canvas from the
 * pool, merges jobs across life-cycle lists and last starts the Lifecycle coroutine. AddGameObject
 * turns a record into an element, reusing a waiting object where one fits. A shared pointer must
 * already hold the scene when Init runs, since its callbacks take weak pointers to it.
 */
#include "Render/Scenes/ZoScene/ZoScene.h"

#include "Render/App/App.h"
#include "Render/Components/GameObjects/ZoGameObject.h"
#include "Render/LogLog.h"
#include "Render/Models/Db.h"
#include "Render/Scenes/Helpers/ZoSceneHelper.h"

#include "Platform/Core/Engine.h"
#include "Platform/Scene/Screen.h"

#include <exception>

namespace Render::Scenes {

namespace {

std::string ErrorText(const std::exception& error) { return error.what(); }

} // namespace

ZoScene::ZoScene(App* app, std::shared_ptr<Models::AbstractBaseScene> model, Structs::App::DispatchPayload config)
    : app(app), model(std::move(model)), config(std::move(config))
{
    longPressHandlerDic[LongPressDevice::Mouse];
    longPressHandlerDic[LongPressDevice::Key];
}

ZoScene::~ZoScene()
{
    // A scene dropped without recycling still gives its canvas back.
    if (_sceneViewObj)
        SceneCanvasPool::Recycle(_sceneViewObj);
}

void ZoScene::SetAndStart()
{
    // While the mouse button is still down the flag is left as it was, so a press carried over
    // into this scene does not switch long press on.
    if (!App::isMousePressed)
        App::enableLongPress = true;
    BeforeInit();
}

void ZoScene::BeforeInit()
{
    try {
        Init();
    } catch (const std::exception& error) {
        LogLog::Error(ErrorText(error));
    }
}

void ZoPlugin::BeforeInit()
{
    // Init reads the type for the node layer, the snapshot and the start of the life cycle, so it
    // must be set first.
    _type = "plugin";
    Init();
}

void ZoScene::Init()
{
    const int designWidth = config.width;
    const int designHeight = config.height;
    // Deep copies, because InitElement translates them in place while RenderAllForTranslate needs
    // the model's records untranslated.
    modelElements.clear();
    if (model->Elements())
        for (const Element& record : *model->Elements())
            modelElements.push_back(Element::DeepClone(record));
    Elements.Clear();
    HandoffElements.Clear();

    exitTransitionSceneUuid = config.exitTransitionSceneUuid;
    isLoadByRecord = config.isLoadByRecord;
    stopAllPlugin = config.stopAllPlugin;
    const std::vector<Element> sounds = config.sounds;
    skipDBJob = config.skipDbJob;
    config.Reset();

    isMounted = false;
    props = JsonMap {};
    propsT = JsonMap {};
    isCaptured = stopAllEvents = needRenderAll = isQuickAutoplay = false;
    externalSounds.clear();
    _dispatchArgs = DispatchArgs {};
    _nextScenePrepared = false;
    _nextSceneType.clear();
    _nextSceneJob = Job {};
    _nextSceneDelay = 0;
    for (const Element& sound : sounds)
        if (sound.type == "music")
            externalSounds.push_back(sound);

    _sceneViewObj = SceneCanvasPool::Get();
    _sceneViewObj->Reset();
    rootGameObject = _sceneViewObj->Root();
    subGameObject = _sceneViewObj->Sub();
    if (Platform::Scene::Node* root = rootGameObject.Get()) {
        root->SetName(uuid());
        root->SetLayer(_type == "scene" ? "GameView" : "Default");
        root->SetActive(true);
        if (Platform::Scene::Node* shared = SceneCanvasPool::SharedCanvas().Get())
            root->SetParent(shared, Platform::Scene::KeepWorld::Yes);
        // Parenting with the world transform kept may change the local scale, so the scale is set
        // afterwards.
        root->Transform().SetLocalScale({1, 1});
    }
    try {
        if (Platform::Scene::Node* sub = subGameObject.Get())
            for (const Platform::Scene::NodeHandle& child : sub->Children())
                if (Platform::Scene::Node* node = child.Get())
                    node->SetActive(false);
    } catch (const std::exception& error) {
        LogLog::Error(ErrorText(error));
    }
    // The scene owns the canvas and the canvas owns this handler, so a shared pointer in it would
    // make a cycle and the scene would never be freed.
    std::weak_ptr<ZoScene> weak = weak_from_this();
    _sceneViewObj->SetClickHandler([weak](const std::optional<std::string>& selected) {
        if (std::shared_ptr<ZoScene> scene = weak.lock())
            scene->OnClick(selected);
    });
    _sceneViewObj->SetCatcherColour({0, 0, 0, 10.0f / 255.0f});
    _sceneViewObj->SetScaler(designWidth, designHeight,
                             static_cast<float>(ScreenMatchValue(designWidth, designHeight, Platform::Scene::Screen::Width(),
                                                                 Platform::Scene::Screen::Height())));
    _sceneViewObj->SetVisible(true);

    exitTransitionJobs.clear();
    if (model->BeforeDestroy())
        for (const Job& job : *model->BeforeDestroy())
            if (job.type == "sceneTransition")
                exitTransitionJobs.push_back(job);
    // A scene with exit transition jobs draws over scenes that have order 1.
    _sceneViewObj->SetSortingOrder(exitTransitionJobs.empty() ? 1 : 10);
    MergeAlsoExecInCertainLifecycleJobs();
    _sceneViewObj->SetCatcherRaycast(uuid() != "advertisement");
    if (_type == "scene")
        Models::Db::SetCurrentSnapshot("");

    // The life cycle comes last because it works on what is set up above. A plugin that is gone
    // before its 10 ms are over fails the lock and never starts.
    if (_type == "plugin") {
        std::weak_ptr<ZoScene> self = weak_from_this();
        DelayExecute(10, [self] {
            if (std::shared_ptr<ZoScene> scene = self.lock())
                scene->Lifecycle().Detach();
        });
    } else {
        Lifecycle().Detach();
    }
}

// Copies jobs that name a life-cycle list into that list, in the model itself. A watch job with
// mode "prepend" and lifecycle "mounted" ends up ahead of the mounted jobs and also stays in
// watch. Entries with another mode are passed over.
void ZoScene::MergeAlsoExecInCertainLifecycleJobs()
{
    _alsoExecInCertainLifecycleJobs = {{"prepend", {}}, {"append", {}}};
    std::vector<std::pair<std::string, Structs::Game::List<Job>*>> lists = {
        {"watch", &model->Watch()}, {"before_mount", &model->BeforeMount()}, {"mounted", &model->Mounted()}};
    for (const auto& [name, list] : lists) {
        if (!*list)
            continue;
        for (const Job& job : **list) {
            if (!job.alsoExecInCertainLifecycle)
                continue;
            for (const Structs::Game::AlsoExecInCertainLifecycle& entry : *job.alsoExecInCertainLifecycle) {
                const std::string mode = entry.mode.value_or("");
                if (mode != "prepend" && mode != "append")
                    continue;
                _alsoExecInCertainLifecycleJobs[mode][entry.lifecycle.value_or("")].push_back(job);
            }
        }
    }
    // Insertion waits until the lists have been read: growing a list inside the loop above could
    // invalidate its iterators. An absent or empty list receives nothing.
    for (const auto& [name, list] : lists)
        if (*list && !(*list)->empty())
            MergeAlsoExecInCertainLifecycleJobsByLifecycle(*list, name);
}

void ZoScene::MergeAlsoExecInCertainLifecycleJobsByLifecycle(Structs::Game::List<Job>& jobs, const std::string& lifecycle)
{
    if (!jobs)
        return;
    for (const std::string mode : {"prepend", "append"}) {
        const auto byMode = _alsoExecInCertainLifecycleJobs.find(mode);
        if (byMode == _alsoExecInCertainLifecycleJobs.end())
            continue;
        const auto collected = byMode->second.find(lifecycle);
        if (collected == byMode->second.end() || collected->second.empty())
            continue;
        // The model keeps what is inserted, so a second pass over the same model must not add it
        // again. When every collected job is found by its _cid, the list is left alone.
        bool anyNew = false;
        for (const Job& job : collected->second) {
            bool present = false;
            for (const Job& existing : *jobs)
                present = present || existing._cid == job._cid;
            anyNew = anyNew || !present;
        }
        if (!anyNew)
            continue;
        if (mode == "prepend")
            jobs->insert(jobs->begin(), collected->second.begin(), collected->second.end());
        else
            jobs->insert(jobs->end(), collected->second.begin(), collected->second.end());
    }
}

void ZoScene::InitElement()
{
    // Without a language the working copies keep the model's own text.
    const std::optional<std::string> language = Models::Db::GetLanguage();
    if (!language || language->empty())
        return;
    for (Element& record : modelElements)
        Helpers::ZoSceneHelper::TranslateElement(record);
}

ZoScene::ElementPtr ZoScene::AddGameObject(const Element& record)
{
    if (!record.IsActive())
        return nullptr;
    // A waiting object is taken over only when both its key and its type match, and the first
    // match wins. Without one, a new object is made at the end.
    if (Structs::Game::IsNotBlank(record.handoffKey)) {
        for (const ElementPtr& waiting : HandoffElements.Snapshot()) {
            if (waiting->GetHandoffKey() != *record.handoffKey || waiting->GetZoType() != record.type.value_or(""))
                continue;
            // Leaving the waiting list first keeps a later record with the same key from taking
            // this object again. The loop walks a snapshot, so the removal does not disturb it.
            HandoffElements.RemoveElement(waiting);
            Element formatted = record;
            Helpers::ZoSceneHelper::FormatGameObjData(formatted, props ? &*props : nullptr,
                                                      static_cast<float>(config.width),
                                                      static_cast<float>(config.height));
            if (Platform::Scene::Node* node = waiting->GetGameObject().Get())
                if (Platform::Scene::Node* sub = subGameObject.Get())
                    node->SetParent(sub, Platform::Scene::KeepWorld::No);
            waiting->SetConfig(formatted);
            waiting->Handoff(this);
            waiting->ExecHandoffConfigActions();
            return AddGameObjectCallback(waiting);
        }
    }
    return AddGameObjectCallback(Helpers::ZoSceneHelper::CreateGameObject(*this, record, modelElements));
}

ZoScene::ElementPtr ZoScene::AddGameObjectCallback(ElementPtr element)
{
    if (!element)
        return element;
    // Music, sound and voice objects are returned without entering Elements, so loops over it,
    // such as the one in RerenderAll, do not reach them.
    const std::string& kind = element->GetZoType();
    if (kind == "music" || kind == "sound" || kind == "voice")
        return element;
    if (Platform::Scene::Node* node = element->GetGameObject().Get())
        if (Platform::Scene::Node* sub = subGameObject.Get())
            node->SetParent(sub, Platform::Scene::KeepWorld::No);
    if (!Elements.AddElement(element)) {
        // The scene owns what it made: a second object under a taken id is not kept.
        LogLog::Error("scene " + uuid() + ": element id \"" + element->GetId() +
                      "\" is used twice; the later element is dropped");
        element->Destroy();
        return nullptr;
    }
    return element;
}

std::optional<ZoScene::JsonMap> ZoScene::GetMergedProps(const std::optional<JsonMap>& props)
{
    if (!props)
        return std::nullopt;
    // Json values are values: a copy is deep for objects and arrays alike.
    return *props;
}

int ZoScene::ScreenMatchValue(int designWidth, int designHeight, int screenWidth, int screenHeight)
{
    // A zero height would divide by zero. Otherwise a 1920 by 1080 design on a 1080 by 1920 screen
    // compares 1 with 0 and gives 0; on a 2560 by 1080 screen it compares 1 with 2 and gives 1.
    if (designHeight == 0 || screenHeight == 0)
        return 1;
    return designWidth / designHeight > screenWidth / screenHeight ? 0 : 1;
}

void ZoScene::DelayExecute(double milliseconds, std::function<void()> action)
{
    // A static function takes the delay and the action as parameters, which a coroutine keeps in
    // its own frame. The captures of a lambda coroutine would be gone once this method returns.
    struct Runner {
        static Platform::Task<void> Run(double ms, std::function<void()> what)
        {
            co_await Platform::Delay(ms);
            what();
        }
    };
    Platform::Task<void> task = Runner::Run(milliseconds, std::move(action));
    task.Detach();
}

} // namespace Render::Scenes
