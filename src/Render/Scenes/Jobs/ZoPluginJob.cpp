/*
 * Forwards a plugin request to the callback held by the scene's model, after templating every
 * string inside the record's params, however deeply nested. With no callback set, the request is
 * dropped silently.
 */
#include "Render/Scenes/Jobs/ZoPluginJob.h"

#include "Render/Models/TypeString.h"
#include "Render/Scenes/ZoScene/ZoScene.h"

namespace Render::Scenes::Jobs {

Structs::Game::Json ZoPluginJob::FormatValue(Structs::Game::Json value, const JsonMap& propsT)
{
    if (value.is_string())
        return Models::TypeString::Stringlize(value.get<std::string>(), &propsT);
    if (value.is_array() || value.is_object())
        for (auto& member : value)
            member = FormatValue(std::move(member), propsT);
    return value;
}

void ZoPluginJob::Execute(ZoScene& scene)
{
    const std::string to = jobConfig.to.value_or("");
    // A close aimed at this scene's own id flags a full render before the callback is raised.
    if (jobConfig.action == "close" && to == scene.GetId())
        scene.needRenderAll = true;
    std::optional<JsonMap> parameters;
    if (jobConfig.paramsObj) {
        const JsonMap propsT = GetMergedPropsT(scene);
        // An empty params object still yields an engaged map, so the callback can tell it from
        // absent params.
        parameters.emplace();
        for (const auto& [name, value] : *jobConfig.paramsObj)
            (*parameters)[name] = FormatValue(value, propsT);
    }
    if (auto raise = scene.Model().RunPluginJob)
        raise(to, jobConfig, parameters);
}

} // namespace Render::Scenes::Jobs
