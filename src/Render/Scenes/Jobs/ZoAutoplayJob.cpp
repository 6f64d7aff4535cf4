/*
 * Copies the record's autoplay settings onto the scene; a missing type becomes an empty string,
 * and a missing delay is parsed from one.
 */
#include "Render/Scenes/Jobs/ZoAutoplayJob.h"

#include "Render/Scenes/ZoScene/ZoScene.h"
#include "Render/Utils/Number.h"

namespace Render::Scenes::Jobs {

void ZoAutoplayJob::Execute(ZoScene& scene)
{
    scene.autoplayByType = jobConfig.scene.autoplayByType.value_or("");
    scene.autoplayAdditionalDelay = Utils::Number::FromString(jobConfig.scene.autoplayAdditionalDelay.value_or(""));
}

} // namespace Render::Scenes::Jobs
