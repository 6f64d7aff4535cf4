/*
 * Runs the life of one game session: the constructor loads the "render" scene and builds the
 * model, Init opens the database, settles language and store settings and dispatches the first
 * action, and Destroy takes it all down. Destroy is a coroutine that waits for scenes and plugins
 * to finish, so it may still be running when its App is gone or a newer one exists. A shared alive
 * flag and a generation number tell it what it may still touch after waiting.
 */
#include "Render/App/App.h"
#include "Render/App/ForEachGuarded.h"

#include "Render/Components/GameObjects/ZoGameObject.h"
#include "Render/Database/LocalDb.h"
#include "Render/Database/Sys/Env.h"
#include "Render/LogLog.h"
#include "Render/Models/Db.h"
#include "Render/Models/I18n.h"

#include "Render/App/SigninPopup.h"
#include "Render/Utils/Number.h"
#include "Render/View/LoadingView/LoadingCycle.h"
#include "Render/View/Popup/PopupBugReport.h"
#include "Render/View/Popup/PopupLoading.h"
#include "Render/View/ViewObjects/ZoSceneViewObject.h"

#include "Platform/Device/ScreenMode.h"

#include "Platform/Scene/SceneManager.h"

#include <exception>
#include <regex>

namespace Render {

App::App(Structs::App::Config appConfig, Structs::Game::Root gameData)
{
    config = std::move(appConfig);
    // The engine scene of the story holds the shared canvas of the scenes; a shell that registers
    // its own "render" scene brings its own.
    if (!Platform::Scene::SceneManager::IsRegistered("render"))
        Platform::Scene::SceneManager::Register("render", [] {
            // Kept across loads, so the canvases of scenes still being torn down stay in one piece.
            const std::string name(View::ViewObjects::ZoSceneViewObject::SceneCanvasName);
            // The loader runs on each load of the scene, and the canvas survives loads, so a
            // second one must not be made.
            if (Platform::Scene::Node::FindByName(name))
                return;
            Platform::Scene::NodeHandle canvas = Platform::Scene::Node::Create(name);
            canvas->SetPersistent(true);
            canvas->AddComponent<Platform::Widgets::GraphicRaycaster>();
        });
    Platform::Scene::SceneManager::Load("render");
    model = std::make_shared<Models::Game>(std::move(gameData));
    // Makes this the current App: an older one still being destroyed sees the changed number and
    // leaves the shared database alone.
    m_generation = ++s_generation;
    // FIXME: the skeleton runtime's default material is set up here once the asset loader has it.
    if (ISigninPopup* signin = SigninPopup())
        signin->Display(false, "default");
    if (View::Popup::PopupLoading* busy = View::Popup::PopupLoading::Singleton())
        busy->Display(false);
    if (View::Popup::PopupBugReport* report = View::Popup::PopupBugReport::Singleton())
        report->Display(false, "default");
}

// The detached Destroy may resume after this object is gone; clearing the flag keeps it from
// writing to the model member then.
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
    // The ring is shown only while a long press fills it.
    View::LoadingView::LoadingCycle* ring = View::LoadingView::LoadingCycle::Singleton();
    _longPressTimer = _longPressProgress = ring->CurrentPercentage();
    ring->Display(false);
    ForEachGuarded<Components::GameObjects::ZoGameObject>(audios, "audio destroy",
                                                        [](auto& audio) { audio.Destroy(); });
    audios.clear();
    UrlZoAudioDic.clear();
    const Structs::Game::Root& data = Models::Game::staticData;
    // Opens the database under the game's uuid, so it has to come before the settings and language
    // are read or written.
    Database::LocalDb::Init(data.app.uuid.value_or(""));
    // Before anything can make the settings row: a new row takes the game's own volumes.
    Database::Sys::Env::SetInitialVolumes(data.app.meta.render.initSysVolume);
    Models::Db::InstallCg(data);
    // A stored choice wins; only when there is none is the game's default taken and saved, so
    // later starts find it.
    std::string language = Models::Db::GetLanguage().value_or("");
    if (language.empty()) {
        language = data.app.default_lang.value_or("");
        Models::Db::SetLanguage(language, "");
    }
    Models::I18n::SetLocale(language);
    Models::I18n::SetConfig(data.app.meta.t);
    storeId = data.store.id;
    storeGamePackType = data.store.game_pack_type;
    // The empty entry is made before the request and marks the store as handled, so another Init
    // does not ask again. With a blank platform the entry is made but nothing is requested.
    if (HasNetwork() && !storeConfig.contains(storeId) && !isRuntimeTilmoPlatform) {
        storeConfig[storeId] = {};
        if (!Structs::Game::IsBlank(platform))
            RequestStoreConfig(storeId);
    }
    // Dispatched only after database, locale and store fields are set, so its handlers can rely on
    // them.
    Dispatcher(DispatchArgs(DispatchAction::Init));
    const std::optional<Models::Json> resolution = Models::Db::Get("sys.env.resolutionType.1");
    // Objects and arrays are skipped, and the value is compared as a number read from its text.
    if (resolution && resolution->is_primitive() && Utils::Number::FromString(Utils::ScalarText(*resolution)) == 2)
        Screen(2, 0, 0);
    if (AfterInit)
        AfterInit();
}

