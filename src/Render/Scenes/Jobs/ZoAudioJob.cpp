/*
 * Marks audio records to start playing before the scene is mounted, and hands all other audio work
 * to the shared scene helper. The marking changes the scene's working records in place, so objects
 * made from them afterwards see it.
 */
#include "Render/Scenes/Jobs/ZoAudioJob.h"

#include "Render/Scenes/Helpers/ZoSceneHelper.h"
#include "Render/Scenes/ZoScene/ZoScene.h"

#include <algorithm>

namespace Render::Scenes::Jobs {

void ZoAudioJob::Execute(ZoScene& scene)
{
    if (scene.CurrentLifecycle() != "beforeMount" || jobConfig.action != "playList") {
        Helpers::ZoSceneHelper::RunAudioJob(jobConfig);
        return;
    }
    const Structs::Game::List<std::string>& ids = jobConfig.payload->playList;
    if (!ids)
        return;
    // The payload's own id is not the records': merging it would rename every listed record.
    Structs::Game::Element patch = *jobConfig.payload;
    patch._cid.reset();
    const Structs::Game::List<Structs::Game::Element>& modelRecords = scene.Model().Elements();
    // An id must name a record in both the scene's model and its working list; otherwise it is
    // skipped and the rest of the list still runs.
    for (const std::string& id : *ids) {
        const auto named = [&](const Structs::Game::Element& record) { return record._cid && *record._cid == id; };
        if (!modelRecords || std::none_of(modelRecords->begin(), modelRecords->end(), named))
            continue;
        std::vector<Structs::Game::Element>& working = scene.WorkingElements();
        const auto record = std::find_if(working.begin(), working.end(), named);
        if (record == working.end())
            continue;
        Structs::Game::Element::Merge(*record, patch);
        // Set after the merge, so the flag ends up true whatever the payload brought along.
        record->isPlaying = true;
    }
}

} // namespace Render::Scenes::Jobs
