#pragma once
// A live scene: its model, its canvas from the pool, its element objects, resolved props, watch
// table, job timers, input registries and life-cycle state. The director makes one per scene
// entered (a plugin is a `ZoPlugin`) and owns it; every coroutine member keeps the scene alive
// through `shared_from_this()` while it runs.
//
// Sources: ZoScene.cpp (construction, set-up, job merge, element tree), Methods/Lifecycle.cpp (life
// cycle, per-frame update, teardown), Methods/RunSceneJobs.cpp (job lists, scene jobs, advance,
// click, autoplay, watch), InputRegistry.cpp (keyboard callbacks and long-press handlers), Props.cpp
// (props and re-render), Effects.cpp (scene and element effects, screenshots).
#include "Render/Components/ElementCollection.h"
#include "Render/Models/AbstractBaseScene.h"
#include "Render/Scenes/ZoScene/IAnimationRunner.h"
#include "Render/Scenes/ZoScene/LongPressHandler.h"
#include "Render/Scenes/ZoScene/SceneCanvas.h"
#include "Render/Structs/App/DispatchArgs.h"

#include "Platform/Core/Result.h"
#include "Platform/Core/Task.h"
#include "Platform/Image/Bitmap.h"
#include "Platform/Tween/Tween.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Render {
class App;
}

namespace Render::Scenes {

class ZoScene : public std::enable_shared_from_this<ZoScene> {
public:
    using Job = Structs::Game::Job;
    using Element = Structs::Game::Element;
    using JsonMap = Structs::Game::JsonMap;
    using ElementPtr = Components::IElementCollection::ElementPtr;
    using DispatchArgs = Structs::App::DispatchArgs;

    enum class LongPressDevice { Mouse = 0, Key = 1 };

    ZoScene(App* app, std::shared_ptr<Models::AbstractBaseScene> model, Structs::App::DispatchPayload config);
    virtual ~ZoScene();
    ZoScene(const ZoScene&) = delete;
    ZoScene& operator=(const ZoScene&) = delete;

    // ---- set-up (ZoScene.cpp)
    void SetAndStart();
    virtual void BeforeInit();
    void Init();
    void MergeAlsoExecInCertainLifecycleJobs();
    void MergeAlsoExecInCertainLifecycleJobsByLifecycle(Structs::Game::List<Job>& jobs, const std::string& lifecycle);
    void InitElement();
    ElementPtr AddGameObject(const Element& record);
    ElementPtr AddGameObjectCallback(ElementPtr element);
    void OnPostRender() {}
    [[nodiscard]] static std::optional<JsonMap> GetMergedProps(const std::optional<JsonMap>& props);
    void DelayExecute(double milliseconds, std::function<void()> action);
    // 0 (match the width) when the design is wider than the screen, else 1 (the height); both
    // aspect ratios in whole numbers, as 1920 / 1080 gives 1. A zero height matches the height.
    [[nodiscard]] static int ScreenMatchValue(int designWidth, int designHeight, int screenWidth, int screenHeight);

    // ---- props and re-render (Props.cpp)
    // Resolves the props into `props` (filled in place) and `propsT` (replaced; none without
    // definitions).
    void SetProps(const Structs::Game::Map<Structs::Game::Prop>& propsConfig, const JsonMap* parameters,
                  const Structs::Game::List<Structs::Game::I18nConfig>& tConfig);
    // The same with the model's prop definitions, its parameters and the entries of the job that
    // opened it.
    void SetProps();
    // Re-renders every element object when a re-render is due (`needRenderAll`): with translation,
    // every element that has a record in the scene model is patched with its record's translated
    // url and text; without, every element derives its settings again and renders.
    void RerenderAll(bool needTranslate);
    void RenderAllForTranslate();
    // The translation patch of an element object made from `record` (an untranslated record): its
    // entries, its url templated with the translated props and its text, translated; then the
    // payload text and url of every element job of that element, in order. With
    // `onlyWhatTheRecordHas` a job only overrides what the record itself has.
    [[nodiscard]] static Element TranslationPatch(const Element& record, const std::optional<JsonMap>& propsT,
                                                  const std::vector<Job>& elementJobs, bool onlyWhatTheRecordHas);

