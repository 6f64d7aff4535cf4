#pragma once
// The start component of the player: it sits on the start scene's node "Main" beside the popup root,
// chooses and loads the archives, reads the game description from the archive "main", loads the
// further archives it lists (local, else downloaded through the versioned archive cache), hands them
// to the asset loader, builds and starts the one director, drives it every frame, writes the save
// file on pause, resume and quit, and on the story's exit returns to a host ("Tilmo", hub mode) or
// quits.
//
// Engine callbacks: attaching the component is its creation (the classic locale, the HTTP client and
// stores); its engine hooks give the first frame (`_Start`, or the partner start flow), every frame
// (Escape and the director's update) and the drawing pass (the debug overlay's seam); the engine's
// application events give pause, resume, quit and low memory.
//
// Everything runs on the main thread. The node and the popup root are persistent (the director loads
// its own engine scene); a hub exit hands them back to the host's scene load. The statics live for
// the whole run, across engine scene loads.
#include "Render/App/App.h"
#include "Render/Structs/Game/Build.h"

#include "Platform/Archive/Archive.h"
#include "Platform/Archive/ArchiveCache.h"
#include "Platform/Core/AppEvents.h"
#include "Platform/Core/Engine.h"
#include "Platform/Core/Task.h"
#include "Platform/Net/HttpClient.h"
#include "Platform/Scene/Node.h"
#include "Platform/Storage/Preferences.h"
#include "Platform/Storage/ProtectedStore.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Render {

class Main : public Platform::Scene::Component {
public:
    using ArchivePtr = std::shared_ptr<Platform::Archive::Archive>;
    // Durations of the start-up steps in insertion order.
    using ExecuteTimes = std::vector<std::pair<std::string, std::int64_t>>;

    // The settings of the build (MainSettings) unless a caller changes them before the first frame.
    Main();
    ~Main() override;

    // ---- fields
    std::string version;
    std::string updatedAt;
    std::string buildTime;
    std::string platform;
    std::string platformEnv;
    std::string platformGameId;
    bool isRuntimeTilmoPlatform = false;
    std::string assetBundleUrl;
    std::string cdnBaseUrl;
    Platform::Scene::NodeHandle popup;
    bool debugMode = false;
    std::string keydownStr;
    float debugModeButtonCooler = 0.5f;
    float debugModeButtonCount = 0;
    ExecuteTimes _executeTime;
    Platform::Scene::NodeHandle velkanSdkCanvas;

    // ---- process-wide state
    static inline std::string assetBundleLocalPath = "main.ab";
    static inline std::map<std::string, ArchivePtr> assetBundles;
    static inline std::shared_ptr<App> app;
    static inline bool playing = false;
    static inline std::int32_t isOverrideRuntimeTilmoPlatformBool = 0;

    // The read-only asset folder (the game folder of the command line).
    static inline std::filesystem::path streamingAssetsPath = ".";
    // Where downloaded further archives are cached; the persistent data folder's "AssetBundles"
    // when empty.
    static inline std::filesystem::path assetBundleCachePath;
    // The director's environment word handed to `App::env` and the log at creation: "dev" in a
    // development build, empty in a release one (the program's --debug sets "dev" for one run).
    static std::string& appEnv();

    // ---- seams of later pieces
    // The partner start flow of the "velkan" platform: it ends by calling `_Start`.
    static inline std::function<void(Main&)> velkanStartFlow;
    // The debug overlay: its tap gesture (every frame, before the director) and its drawing pass.
    static inline std::function<void(Main&)> debugTapGesture;
    static inline std::function<void(Main&)> debugGuiPass;

    // The start scene: the popup root (PopupRoot.h) and the node "Main" with this component, both
    // persistent. The component's first frame starts the player.
    static Main& CreateStartScene();

    // ---- operations
    static void Init(ArchivePtr archive);
    Platform::Task<void> _Start();
    Platform::Task<void> RunApp();
    Platform::Task<void> DownloadAndUseAssetBundle(std::string address);
    Platform::Task<ArchivePtr> GetAssetBundleFromRemoteUrl(std::string address);
    bool LoadLocalAssetBundle(const std::string& key, const std::filesystem::path& path);
    void ClearAssetbundles(bool unloadAllLoadedObjects);
    [[nodiscard]] bool IsInTilmoPlatofrm() const;
    void Restart();
    static void _Log(std::string_view message);
    void OnLowMemory();
    void OnAppExit();

    // The shared HTTP client the shell made (null before the component was attached).
    [[nodiscard]] static std::shared_ptr<Platform::Net::HttpClient> HttpClient();

    // "{0}" in an archive path becomes "android"; every other brace stays as it is.
    [[nodiscard]] static std::string FormatArchivePath(std::string_view path);
    // Whether an archive key can name a file in the asset folder (a plain file name).
    [[nodiscard]] static bool IsPlainArchiveKey(std::string_view key);
    // The duration recorded under `name`, if any.
    [[nodiscard]] std::optional<std::int64_t> ExecuteTime(std::string_view name) const;

protected:
    void OnAttached() override;
    void OnRemoved() override;

private:
    void FirstFrame();
    void EveryFrame();
    void OnPause();
    void OnResume();
    void OnQuit();
    void SaveSys();
    void Record(const std::string& name, std::int64_t milliseconds);
    Platform::Task<void> ExitToHost();
    [[nodiscard]] double NowMs() const;
    void DisplayStartPopups();

    Platform::Engine* m_engine = nullptr;
    std::vector<Platform::Engine::HookId> m_hooks;
    std::vector<Platform::AppEvents::Id> m_events;
    bool m_started = false;
    // Read by suspended routines after each wait: false once this component is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::unique_ptr<Platform::Archive::ArchiveCache> m_cache;

    static inline std::shared_ptr<Platform::Net::HttpClient> s_httpClient;
    static inline std::unique_ptr<Platform::Storage::ProtectedStore> s_protectedStore;
    static inline std::unique_ptr<Platform::Storage::Preferences> s_preferences;
};

} // namespace Render
