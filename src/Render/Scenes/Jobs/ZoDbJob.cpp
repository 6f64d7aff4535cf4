/*
 * Resolves the target path with the merged props, puts path props into a text source, has the
 * database model write the value, then fires the path's watchers and marks the scene for a
 * re-render. The watchers come after the write, so they are not told of a value still to be
 * stored.
 */
#include "Render/Scenes/Jobs/ZoDbJob.h"

#include "Render/Models/Db.h"
#include "Render/Models/TypeString.h"
#include "Render/Scenes/ZoScene/ZoScene.h"

namespace Render::Scenes::Jobs {

void ZoDbJob::Execute(ZoScene& scene)
{
    if (!jobConfig.to || jobConfig.to->empty() || scene.skipDBJob)
        return;
    const JsonMap parameters = GetMergedProps(scene);
    jobConfig.to = Models::TypeString::Stringlize(*jobConfig.to, &parameters);
    // A template that gives no path writes nothing.
    if (jobConfig.to->empty())
        return;

    // A pack may take a database path as a prop ("dbPathFor...") and name it inside its formulas.
    const Structs::Game::JsonValue& from = jobConfig.from.from;
    if (from && from->is_string() && jobConfig.__pack.IsSet() && jobConfig.__pack->props) {
        std::string text = from->get<std::string>();
        const auto& definitions = *jobConfig.__pack->props;
        for (const auto& [name, value] : parameters) {
            const auto definition = definitions.find(name);
            if (name.empty() || definition == definitions.end() ||
                definition->second.type.value_or("").find("dbPathFor") == std::string::npos)
                continue;
            // Text goes in as it is, since dumping it as JSON would add quotes inside the formula;
            // other values go in as JSON.
            const std::string replacement = value.is_string() ? value.get<std::string>() : value.dump();
            // The search resumes behind the inserted text, so a value containing its own name is
            // not expanded again: "slot+1" with slot as "db.slot" becomes "db.slot+1" and the
            // search goes on at 7. An empty name, skipped above, would match for ever.
            for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + replacement.size()))
                text.replace(at, name.size(), replacement);
        }
        jobConfig.from.from = Structs::Game::Json(text);
    }

    (void)Models::Db::RunJob(jobConfig, &parameters, scene.isCgPlaying);
    scene.FireWatchHandler(*jobConfig.to);
    scene.needRenderAll = true;
}

} // namespace Render::Scenes::Jobs
