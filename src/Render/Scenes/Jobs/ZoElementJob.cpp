/*
 * Prepares an element record and hands it to the scene helper, together with callbacks into the
 * scene, its elements, working records, lifecycle, props and design size. The helper does the
 * actual change; this code then marks the scene for a re-render.
 */
#include "Render/Scenes/Jobs/ZoElementJob.h"

#include "Render/Scenes/Helpers/ZoSceneHelper.h"
#include "Render/Scenes/ZoScene/ZoScene.h"

#include <algorithm>

namespace Render::Scenes::Jobs {

namespace {

// Removes a list whose entries are all blank, so it counts as not given. One filled entry keeps
// the whole list: two blank skins are dropped, a blank one and "red" both stay. An empty list is
// kept, which needs the explicit check because all_of holds for it.
template <class Item, class Blank>
void DropWhenAllBlank(Structs::Game::List<Item>& list, Blank blank)
{
    if (list && !list->empty() && std::all_of(list->begin(), list->end(), blank))
        list.reset();
}

} // namespace

void ZoElementJob::Execute(ZoScene& scene)
{
    using Helpers::ZoSceneHelper;
    // The blank lists are dropped from a copy, so the job's own record stays unchanged for
    // repeated runs.
    Job job = jobConfig;
    Structs::Game::Element& payload = *job.payload;
    DropWhenAllBlank(payload.anims,
                     [](const Structs::Game::ElementAnim& anim) { return !Structs::Game::IsNotBlank(anim.key); });
    DropWhenAllBlank(payload.skins, [](const std::string& skin) { return Structs::Game::IsBlank(skin); });

    // The callbacks share ownership of the scene, so it lives as long as anything that keeps one
    // of them.
    std::shared_ptr<ZoScene> self = scene.shared_from_this();
    const ZoSceneHelper::PrepareElementEffectsFunc prepare = [self](const ZoSceneHelper::ElementPtr& element,
                                                                    const std::vector<Structs::Game::Effect>& effects) {
        return self->PrepareElementEffects(element, effects);
    };
    const ZoSceneHelper::AddGameObjectFunc add = [self](const Structs::Game::Element& record) {
        return self->AddGameObject(record);
    };
    const ZoSceneHelper::RunJobsFunc run = [self](std::vector<Job> jobs) {
        return self->RunJobsAsync(std::move(jobs));
    };
    const std::optional<JsonMap>& props = scene.GetProps();
    ZoSceneHelper::RunElementJob(prepare, add, run, scene.Elements, scene.WorkingElements(), scene.CurrentLifecycle(),
                                 props ? &*props : nullptr, job, static_cast<float>(scene.DesignWidth()),
                                 static_cast<float>(scene.DesignHeight()));
    scene.needRenderAll = true;
}

} // namespace Render::Scenes::Jobs