    // ---- accessors
    [[nodiscard]] std::string uuid() const { return model->Uuid().value_or(""); }
    [[nodiscard]] std::string GetId() const { return uuid(); }
    [[nodiscard]] size_t animationCount() const { return animations.size(); }
    [[nodiscard]] const std::string& SceneType() const { return _type; }
    [[nodiscard]] const std::string& GetZoType() const { return _type; }
    [[nodiscard]] const std::string& CurrentLifecycle() const { return _lifecycle; }
    [[nodiscard]] Platform::Scene::NodeHandle GetRootGameObject() const { return rootGameObject; }
    [[nodiscard]] const std::optional<JsonMap>& GetProps() const { return props; }
    [[nodiscard]] const std::optional<JsonMap>& GetPropsT() const { return propsT; }
    // Sets one prop in the resolved and in the translated props, making either when it is missing.
    void SetProp(const std::string& name, const Structs::Game::Json& value)
    {
        (props ? *props : props.emplace())[name] = value;
        (propsT ? *propsT : propsT.emplace())[name] = value;
    }
    using LongPressHandlerPtr = std::shared_ptr<LongPressHandler>;
    [[nodiscard]] std::map<std::string, LongPressHandlerPtr>& LongPressHandlers(LongPressDevice device)
    {
        return longPressHandlerDic[device];
    }
    [[nodiscard]] const std::shared_ptr<ISceneCanvas>& Canvas() const { return _sceneViewObj; }
    [[nodiscard]] bool IsMounted() const { return isMounted; }
    [[nodiscard]] bool IsMountingDone() const { return isMountingDone; }
    [[nodiscard]] bool IsDestroyed() const { return isDestroyed; }
    [[nodiscard]] bool StopAllEvents() const { return stopAllEvents; }
    void SetStopAllEvents(bool stop) { stopAllEvents = stop; }
    [[nodiscard]] bool NextScenePrepared() const { return _nextScenePrepared; }
    [[nodiscard]] const DispatchArgs& PreparedDispatch() const { return _dispatchArgs; }
    [[nodiscard]] float NextSceneDelay() const { return _nextSceneDelay; }
    [[nodiscard]] const std::map<std::string, std::vector<Job>>& Watch() const { return watch; }
    [[nodiscard]] size_t TimerCount() const { return _timers.size(); }
    [[nodiscard]] const std::vector<Element>& ModelElements() const { return modelElements; }
    // The working element records (element jobs before mount change them).
    [[nodiscard]] std::vector<Element>& WorkingElements() { return modelElements; }
    // The design size (the canvas the elements are laid out on).
    [[nodiscard]] int DesignWidth() const { return config.width; }
    [[nodiscard]] int DesignHeight() const { return config.height; }
    [[nodiscard]] Models::AbstractBaseScene& Model() const { return *model; }
    [[nodiscard]] App* GetApp() const { return app; }

    // ---- life cycle (Methods/Lifecycle.cpp)
    Platform::Task<void> Lifecycle();
    Platform::Task<void> BeforeCreate();
    Platform::Task<void> Created();
    Platform::Task<void> BeforeMount();
    Platform::Task<void> CreatedBind();
    Platform::Task<void> Mounted();
    Platform::Task<void> BeforeUpdate();
    Platform::Task<void> Updated();
    Platform::Task<void> BeforeDestroy();
    Platform::Task<void> Destroyed();
    Platform::Task<void> EnterTransition();
    Platform::Task<void> Update();
    void ElementsUpdate();
    // Updates the objects that do their frame work in the update: sprite sheets, videos,
    // components and groups; one that throws is logged and the others still run.
    static void UpdateElements(const Components::IElementCollection& elements);
    void ExecuteWaitForExecBeforeMountJobs();
    // Runs the destroy hooks, then the callback (also when a hook failed; the failure is logged).
    Platform::Task<void> Destroy(std::function<void()> callback);
    Platform::Task<void> ExitTransition(std::function<void()> callback);
    void RecycleOrClear();
    void ClearTimers();
    void AddTimer(std::shared_ptr<Platform::Sequence> sequence) { _timers.push_back(std::move(sequence)); }

