/*
 * Takes the player from an empty start scene to a running App and down again. OnAttached sets up
 * the HTTP client, the stores and the engine hooks; the first update then launches _Start, which
 * obtains the "main" archive and passes on to RunApp. RunApp reads the game description, loads the
 * further archives it lists, hands them to Request and creates the App, which EveryFrame drives
 * from then on. These steps are coroutines that may outlast the component, so they hold a copy of
 * m_alive and test it after waiting, before touching members again. The playing flag gates the
 * frame updates and the saves on pause, resume and quit.
 */
#include "Render/Main/Main.h"

#include "Render/Apis/Request.h"
#include "Render/Database/LocalDb.h"
#include "Render/LogLog.h"
#include "Render/Main/Settings.h"
#include "Render/Models/Db.h"
#include "Render/Request.h"
#include "Render/Structs/RecordJson.h"
#include "Render/View/Popup/PopupBugReport.h"
#include "Render/View/Popup/PopupLoading.h"
#include "Render/View/Popup/PopupLoadingPanel.h"
#include "Render/View/Popup/PopupRoot.h"

#include "Platform/Core/Console.h"
#include "Platform/Input/Input.h"
#include "Platform/Scene/SceneManager.h"

#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <ctime>
#include <locale>
#include <stdexcept>

namespace Render {

namespace {

using Platform::Console;
using Popups = View::Popup::PopupLoadingPanel;

constexpr std::string_view GameDataAsset = "Assets/AssetBundleResources/game.json";
constexpr std::string_view SignInPopupName = "PopupSigninSignup";

// The popup below the root by name, or a failure naming it (the start scene must hold all four).
Platform::Scene::Node& RequirePopup(Platform::Scene::Node& root, std::string_view name)
{
    Platform::Scene::Node* found = root.FindChild(name);
    if (!found)
        throw std::runtime_error(fmt::format("the popup root has no popup {}", name));
    return *found;
}

// Uses the steady clock, so a change of the system time cannot distort a measured duration.
std::int64_t ElapsedMs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

// Runs a pending deferred "global" save now, so a pause or quit right after a game write keeps it.
void FlushPendingGlobalSave()
{
    // While a CG is playing the save is left pending. The result is dropped: the callers go on
    // either way.
    if (Models::Db::IsGlobalSavePending() && !Models::Db::IsCgPlaying())
        (void)Models::Db::FlushGlobalSave();
}

} // namespace

// Read from the settings once, on the first call. The reference is writable, so a value assigned
// before OnAttached reaches App::env and the logger.
std::string& Main::appEnv()
{
    static std::string env = MainSettings::Env();
    return env;
}

Main::Main()
    : version(MainSettings::Version())
    , updatedAt(MainSettings::UpdatedAt())
    , buildTime(MainSettings::BuildTime())
    , platform(MainSettings::Platform())
    , platformEnv(MainSettings::PlatformEnv())
    , platformGameId(MainSettings::PlatformGameId())
    , isRuntimeTilmoPlatform(MainSettings::IsRuntimeTilmoPlatform())
    , assetBundleUrl(MainSettings::AssetBundleUrl())
    , cdnBaseUrl(MainSettings::CdnBaseUrl())
{}

// The flag lives in shared storage, so coroutines and posted callbacks holding a copy can still
// read it after this object is gone.
Main::~Main() { *m_alive = false; }

std::shared_ptr<Platform::Net::HttpClient> Main::HttpClient() { return s_httpClient; }

// ---- engine callbacks ----

void Main::OnAttached()
{
    // Numbers are written and read in the invariant form everywhere.
    std::locale::global(std::locale::classic());
    m_engine = Platform::Engine::Current();
    // Returning before the hooks are added means that FirstFrame never runs for this component.
    if (!m_engine) {
        Console::Error("Main: no engine is running; the player does not start");
        return;
    }
    App::env = appEnv();
    LogLog::SetEnv(appEnv());
    const Platform::MainQueue::WeakPoster poster = m_engine->GetMainQueue().GetWeakPoster();
    // Callbacks are passed on through the main queue. The lambda captures the poster and not this
    // component, because the static client can outlive it.
    s_httpClient = std::make_shared<Platform::Net::HttpClient>(
        [poster](std::function<void()> callback) { poster.Post(std::move(callback)); });
    Request::SetHttpClient(s_httpClient);
    Apis::Request::SetHttpClient(s_httpClient);
    const std::filesystem::path data = Database::LocalDb::PersistentDataPath();
    // Replacing the static stores below destroys any earlier ones, so Request must first let go of
    // its raw pointers to them.
    Apis::Request::SetStores(nullptr, nullptr);
    s_protectedStore = std::make_unique<Platform::Storage::ProtectedStore>(data);
    s_preferences = std::make_unique<Platform::Storage::Preferences>(data);
    // Only borrowed pointers are passed; the static unique_ptrs keep ownership.
    Apis::Request::SetStores(s_protectedStore.get(), s_preferences.get());
    // The hook fires on each update, so m_started limits FirstFrame to one run; EveryFrame follows
    // in the same update. The hooks capture this, which is why OnRemoved has to take them back.
    m_hooks.push_back(m_engine->AddHook(Platform::FrameStep::Update, [this] {
        if (!m_started) {
            m_started = true;
            FirstFrame();
        }
        EveryFrame();
    }));
    m_hooks.push_back(m_engine->AddHook(Platform::FrameStep::Render, [this] {
        if (debugGuiPass)
            debugGuiPass(*this);
    }));
    Platform::AppEvents& events = m_engine->GetAppEvents();
    m_events.push_back(events.Subscribe(Platform::AppEvent::Pause, [this] { OnPause(); }));
    m_events.push_back(events.Subscribe(Platform::AppEvent::Resume, [this] { OnResume(); }));
    m_events.push_back(events.Subscribe(Platform::AppEvent::Quit, [this] { OnQuit(); }));
}

void Main::OnRemoved()
{
    *m_alive = false;
    // The stored pointer is used only while it is still the current engine. Otherwise the ids are
    // simply dropped, since that engine may no longer exist.
    if (Platform::Engine::Current() == m_engine && m_engine) {
        for (Platform::Engine::HookId id : m_hooks)
            m_engine->RemoveHook(id);
        for (Platform::AppEvents::Id id : m_events)
            m_engine->GetAppEvents().Unsubscribe(id);
    }
    m_hooks.clear();
    m_events.clear();
}

void Main::FirstFrame()
{
    // The settings may have been changed between creation and the first frame.
    if (!cdnBaseUrl.empty())
        Request::resourceBaseUrl = cdnBaseUrl;
    // Created here and not in OnAttached, so that a cache path set before the first frame takes
    // effect. An empty path selects the "AssetBundles" folder under the persistent data.
    m_cache = std::make_unique<Platform::Archive::ArchiveCache>(
        assetBundleCachePath.empty() ? Database::LocalDb::PersistentDataPath() / "AssetBundles" : assetBundleCachePath,
        *s_httpClient);
    // Frame rate target 60: the engine's frames are paced at 60 per second already.
    m_events.push_back(m_engine->GetAppEvents().Subscribe(Platform::AppEvent::LowMemory, [this] { OnLowMemory(); }));
    // If play has begun already, the start flow must not run a second time.
    if (playing)
        return;
    // A partner start flow, when set, takes over completely. Without one the error is logged and
    // the direct start below is used.
    if (platform == "velkan") {
        if (velkanStartFlow) {
            velkanStartFlow(*this);
            return;
        }
        Console::Error("Main: the partner start flow is not part of this build; starting directly");
    }
    // Nothing awaits this task, so _Start and the steps after it report their stops on the console
    // themselves.
    _Start().Detach();
}

void Main::EveryFrame()
{
    if (debugTapGesture)
        debugTapGesture(*this);
    if (!playing || !app)
        return;
    // The Escape handler or Update may lead to an exit or restart that resets app; this copy keeps
    // the object alive until both calls have returned.
    std::shared_ptr<App> running = app;
    const Platform::Input::Input* input = Platform::Input::Input::Current();
    // Escape first: a menu it opens is open for the update of the same frame.
    if (input && input->WentDown(Platform::Input::KeyCode::Escape))
        running->OnKeypressEscape();
    running->Update();
}

// Flushes the pending "global" save first, then writes "sys". Neither result stops the other.
void Main::SaveSys()
{
    FlushPendingGlobalSave();
    (void)Database::LocalDb::Save("sys");
}

void Main::OnPause()
{
    if (playing)
        SaveSys();
}

void Main::OnResume()
{
    if (playing)
        SaveSys();
}

void Main::OnQuit()
{
    if (!playing)
        return;
    SaveSys();
    // Runs after the save. Passing false unloads the archives but leaves objects already loaded
    // from them.
    ClearAssetbundles(false);
}

void Main::OnLowMemory()
{
    // Nodes already destroyed are freed; the loaded archives' objects are released by whoever holds
    // them last, so nothing else stays referenced.
    Platform::Scene::Node::FlushDestroyed();
}

// ---- start-up ----

bool Main::IsInTilmoPlatofrm() const
{
    // Three states: a negative value means no override, 1 forces hub mode, and 0 or any other
    // value forces it off. Init sets 1.
    if (isOverrideRuntimeTilmoPlatformBool >= 0)
        return isOverrideRuntimeTilmoPlatformBool == 1;
    return isRuntimeTilmoPlatform;
}

void Main::_Log(std::string_view message)
{
    const auto now = std::chrono::system_clock::now();
    // Counts units of 100 ns, which gives the stamp seven decimals: 1,500,000,000 ns become
    // 15,000,000 ticks, and the remainder 5,000,000 is printed as ".5000000".
    const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count() / 100;
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
    // The second modulo keeps the fraction non-negative for times before the epoch: -1 tick
    // becomes 9,999,999.
    Console::Info(fmt::format("{}.{:07}Z {}", stamp, ((ticks % 10000000) + 10000000) % 10000000, message));
}

// A repeated name overwrites its value in place, so a name occurs once and the order of first
// recording is kept.
void Main::Record(const std::string& name, std::int64_t milliseconds)
{
    for (auto& [known, value] : _executeTime)
        if (known == name) {
            value = milliseconds;
            return;
        }
    _executeTime.emplace_back(name, milliseconds);
}

std::optional<std::int64_t> Main::ExecuteTime(std::string_view name) const
{
    for (const auto& [known, value] : _executeTime)
        if (known == name)
            return value;
    return std::nullopt;
}

double Main::NowMs() const { return m_engine ? m_engine->GetClock().NowMs() : 0.0; }

// Replaces each "{0}" with the platform folder: "{0}/ui.ab" becomes "android/ui.ab". Everything
// else, including other braces, is copied unchanged, and near the end substr just yields a shorter
// piece that cannot match.
std::string Main::FormatArchivePath(std::string_view path)
{
    std::string result;
    for (std::size_t at = 0; at < path.size();) {
        if (path.substr(at, 3) == "{0}") {
            result += "android";
            at += 3;
        } else {
            result += path[at++];
        }
    }
    return result;
}

// RunApp turns the key into a file name below the streaming assets, so it must not lead to another
// folder: "ui" passes, "a/b", "." and "a..b" do not. The explicit length 3 is needed because the
// searched set contains a null character, which would otherwise end it early.
bool Main::IsPlainArchiveKey(std::string_view key)
{
    return !key.empty() && key != "." && key.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
           key.find("..") == std::string_view::npos;
}

void Main::DisplayStartPopups()
{
    Platform::Scene::Node* root = popup.Get();
    if (!root)
        throw std::runtime_error("Main has no popup root");
    root->SetActive(true);
    // All four are checked before one is displayed, so a missing popup stops the start with its
    // name in the error.
    for (std::string_view name : {std::string_view("PopupLoadingPanel"), std::string_view("PopupLoading"),
                                  std::string_view("PopupBugReport"), SignInPopupName})
        (void)RequirePopup(*root, name);
    // The sign-in popup has no behaviour in this build: its node stays hidden.
    RequirePopup(*root, SignInPopupName).SetActive(false);
    View::Popup::PopupLoading* busy = View::Popup::PopupLoading::Singleton();
    View::Popup::PopupBugReport* report = View::Popup::PopupBugReport::Singleton();
    Popups* panel = Popups::Singleton();
    if (!busy || !report || !panel)
        throw std::runtime_error("a popup of the start scene has no component");
    busy->Display(false);
    report->Display(false, "default");
    panel->Display(true, "default");
    panel->SetPlatform(platform);
}

Platform::Task<void> Main::_Start()
{
    // A local copy, because m_alive is itself a member and could not be read once the component
    // has been destroyed.
    std::shared_ptr<bool> alive = m_alive;
    try {
        DisplayStartPopups();
    } catch (const std::exception& error) {
        Console::Error(fmt::format("Main::_Start stopped: {}", error.what()));
        co_return;
    }
    // Set in hub mode too, as the failure message further down names it.
    assetBundleLocalPath = (streamingAssetsPath / "android.ab").string();
    // Hub mode: the screen is landscape already (the desktop window is).
    if (!IsInTilmoPlatofrm()) {
        // A download address takes precedence over the local file. That path calls RunApp itself,
        // so this one must end here.
        if (!assetBundleUrl.empty()) {
            co_await DownloadAndUseAssetBundle(assetBundleUrl);
            co_return;
        }
        // An archive that is already in the map is kept and used. In hub mode nothing is loaded at
        // all: the archive has to come from Init.
        if (assetBundles.empty())
            (void)LoadLocalAssetBundle("main", assetBundleLocalPath);
    }
    if (!*alive)
        co_return;
    if (assetBundles.empty()) {
        Console::Error("Failed to load AssetBundle: " + assetBundleLocalPath);
        co_return;
    }
    co_await RunApp();
}

// Returns false for a missing file, an unreadable archive and a key already in use, and adds to
// the map only on success. RunApp takes false as the signal to download the archive.
bool Main::LoadLocalAssetBundle(const std::string& key, const std::filesystem::path& path)
{
    const std::string name = "LoadLocalAssetBundle(" + key + ")";
    const auto started = std::chrono::steady_clock::now();
    _Log(name + " start");
    std::error_code error;
    // The error_code form reports a file system failure as "not a file" and does not throw.
    if (!std::filesystem::is_regular_file(path, error)) {
        _Log(name + " fail");
        return false;
    }
    auto opened = Platform::Archive::Archive::OpenFile(path);
    if (!opened) {
        Console::Error(opened.Error());
        _Log(name + " fail");
        return false;
    }
    // The newly opened archive is discarded with its objects; the one already stored under the key
    // stays.
    if (assetBundles.contains(key)) {
        (*opened)->Unload(Platform::Archive::UnloadObjects::Yes);
        Console::Error(fmt::format("{}: the archive key {} is loaded already", name, key));
        return false;
    }
    assetBundles[key] = std::move(*opened);
    Record(name, ElapsedMs(started));
    _Log(name + " done");
    return true;
}

// The address is taken by value so that it lives in the coroutine's frame and does not depend on
// the caller's string during the wait.
Platform::Task<void> Main::DownloadAndUseAssetBundle(std::string address)
{
    std::shared_ptr<bool> alive = m_alive;
    Platform::Promise<ArchivePtr> result;
    std::string failure;
    std::shared_ptr<Platform::Archive::ArchiveDownload> download = Platform::Archive::ArchiveCache::DownloadUncached(
        *s_httpClient, address, [result, &failure](Platform::Archive::ArchiveDownload& done) mutable {
            // Must be stored before SetResult, which may resume the waiting coroutine that reads
            // it. The reference stays valid because that coroutine's frame waits for this very
            // result.
            failure = done.Error();
            result.SetResult(done.GetArchive());
        });
    Platform::Task<ArchivePtr> wait = result.GetTask();
    ArchivePtr archive = co_await wait;
    download.reset();
    if (!*alive)
        co_return;
    if (!archive) {
        Console::Error("Failed to download AssetBundle: " + failure);
        co_return;
    }
    // The previous archives are dropped only now, so a failed download leaves them in place.
    ClearAssetbundles(false);
    assetBundles["main"] = std::move(archive);
    co_await RunApp();
}

Platform::Task<Main::ArchivePtr> Main::GetAssetBundleFromRemoteUrl(std::string address)
{
    std::shared_ptr<bool> alive = m_alive;
    // The version is the hash of the address itself, so the same address asks for the same version
    // and a changed one for another.
    const Platform::Archive::Hash128 versionHash = Platform::Archive::Hash128::Of(address);
    m_cache->ClearOtherCachedVersions(address, versionHash);
    std::shared_ptr<Platform::Archive::ArchiveDownload> download = m_cache->Request(address, address, versionHash);
    std::int64_t total = 0;
    // Looks every 100 ms. A download that is done at once skips the loop and shows no progress.
    while (!download->IsDone()) {
        co_await Platform::Delay(100);
        if (!*alive)
            co_return nullptr;
        if (total == 0) {
            if (std::optional<std::string> length = download->ResponseHeader("Content-Length")) {
                std::int64_t parsed = 0;
                const auto [end, error] = std::from_chars(length->data(), length->data() + length->size(), parsed);
                // The whole header must be a number: "1048576" is accepted, "12x" leaves the total
                // at 0, and the next pass tries again.
                if (error == std::errc() && end == length->data() + length->size())
                    total = parsed;
            }
        }
        if (Popups* panel = Popups::Singleton())
            panel->Display(true, static_cast<float>(download->Progress()),
                           static_cast<std::int64_t>(download->DownloadedBytes()), total, "default");
    }
    if (!download->GetArchive())
        Console::Error(download->Error() + ", URL:" + download->Url());
    // A failed download gives null here, after the error has been logged; RunApp then tells the
    // player.
    co_return download->GetArchive();
}

Platform::Task<void> Main::RunApp()
{
    std::shared_ptr<bool> alive = m_alive;
    if (assetBundles.empty()) {
        Console::Error("bundle and gameData are null");
        co_return;
    }
    _Log("RunApp start");
    co_await Platform::Delay(300);
    if (!*alive)
        co_return;

    _Log("LoadAsset gameData start");
    auto started = std::chrono::steady_clock::now();
    const auto found = assetBundles.find("main");
    // Shares ownership of the archive, so it outlives a change to the map during the waits below.
    const ArchivePtr main = found != assetBundles.end() ? found->second : nullptr;
    std::shared_ptr<Platform::Archive::TextAsset> gameData = main ? main->LoadText(GameDataAsset) : nullptr;
    if (!gameData) {
        Console::Error(fmt::format("Main::RunApp stopped: no asset {} in the archive main", GameDataAsset));
        co_return;
    }
    Record("LoadGameData", ElapsedMs(started));
    _Log("LoadAsset gameData done");

    _Log("gameData deserialize start");
    started = std::chrono::steady_clock::now();
    // A view into gameData's text, which must stay alive until ReadRoot has finished.
    std::string_view text = gameData->Text();
    // Drops a UTF-8 byte order mark, three bytes that are not part of the JSON.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::optional<Structs::Game::Root> root = Structs::ReadRoot(text, "game.json");
    if (!root) {
        Console::Error("Main::RunApp stopped: the game description game.json cannot be read");
        co_return;
    }
    Record("GameDataDeserialize", ElapsedMs(started));
    _Log("gameData deserialize done");

    for (const Structs::Game::Build::BuildAbListObj& entry : root->build.ab.GetFilteredList()) {
        const std::string key = entry.key.value_or("");
        // An entry without a key became an empty string above and is stopped here too.
        if (!IsPlainArchiveKey(key)) {
            Console::Error(fmt::format("Main::RunApp stopped: the archive key \"{}\" is not a plain file name", key));
            co_return;
        }
        // "main" is in the map by now, so an entry that reuses that key also ends the start.
        if (assetBundles.contains(key)) {
            Console::Error(fmt::format("Main::RunApp stopped: the archive key {} is loaded twice", key));
            co_return;
        }
        // A file shipped in the streaming assets wins; the download is the fallback.
        if (LoadLocalAssetBundle(key, streamingAssetsPath / (key + ".ab"))) {
            Request::assetBundlesConfig[key] = entry;
            continue;
        }
        std::string address = FormatArchivePath(entry.path.value_or(""));
        // Anything not starting with "http" is taken as relative and joined to the base as plain
        // text, so the slash between them must come from one of the two.
        if (!address.starts_with("http"))
            address = cdnBaseUrl + address;
        Platform::Task<ArchivePtr> fetch = GetAssetBundleFromRemoteUrl(address);
        // Polled once per frame so that a failure can be read from IsFailed below and reported
        // along with the address.
        while (!fetch.IsDone()) {
            co_await Platform::NextFrame();
            if (!*alive)
                co_return;
        }
        if (fetch.IsFailed()) {
            Console::Error(fmt::format("Main::RunApp stopped: the download of {} failed", address));
            co_return;
        }
        ArchivePtr archive = fetch.Result();
        // The task ended normally but brought no archive. GetAssetBundleFromRemoteUrl has logged
        // the cause, so only the loading panel needs a message.
        if (!archive) {
            if (Popups* panel = Popups::Singleton())
                panel->SetText("error/resources-download-fail");
            co_return;
        }
        assetBundles[key] = std::move(archive);
        Request::assetBundlesConfig[key] = entry;
    }

    Request::useBundle = true;
    // Copies the map of shared pointers, so both sides refer to the same archives. Done before the
    // App is built, so that they are in place when it starts.
    Request::assetBundles = assetBundles;
    // On a first start app is still null, and EveryFrame checks both, so no update runs yet.
    playing = true;

    _Log("App start...");
    started = std::chrono::steady_clock::now();
    if (std::shared_ptr<App> previous = app) {
        // The old App is torn down completely before its successor is constructed.
        co_await Platform::GuardedAwait("App::Destroy", previous->Destroy());
        if (!*alive)
            co_return;
    }
    // Moves the description into the App; root must not be used after this.
    auto created = std::make_shared<App>(Structs::App::Config(1920, 1080, ""), std::move(*root));
    created->BeforeInit = [] {};
    created->AfterInit = [] {};
    created->Mounted = [] {};
    // The handler is stored in the App and captures this, so it tests the flag before calling into
    // a component that may be gone.
    std::weak_ptr<bool> living = m_alive;
    created->Exit = [this, living] {
        if (std::shared_ptr<bool> still = living.lock(); still && *still)
            OnAppExit();
    };
    // No wait lies between this line and Init, so no frame can update an App that is not yet
    // initialised.
    app = created;
    App::platform = platform;
    App::isRuntimeTilmoPlatform = IsInTilmoPlatofrm();
    Record("AppCtor", ElapsedMs(started));

    _Log("App start init..");
    started = std::chrono::steady_clock::now();
    created->Init();
    Record("AppInit", ElapsedMs(started));
    _Log("App started");
    // Hidden last, so the loading panel covers the screen until Init has returned.
    if (Popups* panel = Popups::Singleton())
        panel->Display(false, "default");
}

// ---- the start scene ----

Main& Main::CreateStartScene()
{
    Platform::Scene::NodeHandle root = View::Popup::PopupRoot::Build();
    root->SetPersistent(true);
    Platform::Scene::NodeHandle node = Platform::Scene::Node::Create("Main");
    node->SetPersistent(true);
    Main& main = node->AddComponent<Main>();
    // Set before the first update, when _Start looks the popups up through this handle. Both nodes
    // are persistent, so they survive scene loads until ExitToHost reverses that.
    main.popup = root;
    return main;
}

// ---- archives, restart, exit ----

void Main::ClearAssetbundles(bool unloadAllLoadedObjects)
{
    // With No, objects already loaded from the archives stay usable after the archives themselves
    // are unloaded.
    const auto objects =
        unloadAllLoadedObjects ? Platform::Archive::UnloadObjects::Yes : Platform::Archive::UnloadObjects::No;
    for (auto& [key, archive] : assetBundles)
        if (archive)
            archive->Unload(objects);
    assetBundles.clear();
    // The loader's copy and the entries that describe the archives go with them.
    Request::assetBundles.clear();
    Request::assetBundlesConfig.clear();
    _executeTime.clear();
}

// Takes over a "main" archive the caller has already loaded. It does nothing while playing;
// otherwise the old archives and App are dropped first.
void Main::Init(ArchivePtr archive)
{
    if (playing)
        return;
    for (auto& [key, loaded] : assetBundles)
        if (loaded)
            loaded->Unload(Platform::Archive::UnloadObjects::No);
    assetBundles.clear();
    app.reset();
    assetBundles["main"] = std::move(archive);
    // Forces hub mode, so that _Start skips its own loading and continues with the archive stored
    // above.
    isOverrideRuntimeTilmoPlatformBool = 1;
}

void Main::Restart()
{
    if (std::shared_ptr<App> previous = app)
        previous->Destroy().Detach();
    // With app empty, EveryFrame stops updating and the coming RunApp finds no previous App to
    // destroy a second time.
    app.reset();
    ClearAssetbundles(false);
    _Start().Detach();
}

void Main::OnAppExit()
{
    Console::Info("Exit");
    SaveSys();
    // Cleared after the save. From here pause, resume and quit no longer save, since this exit has
    // done it.
    playing = false;
    if (!IsInTilmoPlatofrm()) {
        Console::Info("Quit, is not platform");
        if (m_engine)
            m_engine->GetAppEvents().RequestQuit();
        return;
    }
    // The director raised the exit from inside a scene's job: it is torn down from the main queue,
    // once that call has returned.
    if (m_engine)
        m_engine->GetMainQueue().Post([this, living = std::weak_ptr<bool>(m_alive)] {
            // The component may be removed between posting and running, so the flag is tested
            // again on the main queue.
            if (std::shared_ptr<bool> still = living.lock(); still && *still)
                ExitToHost().Detach();
        });
}

Platform::Task<void> Main::ExitToHost()
{
    std::shared_ptr<bool> alive = m_alive;
    ClearAssetbundles(false);
    if (std::shared_ptr<App> previous = app) {
        // Cleared before the wait, so no frame updates an App that is being torn down; previous
        // keeps it alive until Destroy has finished.
        app.reset();
        co_await Platform::GuardedAwait("App::Destroy", previous->Destroy());
    }
    if (!*alive)
        co_return;
    // Comes after the teardown, so that nodes destroyed by it are freed as well.
    OnLowMemory();
    // The start scene goes with the host's scene load.
    GetNode().SetPersistent(false);
    // Persistence has to be withdrawn before the load below, or the popups would survive into the
    // host's scene.
    if (Platform::Scene::Node* root = popup.Get())
        root->SetPersistent(false);
    Platform::Scene::SceneManager::Load("Tilmo");
}

} // namespace Render
