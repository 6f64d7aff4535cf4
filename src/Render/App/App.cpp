#include "Render/App/App.h"

#include "Render/Components/GameObjects/ZoGameObject.h"
#include "Render/Database/LocalDb.h"
#include "Render/Database/Sys/Env.h"
#include "Render/LogLog.h"
#include "Render/Models/Db.h"
#include "Render/Models/I18n.h"

#include "Render/View/ViewObjects/ZoSceneViewObject.h"

#include "Platform/Scene/SceneManager.h"

#include <exception>
#include <regex>

namespace Render {

namespace {

template <class Each>
void ForEachGuarded(const std::vector<std::shared_ptr<Each>>& list, const std::string& what,
                    const std::function<void(Each&)>& action)
{
    for (const std::shared_ptr<Each>& item : std::vector(list)) {
        if (!item)
            continue;
        try {
            action(*item);
        } catch (const std::exception& error) {
            LogLog::Error(what + " failed: " + error.what());
        }
    }
}

} // namespace

App::App(Structs::App::Config appConfig, Structs::Game::Root gameData)
{
    config = std::move(appConfig);
    // The engine scene of the story holds the shared canvas of the scenes; a shell that registers
    // its own "render" scene brings its own.
    if (!Platform::Scene::SceneManager::IsRegistered("render"))
        Platform::Scene::SceneManager::Register("render", [] {
            // Kept across loads, so the canvases of scenes still being torn down stay in one piece.
            const std::string name(View::ViewObjects::ZoSceneViewObject::SceneCanvasName);
            if (Platform::Scene::Node::FindByName(name))
                return;
            Platform::Scene::NodeHandle canvas = Platform::Scene::Node::Create(name);
            canvas->SetPersistent(true);
            canvas->AddComponent<Platform::Widgets::GraphicRaycaster>();
        });
    Platform::Scene::SceneManager::Load("render");
    model = std::make_shared<Models::Game>(std::move(gameData));
    m_generation = ++s_generation;
    // FIXME: the skeleton runtime's default material and the shell's popups are set up here once
    // the asset loader and the popups exist.
}

App::~App()
{
    if (!m_destroyed)
        Destroy().Detach();
    *m_alive = false;
}

void App::Init()
{
    if (BeforeInit)
        BeforeInit();
    // FIXME: the long-press indicator's progress is read here once it exists.
    _longPressTimer = _longPressProgress = 0;
    ForEachGuarded<Components::GameObjects::ZoGameObject>(audios, "audio destroy",
                                                        [](auto& audio) { audio.Destroy(); });
    audios.clear();
    UrlZoAudioDic.clear();
    const Structs::Game::Root& data = Models::Game::staticData;
    Database::LocalDb::Init(data.app.uuid.value_or(""));
    // Before anything can make the settings row: a new row takes the game's own volumes.
    Database::Sys::Env::SetInitialVolumes(data.app.meta.render.initSysVolume);
    Models::Db::InstallCg(data);
    std::string language = Models::Db::GetLanguage().value_or("");
    if (language.empty()) {
        language = data.app.default_lang.value_or("");
        Models::Db::SetLanguage(language, "");
    }
    Models::I18n::SetLocale(language);
    Models::I18n::SetConfig(data.app.meta.t);
    storeId = data.store.id;
    storeGamePackType = data.store.game_pack_type;
    if (HasNetwork && HasNetwork() && !storeConfig.contains(storeId) && !isRuntimeTilmoPlatform) {
        storeConfig.insert(storeId);
        if (!Structs::Game::IsBlank(platform) && RequestStoreConfig)
            RequestStoreConfig(storeId);
    }
    Dispatcher(DispatchArgs(DispatchAction::Init));
    // FIXME: "sys.env.resolutionType.1" = 2 switches to a full-screen window once the device layer
    // offers it.
    if (AfterInit)
        AfterInit();
}

Platform::Task<void> App::Destroy()
{
    if (m_destroyed)
        co_return;
    m_destroyed = true;
    std::shared_ptr<bool> alive = m_alive;
    const unsigned generation = m_generation;
    ForEachGuarded<Components::GameObjects::ZoGameObject>(audios, "audio destroy",
                                                        [](auto& audio) { audio.Destroy(); });
    audios.clear();
    UrlZoAudioDic.clear();
    std::shared_ptr<Models::Game> keptModel = model;
    std::vector<Platform::Task<void>> pending = StopAll("");
    for (const Platform::Task<void>& task : pending) {
        std::string failure;
        try {
            co_await task;
        } catch (const std::exception& error) {
            failure = error.what();
        }
        if (!failure.empty())
            LogLog::Error("scene destroy failed: " + failure);
    }
    if (generation == s_generation) {
        Database::LocalDb::Singleton().Destroy();
        if (keptModel)
            keptModel->Destroy();
        _cacheComp.clear();
    }
    if (*alive)
        model = nullptr;
}

std::vector<Platform::Task<void>> App::StopAll(const std::string& type)
{
    std::vector<Platform::Task<void>> tasks;
    const auto stop = [&tasks](auto& list) {
        auto members = std::move(list);
        list.clear();
        for (const auto& member : members) {
            if (!member)
                continue;
            std::shared_ptr<Scenes::ZoScene> scene = member;
            try {
                tasks.push_back(scene->Destroy([scene] { scene->RecycleOrClear(); }));
            } catch (const std::exception& error) {
                LogLog::Error("scene " + scene->GetId() + " stop failed: " + error.what());
                scene->RecycleOrClear();
            }
        }
    };
    if (type != "scene")
        stop(plugins);
    if (type != "plugin")
        stop(scenes);
    return tasks;
}

void App::InstallDb(Models::Game&, bool init)
{
    const Structs::Game::Map<Structs::Game::DbSchema>& schema = Models::Game::staticData.db;
    Models::Db::Install(schema ? *schema : Models::Db::Schema {}, init);
}

bool App::IsUUID(const std::string& key)
{
    static const std::regex uuid("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[089abAB][0-9a-fA-F]{3}-[0-9a-fA-F]{12}$");
    return std::regex_match(key, uuid);
}

void App::JumpToSpecitySceneUUID(const std::string& uuid)
{
    DispatchArgs args(DispatchAction::Next);
    args.payload.to = uuid;
    args.payload.stopAllPlugin = true;
    Dispatcher(args);
}

void App::Subscribe(Models::AbstractBaseScene& sceneModel)
{
    sceneModel.Next = Guard(std::function<void(const DispatchArgs&)>([this](const DispatchArgs& args) { Dispatcher(args); }));
    sceneModel.CgPlayback =
        Guard(std::function<void(const std::string&)>([this](const std::string& key) { CgPlayback(key); }));
    sceneModel.Exit = Guard(std::function<void()>([this] {
        if (Exit)
            Exit();
    }));
    // FIXME: the plugin host, screen, language and error delegates are set here with the plugin host.
}

void App::WatchHandler(const std::string& path)
{
    ForEachGuarded<Scenes::ZoPlugin>(plugins, "plugin watch", [&](Scenes::ZoPlugin& plugin) { plugin.WatchHandler(path); });
    ForEachGuarded<Scenes::ZoScene>(scenes, "scene watch", [&](Scenes::ZoScene& scene) { scene.WatchHandler(path); });
}

void App::Update()
{
    // FIXME: play time, pointer and key input and the long press are handled here with the input layer.
    ForEachGuarded<Components::GameObjects::ZoGameObject>(audios, "audio update", [](auto& audio) { audio.Update(); });
    ForEachGuarded<Scenes::ZoPlugin>(plugins, "plugin update", [](Scenes::ZoPlugin& plugin) { plugin.Update().Detach(); });
    ForEachGuarded<Scenes::ZoScene>(scenes, "scene update", [](Scenes::ZoScene& scene) { scene.Update().Detach(); });
}

} // namespace Render