    // ---- scene effects, element effects and screenshots (Effects.cpp)
    // Starts the scene's "animate" effects together (fades of the root, a flash, zooms and shakes of
    // the content) and ends when all of them have ended, been killed, or the scene was recycled.
    Platform::Task<void> RunEffects(std::vector<Structs::Game::Effect> effects);
    // A prepared runner for the element's effects and effect packs (kept in `animations`), or null
    // when nothing is left to run.
    // The effects that an element's runner plays: "animate" effects and the effects of the "effects"
    // packs named (the last pack of a key), in order; dry runs and other types are left out.
    [[nodiscard]] static std::vector<Structs::Game::Effect> CollectElementEffects(const std::vector<Structs::Game::Effect>& effects);
    std::shared_ptr<IAnimationRunner> PrepareElementEffects(const ElementPtr& element,
                                                            const std::vector<Structs::Game::Effect>& effects);
    // Plays every runner of `animations` that does not play yet.
    void RunElementEffects();
    // Every effect runner completes its effects; with Complete::Yes they are killed and the runners
    // dropped.
    void StopAllAnimations(Platform::Complete kill);
    // Renders the layer "GameView" at the screen's size cropped to 16:9 and writes it as a PNG file
    // of that name in the data folder. The picture is also kept in memory for the snapshot, so a
    // file that cannot be written (logged) never makes a save show an older picture.
    void CaptureScreenshot(const std::string& fileName);
    // The last capture of that name (else the file) scaled to a fifth of the screen each way, as a
    // Base64 JPEG text; an error when there is no picture.
    [[nodiscard]] Platform::Result<std::string> GetCaptureScreenshot(const std::string& fileName);
    // The layer "GameView" drawn at the screenshot size of the screen, opaque (null when nothing
    // can draw), and the snapshot text of such a picture.
    [[nodiscard]] static Platform::Image::BitmapPtr RenderLayer(int screenWidth, int screenHeight);
    [[nodiscard]] static Platform::Result<std::string> SnapshotOf(const Platform::Image::Bitmap& picture,
                                                                  int screenWidth, int screenHeight);
    [[nodiscard]] static Platform::Image::BitmapPtr ScaleTexture(const Platform::Image::Bitmap& picture, int width,
                                                                 int height);
    [[nodiscard]] static std::optional<std::string> ImgToBase64String(const std::vector<std::uint8_t>& bytes);
    // The size of a screenshot of a screen: cropped to 16:9 (whole pixels).
    [[nodiscard]] static std::pair<int, int> ScreenshotSize(int screenWidth, int screenHeight);
    [[nodiscard]] size_t SceneEffectCount() const { return _sceneEffectTweens.size(); }
    void UnregisterKeyboardEventCallbacks()
    {
        keyboardEventCallbacks.clear();
        m_keyboardCallbackSlots.clear();
    }
    void ClearLongPressHandlers();

    // ---- keyboard callbacks and long-press handlers (InputRegistry.cpp); the director runs them
    // every frame for the newest scene only.
    void RegisterKeyboardEventCallback(std::function<void()> callback);
    // The same under a key: a callback registered under the key before is replaced in its place.
    void RegisterKeyboardEventCallback(const std::string& key, std::function<void()> callback);
    // Every callback in registration order; one that throws is logged and the others still run.
    void HandleKeyboardEventCallbacks();
    // Adds a present handler under an id that is not empty and new for the device.
    void AddLongPressHandler(const std::string& id, LongPressHandlerPtr handler, LongPressDevice device);
    [[nodiscard]] bool HasLongPressHandler(const std::string& id, LongPressDevice device) const;
    void ActivateLongPress(const std::string& id, LongPressDevice device);
    void DeactivateLongPress(LongPressDevice device);
    // The handlers of the mouse, then of the keys.
    void UpdateLongPressHandlers();
    void QueueElementEvent(std::function<void()> handler) { _queueElementEventHandler.push_back(std::move(handler)); }

    // ---- job lists, advance, click, autoplay and watch (Methods/RunSceneJobs.cpp)
    Platform::Task<void> RunJobsAsync(std::vector<Job> jobs);
    Platform::Task<void> RunJobsAsync(const Structs::Game::List<Job>& jobs);
    void RunSceneJobs(const std::vector<Job>& jobs, const std::string& scope);
    // The advance; a delay text is templated and read as a whole number of milliseconds.
    void NextScene(const std::string& eventName, const std::string& delayText, DispatchArgs args);
    // The same with a delay that is already a number.
    void NextSceneAfter(const std::string& eventName, double delayMs, DispatchArgs args);
    void OnClick(const std::optional<std::string>& elementName);
    void StartAutoplay();
    [[nodiscard]] bool IsAllAnimationCompleted() const;
    [[nodiscard]] bool IsAllTypewritingAnimationCompleted() const { return IsAllAnimationCompleted(); }
    [[nodiscard]] static bool IsAllVoicePlayComplete();
    void SetWatch();
    void WatchHandler(const std::string& path);
    std::vector<Job> GetCurrElementJobs();

