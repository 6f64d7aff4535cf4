/*
 * Has the scene model choose the branch's jobs from the merged props and runs them through the
 * factory. The two entry points differ in waiting: Execute lets the run go on by itself, while an
 * untimed ExecuteAsync returns its task to the caller.
 */
#include "Render/Scenes/Jobs/ZoIfJob.h"

#include "Render/Models/Scene.h"
#include "Render/Scenes/Jobs/ZoJobFactory.h"
#include "Render/Scenes/ZoScene/ZoScene.h"

namespace Render::Scenes::Jobs {

Platform::Task<void> ZoIfJob::RunChosen(const std::shared_ptr<ZoScene>& scene)
{
    const JsonMap parameters = GetMergedProps(*scene);
    Structs::Game::List<Job> chosen = Models::Scene::RunIfJobs(std::vector<Job>{jobConfig}, &parameters);
    if (!chosen || chosen->empty())
        return Platform::Task<void>::Completed();
    return ZoJobFactory::RunJobsAsync(scene, std::move(*chosen), "element", *jobConfig.__pack);
}

void ZoIfJob::Execute(ZoScene& scene) { RunChosen(scene.shared_from_this()).Detach(); }

Platform::Task<void> ZoIfJob::ExecuteAsync(std::shared_ptr<ZoScene> scene)
{
    // Timed records follow the base rule; the timer later calls Execute, so the list does not wait
    // for the chosen jobs.
    if (IsTimed()) {
        StartTimer(scene);
        return Platform::Task<void>::Completed();
    }
    return RunChosen(scene);
}

} // namespace Render::Scenes::Jobs