Platform::Task<void> App::Destroy()
{
    if (m_destroyed)
        co_return;
    // Set before the first wait, so a second call returns at once; it does not wait for the first
    // to finish.
    m_destroyed = true;
    // This and the generation are copied into the coroutine because the members may be gone after
    // a wait.
    std::shared_ptr<bool> alive = m_alive;
    const unsigned generation = m_generation;
    ForEachGuarded<Components::GameObjects::ZoGameObject>(audios, "audio destroy",
                                                        [](auto& audio) { audio.Destroy(); });
    audios.clear();
    UrlZoAudioDic.clear();
    std::shared_ptr<Models::Game> keptModel = model;
    std::vector<Platform::Task<void>> pending = StopAll("");
    // Tasks are awaited one after another, and a failure is logged without keeping the rest from
    // being awaited.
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
    // If App 1 is still waiting when App 2 is constructed, 1 no longer equals 2 and the database,
    // model teardown and cache are skipped.
    if (generation == s_generation) {
        Database::LocalDb::Singleton().Destroy();
        if (keptModel)
            keptModel->Destroy();
        _cacheComp.clear();
    }
    if (*alive)
        model = nullptr;
}

// "scene" stops only scenes, "plugin" only plugins, and any other text, such as the empty one from
// Destroy, stops both, plugins first. The returned tasks end when the teardowns do.
std::vector<Platform::Task<void>> App::StopAll(const std::string& type)
{
    std::vector<Platform::Task<void>> tasks;
    const auto stop = [&tasks](auto& list) {
        // The list is emptied before the loop, so a teardown that changes it cannot disturb the
        // iteration.
        auto members = std::move(list);
        list.clear();
        for (const auto& member : members) {
            if (!member)
                continue;
            std::shared_ptr<Scenes::ZoScene> scene = member;
            try {
                // The callback holds the scene, which keeps it alive until it is recycled. If
                // Destroy throws, the handler recycles it directly.
                tasks.push_back(scene->Destroy([scene] { scene->RecycleOrClear(); }));
            } catch (const std::exception& error) {
                LogLog::Error("scene " + scene->GetId() + " stop failed: " + error.what());
                scene->RecycleOrClear();
            }
        }
    };
    if (type != "scene") {
        stop(plugins);
        m_closingPlugins.clear();
    }
    if (type != "plugin")
        stop(scenes);
    return tasks;
}

void App::InstallDb(Models::Game&, bool init)
{
    // Reads the static game data, not the model passed in; a game without a schema installs an
    // empty one.
    const Structs::Game::Map<Structs::Game::DbSchema>& schema = Models::Game::staticData.db;
    Models::Db::Install(schema ? *schema : Models::Db::Schema {}, init);
}

// Checks the shape only: the version digit is free, and the fourth group may start with 0, so the
// all-zero UUID passes too.
bool App::IsUUID(const std::string& key)
{
    static const std::regex uuid("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[089abAB][0-9a-fA-F]{3}-[0-9a-fA-F]{12}$");
    return std::regex_match(key, uuid);
}

// Goes through the dispatcher like any other step and asks for all plugins to be stopped; the uuid
// is not checked here.
void App::JumpToSpecitySceneUUID(const std::string& uuid)
{
    DispatchArgs args(DispatchAction::Next);
    args.payload.to = uuid;
    args.payload.stopAllPlugin = true;
    Dispatcher(args);
}

} // namespace Render
