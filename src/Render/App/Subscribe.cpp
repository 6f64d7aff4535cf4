// The delegate handlers installed on every scene and plugin model, and the language change.
#include "Render/App/App.h"
#include "Render/LogLog.h"
#include "Render/Models/Db.h"

#include "Platform/Device/ScreenMode.h"

namespace Render {

namespace {

constexpr std::string_view Source = "Render/App/Subscribe";

} // namespace

// Assigns each delegate rather than adding to it, so subscribing a reused plugin model again
// replaces its old handlers. Those that capture the app are wrapped in Guard; the Error handler
// captures nothing and needs no wrapping.
void App::Subscribe(Models::AbstractBaseScene& sceneModel)
{
    sceneModel.RunPluginJob =
        Guard(std::function<void(const std::string&, const JobRecord&, const std::optional<JsonMap>&)>(
            [this](const std::string& id, const JobRecord& job, const std::optional<JsonMap>& parameters) {
                RunPluginJob(id, job, parameters);
            }));
    sceneModel.Next =
        Guard(std::function<void(const DispatchArgs&)>([this](const DispatchArgs& args) { Dispatcher(args); }));
    sceneModel.CgPlayback =
        Guard(std::function<void(const std::string&)>([this](const std::string& key) { CgPlayback(key); }));
    sceneModel.Screen = Guard(
        std::function<void(int, int, int)>([this](int type, int width, int height) { Screen(type, width, height); }));
    sceneModel.Language = Guard(std::function<void(const std::string&, const std::string&)>(
        [this](const std::string& action, const std::string& code) { Language(action, code); }));
    sceneModel.Exit = Guard(std::function<void()>([this] { OnExit(); }));
    sceneModel.Error = [] { LogLog::Debug("Error", Source, "Subscribe"); };
}

// Acts on type 2 alone and ignores the size asked for: the display's current resolution is applied
// as a full-screen window.
void App::Screen(int type, int, int)
{
    if (type != 2 || !screenMode)
        return;
    const Platform::Device::Resolution display = screenMode->CurrentResolution();
    // A refusal is logged and goes no further, so the caller does not learn of it.
    if (Platform::Status changed = screenMode->SetResolution(display, Platform::Device::WindowMode::FullScreenWindow);
        !changed)
        LogLog::Error(changed.Error());
}

void App::Language(const std::string& action, const std::string& code)
{
    if (action != "change")
        return;
    // Set before the loops, so that nothing they run still works with the old language.
    Models::Db::SetLanguage(code, code);
    // Walks a copy, because handlers run from here may open or close plugins and so change the
    // list. The scenes below are walked the same way.
    for (const PluginPtr& plugin : std::vector(plugins)) {
        if (!plugin)
            continue;
        plugin->SetProps();
        // Must be set before the call, as RerenderAll turns away a scene that does not carry the
        // flag.
        plugin->needRenderAll = true;
        RerenderAll(*plugin, true);
    }
    for (const ScenePtr& scene : std::vector(scenes)) {
        if (!scene)
            continue;
        scene->needRenderAll = true;
        RerenderAll(*scene, true);
    }
    // The sign-in popup and the offers depend on the language too, so they are checked again once
    // the new one is set.
    CheckIfPopupSignAd();
}

void App::RerenderAll(Scenes::ZoScene& scene, bool)
{
    if (scene.IsDestroyed() || !scene.needRenderAll)
        return;
    // FIXME: the element objects are rendered again here (with translation when asked) once a scene
    // can re-render itself; until then the request stays set for it.
}

} // namespace Render
