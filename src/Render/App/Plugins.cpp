// The plugin host: plugins opened, updated and closed by id, their canvas orders, and Escape.
#include "Render/App/App.h"
#include "Render/Components/GameObjects/ZoGameObject.h"
#include "Render/LogLog.h"

#include "Platform/Widgets/Canvas.h"

#include <algorithm>

namespace Render {

// Carries out one job on the plugin with this id. "open" builds it through OpenPlugin, or, when it
// is already open, only merges the parameters into the open one. "close" needs an open plugin, and
// other actions do nothing.
void App::RunPluginJob(const std::string& pluginId, const JobRecord& job, const std::optional<JsonMap>& parameters)
{
    if (!model)
        return;
    // A plugin id that names no record does nothing (the model says so at debug level).
    const SceneRecord record = model->FindPluginByUuid(pluginId);
    if (!Structs::Game::IsNotBlank(record.id))
        return;
    const std::string action = job.action.value_or("");
    const PluginPtr open = FindPluginByUuid(pluginId);
    if (action == "open") {
        if (!open) {
            OpenPlugin(*record.id, job, parameters);
        } else if (parameters) {
            Models::AbstractBaseScene& pluginModel = open->Model();
            // The merge writes through the optional, so it must hold a map first. A name already
            // there gets the new value and the others stay: {a:1, b:2} merged with {b:3} gives
            // {a:1, b:3}.
            if (!pluginModel.Parameters)
                pluginModel.Parameters = JsonMap{};
            for (const auto& [name, value] : *parameters)
                (*pluginModel.Parameters)[name] = value;
            open->SetProps();
            RerenderAll(*open, false);
        }
    } else if (action == "close" && open) {
        ClosePlugin(open);
    }
}

// Models outlive their plugins: the model of an id is kept in _pluginModels and used again at the
// next opening, while the ZoPlugin around it is built anew.
void App::OpenPlugin(const std::string& pluginId, const JobRecord& job, const std::optional<JsonMap>& parameters)
{
    auto found =
        std::find_if(_pluginModels.begin(), _pluginModels.end(),
                     [&](const std::shared_ptr<Models::Plugin>& each) { return each && each->Uuid() == pluginId; });
    std::shared_ptr<Models::Plugin> pluginModel;
    if (found != _pluginModels.end()) {
        pluginModel = *found;
    } else {
        pluginModel = std::make_shared<Models::Plugin>(model->FindPluginByUuid(pluginId));
        _pluginModels.push_back(pluginModel);
    }
    // Replaced as a whole, even by an empty optional, so a reused model does not carry the
    // parameters of its last opening into this one.
    pluginModel->Parameters = parameters;
    pluginModel->Job = job;
    // The model needs its delegates before the plugin starts, because starting may already raise
    // jobs through them.
    Subscribe(*pluginModel);

    DispatchPayload payload;
    payload.width = config.width;
    payload.height = config.height;
    auto plugin = std::make_shared<Scenes::ZoPlugin>(this, pluginModel, payload);
    // The plugin stores the PostMounted handler itself; a strong pointer captured there would be a
    // cycle and keep the plugin alive for good.
    std::weak_ptr<Scenes::ZoPlugin> weak = plugin;
    plugin->FireWatchHandler =
        Guard(std::function<void(const std::string&)>([this](const std::string& path) { WatchHandler(path); }));
    // Once mounted, a plugin whose id contains "option" takes the menu element of the scene canvas
    // under its own canvas. For other ids, or when either node is missing, the menu stays where it
    // is.
    plugin->PostMounted = Guard(std::function<void(const std::string&)>([this, weak](const std::string&) {
        const PluginPtr self = weak.lock();
        if (!self || self->GetId().find("option") == std::string::npos || !sceneCanvas)
            return;
        const ElementPtr menu = sceneCanvas->Elements.GetElement("scene_el_menu");
        Platform::Scene::Node* node = menu ? menu->GetGameObject().Get() : nullptr;
        Platform::Scene::Node* target = self->Canvas() ? self->Canvas()->Sub().Get() : nullptr;
        if (node && target)
            node->SetParent(target, Platform::Scene::KeepWorld::No);
    }));
    // The callback runs at once and is handed an action that does nothing, so whoever asks for a
    // snapshot is not left waiting.
    plugin->OnSnapshot = [](std::function<void(std::function<void()>)> callback) {
        if (callback)
            callback([] {});
    };
    // Comes after the delegates are set, so that what happens during the start finds them in
    // place.
    plugin->SetAndStart();
    plugin->isCgPlaying = isCgPlaying;
    // From here on FindPluginByUuid finds the plugin and WatchHandler reaches it.
    plugins.push_back(plugin);
    // One above the highest counted order puts the new plugin in front: with 200 as the highest
    // and a job order of 5 it gets 206.
    if (plugin->Canvas())
        plugin->Canvas()->SetSortingOrder(GetPluginSortOrderMax(job.__sortOrder) + 1);
}

// Closing runs in steps: Destroy, then the exit transition, then removal from the list. Until the
// last step the plugin is still in `plugins` and counts as open for FindPluginByUuid.
void App::ClosePlugin(const PluginPtr& plugin)
{
    std::erase_if(m_closingPlugins, [](const std::weak_ptr<Scenes::ZoPlugin>& each) { return each.expired(); });
    const bool closing =
        std::any_of(m_closingPlugins.begin(), m_closingPlugins.end(),
                    [&](const std::weak_ptr<Scenes::ZoPlugin>& each) { return each.lock() == plugin; });
    // Its destroy lists run once: a second close while the first is under way is ignored.
    if (closing)
        return;
    // The mark is a weak pointer, so it does not prolong the plugin's life.
    m_closingPlugins.push_back(plugin);
    std::weak_ptr<Scenes::ZoPlugin> weak = plugin;
    // The locked pointer keeps the plugin alive while it is erased, as the list may hold the last
    // other reference.
    std::function<void()> removed = Guard(std::function<void()>([this, weak] {
        const PluginPtr self = weak.lock();
        if (!self)
            return;
        std::erase(plugins, self);
        std::erase_if(m_closingPlugins, [&](const std::weak_ptr<Scenes::ZoPlugin>& each) {
            return each.expired() || each.lock() == self;
        });
    }));
    plugin
        ->Destroy([weak, removed] {
            // Started from the callback of Destroy, so the transition does not begin before
            // Destroy calls back. A plugin that is gone by then has nothing left to play.
            if (const PluginPtr self = weak.lock())
                self->ExitTransition(removed).Detach();
        })
        .Detach();
}

// Null when no plugin with this id is open; callers use that as the test for "open".
App::PluginPtr App::FindPluginByUuid(const std::string& id) const
{
    for (const PluginPtr& plugin : plugins)
        if (plugin && plugin->GetId() == id)
            return plugin;
    return nullptr;
}

int App::GetPluginSortOrderMax(int specSortOrder) const
{
    // Starting from the base order means that with no plugins open the result is the base plus the
    // given order.
    std::int64_t highest = _basePluginSortingOrder;
    for (const PluginPtr& plugin : plugins) {
        if (!plugin || !plugin->Canvas())
            continue;
        const int order = plugin->Canvas()->SortingOrder();
        // An order of 30001 or more counts as the base, so one plugin placed very high does not
        // lift those opened after it. With orders 120 and 30001 and a base below 120, the highest
        // is 120.
        highest = std::max<std::int64_t>(highest, order >= 30001 ? _basePluginSortingOrder : order);
    }
    // Summed wide and kept in the canvas range; plugins at the top order draw in opening order.
    const std::int64_t sum = static_cast<std::int64_t>(specSortOrder) + highest;
    // The upper bound is one short of the canvas maximum because OpenPlugin adds 1 to the result.
    return static_cast<int>(std::clamp<std::int64_t>(sum, Platform::Widgets::Canvas::MinSortingOrder,
                                                     Platform::Widgets::Canvas::MaxSortingOrder - 1));
}

// Goes through the delegate that Subscribe put on the scene's model. No parameters are passed, so
// "open" leaves an already open plugin as it is.
void App::RaisePluginJob(const ScenePtr& scene, const std::string& pluginId, const std::string& action)
{
    if (!scene)
        return;
    JobRecord job;
    job.action = action;
    // The delegate may replace itself: raise a copy.
    auto raise = scene->Model().RunPluginJob;
    if (raise)
        raise(pluginId, job, std::nullopt);
}

// Toggles the menu: closes it when open, opens it otherwise.
void App::OnKeypressEscape()
{
    if (!sceneCanvas)
        return;
    RaisePluginJob(sceneCanvas, "menu", FindPluginByUuid("menu") ? "close" : "open");
}

} // namespace Render