    // ---- state the director, the jobs and the input layer read and write
    Components::ElementCollection Elements;
    Components::ElementCollection HandoffElements;
    std::vector<std::shared_ptr<IAnimationRunner>> animations;
    std::vector<std::function<void()>> keyboardEventCallbacks;
    bool isQuickAutoplay = false;
    bool isCgPlaying = false;
    bool stopAllPlugin = false;
    bool skipDBJob = false;
    bool needRenderAll = false;
    std::string autoplayByType;
    int autoplayAdditionalDelay = -1;
    bool isStartingAutoplay = false;
    std::string exitTransitionSceneUuid;
    bool isLoadByRecord = false;
    int maximumCallStackSizeRateLimitMax = 10;
    int maximumCallStackSizeRateLimitTimeMs = 100;
    std::map<std::string, std::vector<long long>> maximumCallStackSizeCount;

    // Hooks set by the director.
    std::function<void()> PreBeforeCreate = [] {};
    std::function<void(bool)> PostBeforeCreate = [](bool) {};
    std::function<void(const std::string&)> PreBeforeMount = [](const std::string&) {};
    std::function<void(const std::string&)> PostMounted = [](const std::string&) {};
    std::function<void(std::function<void(std::function<void()>)>)> OnSnapshot;
    std::function<void(const std::string&)> FireWatchHandler = [](const std::string&) {};

    // Set by the director when it starts the scene (the final step of a scene change).
    bool playStarted = false;

protected:
    App* app = nullptr;
    std::shared_ptr<Models::AbstractBaseScene> model;
    Structs::App::DispatchPayload config;
    Platform::Scene::NodeHandle rootGameObject;
    Platform::Scene::NodeHandle subGameObject;
    bool isMounted = false;
    bool isMountingDone = false;
    bool isDestroyed = false;
    std::vector<Element> modelElements;
    std::optional<JsonMap> props;
    std::optional<JsonMap> propsT;
    std::map<std::string, std::vector<Job>> watch;
    bool isCaptured = false;
    std::string _type = "scene";
    std::string _lifecycle;
    std::vector<std::shared_ptr<Platform::Sequence>> _timers;
    bool stopAllEvents = false;
    std::vector<Element> externalSounds;
    std::vector<Job> exitTransitionJobs;
    std::shared_ptr<ISceneCanvas> _sceneViewObj;
    DispatchArgs _dispatchArgs;
    bool _nextScenePrepared = false;
    std::string _nextSceneType;
    float _nextSceneDelay = 0;
    Job _nextSceneJob;
    std::vector<Job> _currElementJobs;
    std::map<LongPressDevice, std::map<std::string, LongPressHandlerPtr>> longPressHandlerDic;
    std::deque<std::function<void()>> _queueElementEventHandler;
    std::map<std::string, std::map<std::string, std::vector<Job>>> _alsoExecInCertainLifecycleJobs;
    // The scene's own scene-effect tweens and the "Light" nodes of its flashes; recycling kills and
    // destroys them, so a pooled canvas never comes back faded, zoomed or flashed.
    std::vector<std::shared_ptr<Platform::Tween>> _sceneEffectTweens;
    std::vector<Platform::Scene::NodeHandle> _lightNodes;

private:
    void CollectElementJobs(const Structs::Game::List<Job>& jobs);
    void AdvanceNow(DispatchArgs args);
    void WriteBacklogRow(const std::string& title, const std::string& content);
    void StopSceneEffects();
    // The place in `keyboardEventCallbacks` of each keyed callback.
    std::map<std::string, size_t> m_keyboardCallbackSlots;
    // The mounted list is running (a later update pass skips the mounted step meanwhile).
    bool m_mountedRunning = false;
};

// A plugin: the same object, set up as an overlay whose life cycle starts 10 ms after its set-up.
class ZoPlugin final : public ZoScene {
public:
    using ZoScene::ZoScene;
    void BeforeInit() override;
};

} // namespace Render::Scenes
