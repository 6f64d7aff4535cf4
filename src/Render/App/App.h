#pragma once
// The director of one running story: start and restart, the dispatcher of scene changes, the play
// of the next scene with the handoff of elements, exit transitions and recycling, CG replays, the
// model delegates, the plugin host, the sign-in and advertisement check, the per-frame update with
// input and long press, and play time.
//
// Sources: App.cpp (construction, Init, Destroy, StopAll), Dispatcher.cpp (the dispatcher and CG
// replay), Play.cpp (Play and the hooks of a new scene), Subscribe.cpp (the model delegates, the
// language change), Plugins.cpp (the plugin host, Escape), StoreCheck.cpp (the store configuration,
// the sign-in and advertisement check), Input.cpp (the per-frame update, the long press),
// PlayTime.cpp (play time, the watch fan-out, the component cache).
#include "Render/Models/Db.h"
#include "Render/Models/Game.h"
#include "Render/Models/Plugin.h"
#include "Render/Models/Scene.h"
#include "Render/Scenes/ZoScene/ZoScene.h"
#include "Render/Structs/App/Config.h"
#include "Render/Structs/App/DispatchArgs.h"
#include "Render/Structs/Classify/StoreRender.h"

#include "Platform/Core/Task.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Render::Components::GameObjects {
class ZoGameObject;
}

namespace Platform::Device {
class Network;
class ScreenMode;
class SystemBrowser;
} // namespace Platform::Device

namespace Render {

class ISigninPopup;

class App {
public:
    using DispatchAction = Structs::App::DispatchAction;
    using DispatchArgs = Structs::App::DispatchArgs;
    using DispatchPayload = Structs::App::DispatchPayload;
    using SceneRecord = Structs::Game::Scene;
    using ScenePtr = std::shared_ptr<Scenes::ZoScene>;
    using ElementPtr = std::shared_ptr<Components::GameObjects::ZoGameObject>;
    using PluginPtr = std::shared_ptr<Scenes::ZoPlugin>;
    using JobRecord = Structs::Game::Job;
    using JsonMap = Structs::Game::JsonMap;

    App(Structs::App::Config config, Structs::Game::Root gameData);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // ---- hooks of the shell
    std::function<void()> BeforeInit, AfterInit, Mounted, Exit;

    // ---- start and teardown (App.cpp)
    void Init();
    // Stops every scene and plugin, waits for their destroy hooks, then empties the database cache
    // and drops the game model. The audio objects are destroyed.
    Platform::Task<void> Destroy();
    // "plugin", "scene", or anything else for both (plugins first); returns the destroy tasks.
    std::vector<Platform::Task<void>> StopAll(const std::string& type);
    void InstallDb(Models::Game& model, bool init);
    // A uuid in any letter case and version.
    [[nodiscard]] static bool IsUUID(const std::string& key);
    void JumpToSpecitySceneUUID(const std::string& uuid);

    // ---- scene changes (Dispatcher.cpp, Play.cpp)
    void Dispatcher(DispatchArgs args);
    void Play(const SceneRecord& nextScene, DispatchPayload payload);
    // Starts the replay of a CG by key (a uuid, or its 1-based number).
    void CgPlayback(const std::string& key);

    // ---- model delegates (Subscribe.cpp)
    // Installs the delegate handlers on a scene or plugin model.
    void Subscribe(Models::AbstractBaseScene& model);
    // The `Language` delegate: "change" sets the language and re-renders every plugin and scene.
    void Language(const std::string& action, const std::string& code);
    // The `Screen` delegate: type 2 makes the window a full-screen window at the display's size.
    void Screen(int type, int width, int height);

    // ---- plugins (Plugins.cpp)
    // The `RunPluginJob` delegate: "open" opens a plugin or updates an open one's parameters,
    // "close" closes it. Null parameters differ from empty ones.
    void RunPluginJob(const std::string& pluginId, const JobRecord& job, const std::optional<JsonMap>& parameters);
    // The first open plugin of that id, or null.
    [[nodiscard]] PluginPtr FindPluginByUuid(const std::string& id) const;
    // `specSortOrder` above the highest open plugin (at least above the base order); within the
    // canvas range.
    [[nodiscard]] int GetPluginSortOrderMax(int specSortOrder) const;
    // Toggles the plugin "menu" through the newest scene's model.
    void OnKeypressEscape();

    // ---- sign-in and advertisement (StoreCheck.cpp)
    void CheckIfPopupSignAd();
    [[nodiscard]] bool IfPopupSigninSignup() const;
    [[nodiscard]] bool IfPopupAdvertisement() const;
    // The store configuration's answer for a store id. The advertisement's scene runs as a plugin
    // only from an answer of the game's own service over TLS (`trusted`).
    void OnStoreConfig(int id, const Structs::Game::Json& answer, bool trusted);

    // ---- frame and input (Input.cpp)
    void Update();
    void BeginLongPress();
    void HandleLongPress();
    void EndLongPress();
    void OnLongPress(bool on);
    void OnPostRender();
    void OnExit();

