#pragma once
// The director of one running story: start and restart, the dispatcher of scene changes, the play
// of the next scene with the handoff of elements, exit transitions and recycling, CG replays, the
// model delegates and the per-frame update.
//
// Sources: App.cpp (construction, Init, Destroy, StopAll, delegates, watch, update),
// Dispatcher.cpp (the dispatcher and CG replay), Play.cpp (Play and the hooks of a new scene).
#include "Render/Models/Db.h"
#include "Render/Models/Game.h"
#include "Render/Models/Plugin.h"
#include "Render/Models/Scene.h"
#include "Render/Scenes/ZoScene/ZoScene.h"
#include "Render/Structs/App/Config.h"
#include "Render/Structs/App/DispatchArgs.h"

#include "Platform/Core/Task.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Render::Components::GameObjects {
class ZoGameObject;
}

namespace Render {

class App {
public:
    using DispatchAction = Structs::App::DispatchAction;
    using DispatchArgs = Structs::App::DispatchArgs;
    using DispatchPayload = Structs::App::DispatchPayload;
    using SceneRecord = Structs::Game::Scene;
    using ScenePtr = std::shared_ptr<Scenes::ZoScene>;
    using ElementPtr = std::shared_ptr<Components::GameObjects::ZoGameObject>;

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

    // ---- delegates, watch and frame (App.cpp)
    void Subscribe(Models::AbstractBaseScene& model);
    void WatchHandler(const std::string& path);
    void Update();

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
    // Store ids whose configuration was requested by this App.
    std::set<int> storeConfig;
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

    // ---- services of the shell and the store client
    // FIXME: the shell's popups, the long-press indicator, the network test and the store client
    // install these; until then the store configuration is never requested.
    static inline std::function<bool()> HasNetwork;
    static inline std::function<void(int storeId)> RequestStoreConfig;
    static inline std::function<void(App&)> CheckIfPopupSignAd;

private:
    struct PlayContext;
    void PlayScene(const ScenePtr& scene, const std::shared_ptr<PlayContext>& context);
    void InstallHooks(const ScenePtr& scene, const std::shared_ptr<PlayContext>& context);
    void Handoff(const ScenePtr& scene, const std::shared_ptr<PlayContext>& context);
    void ExitTransitions(const ScenePtr& scene, const std::shared_ptr<PlayContext>& context, const std::string& exitUuid);
    void RecycleOlder(const ScenePtr& scene, const std::string& exitUuid);
    void ExitCgPlayback(DispatchArgs args);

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
