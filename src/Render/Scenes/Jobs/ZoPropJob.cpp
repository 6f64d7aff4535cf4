#include "Render/Scenes/Jobs/ZoPropJob.h"

#include "Render/Models/TypeString.h"
#include "Render/Scenes/ZoScene/ZoScene.h"

namespace Render::Scenes::Jobs {

namespace {

// A JSON string as its text; another value as JSON; nothing as the empty text.
std::string TextOf(const Structs::Game::JsonValue& value)
{
    if (!value || value->is_null())
        return {};
    return value->is_string() ? value->get<std::string>() : value->dump();
}

} // namespace

void ZoPropJob::Execute(ZoScene& scene)
{
    const std::string name = jobConfig.to.value_or("");
    if (name.empty())
        return;
    const JsonMap parameters = GetMergedProps(scene);
    scene.SetProp(name, Models::TypeString::Stringlize(TextOf(jobConfig.from.from), &parameters));
    scene.needRenderAll = true;
}

} // namespace Render::Scenes::Jobs