    // ---- play time, watch and components (PlayTime.cpp)
    void IncreasePlayTime(float milliseconds);
    // Every open plugin, then every live scene, runs its watchers of the path; the lists are read
    // again at every step, so one added meanwhile is reached too.
    void WatchHandler(const std::string& path);
    // The component definition of that id (cached), or an empty one.
    [[nodiscard]] static Structs::Game::Component GetComponent(const std::string& key);

    // ---- state
    std::shared_ptr<Models::Game> model;
    std::vector<std::shared_ptr<Scenes::ZoPlugin>> plugins;
    std::vector<ScenePtr> scenes;
    ScenePtr sceneCanvas;
    SceneRecord currentCg;
    SceneRecord currentScene;
    ScenePtr currentZoScene;
    bool isCgPlaying = false;
    float _longPressTimer = 0;
    float _longPressStart = 0.5f;
    float _longPressProgress = 0;
    float _longPressThreshold = 1.0f;
    std::string _homeSceneUuid;
    int _basePluginSortingOrder = 10;
    // The store configuration per store id: empty while asked for, then the answer.
    std::map<int, Structs::Classify::StoreRender> storeConfig;
    std::vector<std::shared_ptr<Models::Plugin>> _pluginModels;
    std::vector<std::shared_ptr<Models::Scene>> _sceneModels;
    bool dispatching = false;

    // ---- statics read by the elements and the shell
    static inline Structs::App::Config config;
    static inline std::map<std::string, Structs::Game::Component> _cacheComp;
    static inline std::vector<ElementPtr> audios;
    static inline std::map<std::string, ElementPtr> UrlZoAudioDic;
    static inline int storeId = 0;
    static inline std::optional<std::string> storeGamePackType;
    static inline std::string platform;
    static inline std::string currentSceneUuid;
    static inline std::optional<std::string> env;
    static inline bool preventQuickPlay = false;
    static inline bool isRuntimeTilmoPlatform = false;
    static inline bool enableLongPress = true;
    static inline bool isMousePressed = false;

    // ---- device facilities and the shell's popups
    // Network reachability; none: the device's own interfaces are asked.
    static inline const Platform::Device::Network* network = nullptr;
    // The window's screen mode; none (headless): mode changes are not made.
    static inline Platform::Device::ScreenMode* screenMode = nullptr;
    // The browser links open in; none: the desktop's opener.
    static inline Platform::Device::SystemBrowser* systemBrowser = nullptr;
    // The sign-in popup of the start scene, or none.
    static inline std::function<ISigninPopup*()> FindSigninPopup;

private:
    struct PlayContext;
    void PlayScene(const ScenePtr& scene, const std::shared_ptr<PlayContext>& context);
    void InstallHooks(const ScenePtr& scene, const std::shared_ptr<PlayContext>& context);
    void Handoff(const ScenePtr& scene, const std::shared_ptr<PlayContext>& context);
    void ExitTransitions(const ScenePtr& scene, const std::shared_ptr<PlayContext>& context, const std::string& exitUuid);
    void RecycleOlder(const ScenePtr& scene, const std::string& exitUuid);
    void ExitCgPlayback(DispatchArgs args);
    void OpenPlugin(const std::string& pluginId, const JobRecord& job, const std::optional<JsonMap>& parameters);
    void ClosePlugin(const PluginPtr& plugin);
    // The plugin job through the newest scene's model (the App's own requests).
    void RaisePluginJob(const ScenePtr& scene, const std::string& pluginId, const std::string& action);
    // The scene's re-render, when one is due (with translation when asked).
    void RerenderAll(Scenes::ZoScene& scene, bool needTranslate);
    void RequestStoreConfig(int id);
    [[nodiscard]] bool CanOffer(bool testUser, bool advertisement) const;
    [[nodiscard]] static bool HasNetwork();
    [[nodiscard]] static ISigninPopup* SigninPopup();
    [[nodiscard]] static bool IsSigninPopupActive();
    [[nodiscard]] static bool IsBugReportActive();

    // The scene being left whose destroy hooks still run, and their task: a scene made meanwhile
    // starts once that task has finished.
    std::weak_ptr<Scenes::ZoScene> m_pendingPrevious;
    Platform::Task<void> m_pendingDestroy;
    // Wraps a callback of a scene or model so that it does nothing once this App is gone.
    template <class... Args>
    std::function<void(Args...)> Guard(std::function<void(Args...)> action)
    {
        std::weak_ptr<bool> alive = m_alive;
        return [alive, action = std::move(action)](Args... args) {
            std::shared_ptr<bool> living = alive.lock();
            if (living && *living)
                action(args...);
        };
    }
    // Plugins whose close is under way: a second close of one is ignored.
    std::vector<std::weak_ptr<Scenes::ZoPlugin>> m_closingPlugins;
    // The part of a millisecond of play time that the last frame did not count.
    double m_playTimeCarryMs = 0;
    // The game state just before the CG replay began, restored when there is no "global" row.
    std::optional<Render::Database::Json> m_stateBeforeCg;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // Which App made the process-wide game model and database cache last; a teardown that ends after
    // a newer App started leaves those to the newer one.
    static inline unsigned s_generation = 0;
    unsigned m_generation = 0;
    bool m_destroyed = false;
};

} // namespace Render
