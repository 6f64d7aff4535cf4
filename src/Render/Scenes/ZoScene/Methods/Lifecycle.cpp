// The life cycle of a scene, its per-frame update and its teardown.
#include "Render/App/App.h"
#include "Render/Components/GameObjects/ZoGameObject.h"
#include "Render/Components/ZoElementConfig.h"
#include "Render/LogLog.h"
#include "Render/Models/Db.h"
#include "Render/Models/TypeString.h"
#include "Render/Scenes/Helpers/ZoSceneHelper.h"
#include "Render/Scenes/ZoScene/ZoScene.h"
#include "Render/Utils/Number.h"

#include "Platform/Core/Guard.h"
#include "Platform/Regex/Regex.h"

#include <exception>

namespace Render::Scenes {

namespace {

using Job = Structs::Game::Job;

// Splits a job list by type, keeping its order: `keep` true returns the jobs of that type, false
// returns the others, among them jobs with no type. A null list gives an empty result.
std::vector<Job> Without(const Structs::Game::List<Job>& jobs, const std::string& type, bool keep)
{
    std::vector<Job> result;
    if (jobs)
        for (const Job& job : *jobs)
            if ((job.type == type) == keep)
                result.push_back(job);
    return result;
}

std::string SettingText(std::string_view key)
{
    const std::optional<Models::Json> value = Models::Db::Get(key);
    // Settings are read as plain text, so a missing key, an object or an array counts as blank and
    // the callers fall back to their defaults.
    if (!value || value->is_object() || value->is_array())
        return "";
    return Utils::ScalarText(*value);
}

template <class Hook, class... Args>
void Call(const Hook& hook, Args&&... args)
{
    if (hook) {
        // The hook runs from a copy, so it may replace or clear the member it was called through
        // while it is still running.
        Hook copy = hook;
        copy(std::forward<Args>(args)...);
    }
}

// Runs the completion of a teardown step; what it throws is logged, so the story goes on.
void RunCompletion(const std::function<void()>& callback, const std::string& what)
{
    if (!callback)
        return;
    try {
        callback();
    } catch (...) {
        LogLog::Error(what + " failed: " + Platform::DescribeException(std::current_exception()));
    }
}

// Waits for a step; its failure is logged instead of ending the caller.
Platform::Task<void> AwaitLogged(Platform::Task<void> step, std::string what)
{
    std::exception_ptr failure;
    try {
        co_await step;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        LogLog::Error(what + " failed: " + Platform::DescribeException(failure));
}

} // namespace

// Runs the phases up to the mount in order. The jobs of any phase may advance or end the scene, so
// the flags are tested again after the awaits before the next phase starts. `self` keeps the scene
// alive while the coroutine is suspended, as in the other phases below. An exception ends the
// sequence and is logged.
Platform::Task<void> ZoScene::Lifecycle()
{
    std::shared_ptr<ZoScene> self = shared_from_this();
    try {
        co_await BeforeCreate();
        if (stopAllEvents || isDestroyed)
            co_return;
        co_await Created();
        InitElement();
        if (stopAllEvents || isDestroyed)
            co_return;
        SetProps();
        SetWatch();
        co_await BeforeMount();
        if (stopAllEvents || isDestroyed)
            co_return;
        co_await CreatedBind();
    } catch (const std::exception& error) {
        LogLog::Error(error.what());
    }
}

Platform::Task<void> ZoScene::BeforeCreate()
{
    std::shared_ptr<ZoScene> self = shared_from_this();
    Call(PreBeforeCreate);
    _lifecycle = "beforeCreate";
    co_await RunJobsAsync(model->BeforeCreate());
    // The hook is given `stopAllEvents` so that it can tell whether the jobs just run have already
    // ended the scene.
    Call(PostBeforeCreate, stopAllEvents);
}

Platform::Task<void> ZoScene::Created()
{
    std::shared_ptr<ZoScene> self = shared_from_this();
    _lifecycle = "created";
    co_await RunJobsAsync(model->Created());
}

Platform::Task<void> ZoScene::CreatedBind()
{
    std::shared_ptr<ZoScene> self = shared_from_this();
    _lifecycle = "createdBind";
    co_await RunJobsAsync(model->CreatedBind());
}

// Builds the visible scene: plain jobs first, then the elements, the enter transition and finally
// the element effects. `isMountingDone` is set at the very end, and a scene stopped before its
// elements are built returns without it, so it is not mounted afterwards.
Platform::Task<void> ZoScene::BeforeMount()
{
    std::shared_ptr<ZoScene> self = shared_from_this();
    _lifecycle = "beforeMount";
    Call(PreBeforeMount, exitTransitionSceneUuid);
    // Scene transitions are held back here because they need the elements on screen;
    // `EnterTransition` runs them further down.
    if (model->BeforeMount() && !model->BeforeMount()->empty())
        co_await RunJobsAsync(Without(model->BeforeMount(), "sceneTransition", false));
    // Detached, so the mount does not wait for the scene's own effects to finish.
    if (model->Effects() && !model->Effects()->empty())
        RunEffects(*model->Effects()).Detach();
    if (stopAllEvents || isDestroyed)
        co_return;

    for (const Element& sound : externalSounds)
        AddGameObject(sound);

    // A scene that fades in at once has to start invisible, or its elements would show before the
    // transition begins. A `fadeIn` with a delay above 0, such as "500", leaves the root alpha as
    // it is; a missing, unreadable or zero delay sets it to 0. Quick autoplay skips this.
    if (!isQuickAutoplay) {
        for (const Job& transition : Without(model->BeforeMount(), "sceneTransition", true)) {
            if (!transition.effects)
                continue;
            for (const Structs::Game::Effect& effect : *transition.effects) {
                if (effect.forString != "fadeIn")
                    continue;
                const Structs::Game::Text& delay = effect.tweenConfig.delay;
                const std::optional<float> ms = delay ? Components::ZoElementConfig::ParseDecimal(*delay) : std::nullopt;
                if (!ms || *ms <= 0)
                    _sceneViewObj->SetRootAlpha(0);
            }
        }
    }

    // Recognises text that is a call such as "/name(args)". That form goes to `Stringlize`
    // unchanged, while other text gets a "$" in front, so "Hello" is passed as "$Hello".
    static const Platform::Regex functionCall("^/([a-zA-Z]+)\\((.*)\\)");
    std::string title, content, backgroundUrl, imageUrl;
    for (const Element& record : std::vector<Element>(modelElements)) {
        ElementPtr object = AddGameObject(record);
        // Collects the text for the backlog row from active records; with several titles or
        // contents the last one wins.
        if (record.IsActive() && (record.forString == "title" || record.forString == "content")) {
            const std::string text = record.text.value_or("");
            const std::string source = functionCall.IsMatch(text) ? text : "$" + text;
            const JsonMap translated = propsT.value_or(JsonMap {});
            (record.forString == "title" ? title : content) = Models::TypeString::Stringlize(source, &translated, true);
        }
        // The last background replaces earlier ones, even by an empty url, whereas the first image
        // with a url is kept. With images "a" and "b" the result is "a".
        if (record.type == "bg")
            backgroundUrl = record.url.value_or("");
        if (record.type == "img" && imageUrl.empty())
            imageUrl = record.url.value_or("");
        if (object && record.effects && !record.effects->empty())
            PrepareElementEffects(object, *record.effects);
    }

    // By now each element record has been through `AddGameObject`, so objects from the previous
    // scene that still wait here were not taken over and are destroyed.
    for (const ElementPtr& waiting : HandoffElements.Snapshot())
        waiting->Destroy();
    HandoffElements.Clear();

    // The background is the preferred snapshot and the first image stands in when there is none.
    // Other scene types leave the current snapshot untouched.
    if (_type == "scene")
        Models::Db::SetCurrentSnapshot(!backgroundUrl.empty() ? backgroundUrl : imageUrl);
    // A scene loaded from a record writes no backlog row, and neither does one without title and
    // content.
    if (!isLoadByRecord && !(title.empty() && content.empty()))
        WriteBacklogRow(title, content);

    // Awaited, so the element effects start once the transition jobs are through and do not play
    // behind them.
    co_await EnterTransition();
    RunElementEffects();
    ExecuteWaitForExecBeforeMountJobs();

    if (Structs::Game::IsBlank(autoplayByType))
        autoplayByType = SettingText("sys.env.autoplayByType.1");
    // A negative delay means that none was given, so the setting is read: "250" gives 250, and
    // text that is no integer gives 0.
    if (autoplayAdditionalDelay < 0) {
        int parsed = 0;
        autoplayAdditionalDelay = Structs::Game::TryParseInteger(SettingText("sys.env.autoplayAdditionalDelay.1"), parsed)
                                      ? parsed
                                      : 0;
    }
    // Opens the gate for `Update` and `Mounted`, which hold back their work until the elements
    // exist.
    isMountingDone = true;
}

void ZoScene::WriteBacklogRow(const std::string& title, const std::string& content)
{
    // Without a table to write to, the row is skipped and the mount goes on.
    Database::DataAccessObject* backlog = Models::Db::GetDao("sys", "game_log");
    if (!backlog)
        return;
    backlog->InsertOne(Models::Json {
        {"uuid", GetId()}, {"name", model->Name().value_or("")}, {"title", title}, {"content", content}});
}

Platform::Task<void> ZoScene::EnterTransition()
{
    std::shared_ptr<ZoScene> self = shared_from_this();
    std::vector<Job> transitions = Without(model->BeforeMount(), "sceneTransition", true);
    if (!transitions.empty())
        co_await RunJobsAsync(std::move(transitions));
}

void ZoScene::ExecuteWaitForExecBeforeMountJobs()
{
    // Wraps the scene's own effect preparation so that the helper can call it for an element
    // without knowing the scene.
    const Helpers::ZoSceneHelper::PrepareElementEffectsFunc prepare =
        [this](const ElementPtr& object, const std::vector<Structs::Game::Effect>& effects) {
            return PrepareElementEffects(object, effects);
        };
    for (const ElementPtr& element : Elements.Snapshot()) {
        const Element record = element->GetConfig();
        if (!record.waitForExecBeforeMountJobs)
            continue;
        // Jobs that an element had to keep until the mount was done. They are applied in list
        // order, with the scene's props when it has any and null otherwise.
        for (const Job& job : *record.waitForExecBeforeMountJobs)
            Helpers::ZoSceneHelper::RunElementJobAction(element, job, prepare, props ? &*props : nullptr,
                                                        static_cast<float>(config.width),
                                                        static_cast<float>(config.height));
    }
}

// `Update` calls this each frame until `isMounted` is set. The mounted jobs may stay suspended
// over many frames, and `m_mountedRunning` keeps the frames in between from starting them a second
// time.
Platform::Task<void> ZoScene::Mounted()
{
    std::shared_ptr<ZoScene> self = shared_from_this();
    if (stopAllEvents || !isMountingDone || isMounted || m_mountedRunning || isDestroyed)
        co_return;
    // Mounting waits for typewriter text to finish; other running effects do not hold it up.
    if (!IsAllAnimationCompleted())
        co_return;
    m_mountedRunning = true;
    _lifecycle = "mounted";
    co_await RunJobsAsync(model->Mounted());
    m_mountedRunning = false;
    isMounted = true;
    // Cleared after the mounted jobs, so the flag covers the whole mount including them.
    skipDBJob = false;
    Call(PostMounted, exitTransitionSceneUuid);
}

Platform::Task<void> ZoScene::BeforeUpdate()
{
    std::shared_ptr<ZoScene> self = shared_from_this();
    co_await RunJobsAsync(model->BeforeUpdate());
}

Platform::Task<void> ZoScene::Updated()
{
    std::shared_ptr<ZoScene> self = shared_from_this();
    co_await RunJobsAsync(model->Updated());
}

void ZoScene::ElementsUpdate()
{
    for (const ElementPtr& element : Elements.Snapshot()) {
        // Other kinds get no per-frame update. One failing element is logged and the rest are
        // still updated.
        const std::string& kind = element->GetZoType();
        if (kind != "animation" && kind != "component" && kind != "video")
            continue;
        try {
            element->Update();
        } catch (const std::exception& error) {
            LogLog::Error("element " + element->GetFormattedId() + " update failed: " + error.what());
        }
    }
}

// One frame of the scene: element updates and autoplay as soon as mounting is done, then either
// the attempt to mount or the update jobs. The update jobs and queued element events start with
// the first frame after the scene is mounted.
Platform::Task<void> ZoScene::Update()
{
    std::shared_ptr<ZoScene> self = shared_from_this();
    if (isDestroyed)
        co_return;
    if (isMountingDone) {
        ElementsUpdate();
        if (isQuickAutoplay) {
            // Quick autoplay stops the animations each frame and waits for a prepared advance,
            // then acts as a click on no element, which skips the binding test in `OnClick`.
            // Clearing the flag makes it a one-time skip.
            StopAllAnimations(Platform::Complete::No);
            if (_nextScenePrepared && !stopAllEvents) {
                OnClick(std::nullopt);
                isQuickAutoplay = false;
            }
        } else if (Utils::Number::FromString(SettingText("sys.env.autoplay.1")) == 1) {
            const bool typed = IsAllTypewritingAnimationCompleted();
            // Autoplay waits for what its type names: "typewriting" for the text, "voice" for the
            // voices, "custom" for neither, and any other value for both. It is asked again each
            // frame, and `StartAutoplay` ignores repeated calls.
            if (autoplayByType == "typewriting") {
                if (typed)
                    StartAutoplay();
            } else if (autoplayByType == "voice") {
                if (IsAllVoicePlayComplete())
                    StartAutoplay();
            } else if (autoplayByType == "custom") {
                StartAutoplay();
            } else if (typed && IsAllVoicePlayComplete()) {
                StartAutoplay();
            }
        }
    }
    if (!isMounted) {
        co_await Mounted();
        co_return;
    }
    co_await BeforeUpdate();
    co_await Updated();
    if (!_queueElementEventHandler.empty()) {
        // One queued event is handled per frame. It leaves the queue before it runs, so the
        // handler may queue another or clear the queue.
        std::function<void()> handler = std::move(_queueElementEventHandler.front());
        _queueElementEventHandler.pop_front();
        if (handler)
            handler();
    }
}

Platform::Task<void> ZoScene::BeforeDestroy()
{
    std::shared_ptr<ZoScene> self = shared_from_this();
    _lifecycle = "beforeDestroy";
    // Scene transitions are left out here; `ExitTransition` works from its own list.
    if (model->BeforeDestroy() && !model->BeforeDestroy()->empty())
        co_await RunJobsAsync(Without(model->BeforeDestroy(), "sceneTransition", false));
}

Platform::Task<void> ZoScene::Destroyed()
{
    std::shared_ptr<ZoScene> self = shared_from_this();
    _lifecycle = "destroyed";
    co_await RunJobsAsync(model->Destroyed());
}

// Runs the closing jobs and cuts off input. It does not release the elements or the canvas, which
// is the task of `RecycleOrClear`, so the scene can still be shown while its exit transition
// plays.
Platform::Task<void> ZoScene::Destroy(std::function<void()> callback)
{
    std::shared_ptr<ZoScene> self = shared_from_this();
    // Each step is guarded, so the callback (which lets the story go on) always runs.
    co_await AwaitLogged(BeforeDestroy(), "scene " + GetId() + " before-destroy");
    _lifecycle = "destroy";
    // Input is dropped before the destroyed jobs run, so a late key press or queued click cannot
    // act on a scene that is ending.
    _queueElementEventHandler.clear();
    UnregisterKeyboardEventCallbacks();
    ClearLongPressHandlers();
    co_await AwaitLogged(Destroyed(), "scene " + GetId() + " destroyed step");
    RunCompletion(callback, "scene " + GetId() + " destroy completion");
}

Platform::Task<void> ZoScene::ExitTransition(std::function<void()> callback)
{
    std::shared_ptr<ZoScene> self = shared_from_this();
    std::string failure;
    try {
        if (_sceneViewObj)
            _sceneViewObj->SetCatcherColour({0, 0, 0, 1});
        // Without exit jobs the scene is released at once. With them it is not released here,
        // because it has to stay visible while they run.
        if (exitTransitionJobs.empty()) {
            RecycleOrClear();
        } else {
            if (_type == "scene" && _sceneViewObj)
                _sceneViewObj->SetSortingOrder(11);
            co_await RunJobsAsync(exitTransitionJobs);
        }
    } catch (const std::exception& error) {
        // The failure is kept and logged after the block, and the callback still runs, so a broken
        // transition does not hold up the story.
        failure = error.what();
    }
    if (!failure.empty())
        LogLog::Error("scene " + GetId() + " exit transition failed: " + failure);
    RunCompletion(callback, "scene " + GetId() + " exit completion");
}

void ZoScene::RecycleOrClear()
{
    if (isDestroyed)
        return;
    // Set before anything is torn down: a second call, even one made from inside the teardown,
    // returns at the test above. Effects and timers are stopped before the elements they may work
    // on are destroyed, and the canvas goes back last.
    isDestroyed = true;
    StopAllAnimations(Platform::Complete::Yes);
    StopSceneEffects();
    ClearTimers();
    // Objects handed over to the next scene left `Elements` already; what is still waiting in
    // `HandoffElements` was neither adopted nor passed on, and ends with this scene.
    for (Components::ElementCollection* collection : {&Elements, &HandoffElements}) {
        for (const ElementPtr& element : collection->Snapshot()) {
            try {
                element->Destroy();
            } catch (const std::exception& error) {
                LogLog::Error("element " + element->GetFormattedId() + " destroy failed: " + error.what());
            }
        }
        collection->Clear();
    }
    animations.clear();
    if (_sceneViewObj)
        SceneCanvasPool::Recycle(_sceneViewObj);
    // Once the canvas is handed to the pool this scene must not touch it, so the pointer is
    // dropped.
    _sceneViewObj.reset();
}

void ZoScene::ClearTimers()
{
    // The list is taken out of the member first: a timer that adds another while it is being
    // killed then does not change the list being walked. The `clear` is needed because a
    // moved-from vector has no specified content.
    std::vector<std::shared_ptr<Platform::Sequence>> timers = std::move(_timers);
    _timers.clear();
    for (const std::shared_ptr<Platform::Sequence>& timer : timers)
        timer->Kill(Platform::Complete::Yes);
}

void ZoScene::ClearLongPressHandlers()
{
    // Empties the map of each device and leaves the device entries in place.
    for (auto& [device, handlers] : longPressHandlerDic)
        handlers.clear();
}

} // namespace Render::Scenes
