/*
 * Plays the record's effects on a scene and, if the scene is being left by then, recycles it.
 * Execute starts this detached, while an untimed ExecuteAsync returns the task for the caller to
 * wait on.
 */
#include "Render/Scenes/Jobs/ZoSceneTransitionJob.h"

#include "Render/Scenes/ZoScene/ZoScene.h"

#include <exception>

namespace Render::Scenes::Jobs {

Platform::Task<void> ZoSceneTransitionJob::Transition(std::shared_ptr<ZoScene> scene)
{
    // The coroutine reads jobConfig through this object, so it holds a reference to stay valid
    // across the wait.
    std::shared_ptr<ZoJob> self = shared_from_this();
    std::exception_ptr failure;
    try {
        co_await scene->RunEffects(jobConfig.effects.value_or(std::vector<Structs::Game::Effect>{}));
    } catch (...) {
        // The failure is kept and rethrown at the end, so recycling happens first.
        failure = std::current_exception();
    }
    // Whatever ended the effects, a scene being left gives its elements and canvas back.
    const std::string& lifecycle = scene->CurrentLifecycle();
    if (lifecycle == "destroy" || lifecycle == "destroyed")
        scene->RecycleOrClear();
    if (failure)
        std::rethrow_exception(failure);
}

void ZoSceneTransitionJob::Execute(ZoScene& scene) { Transition(scene.shared_from_this()).Detach(); }

Platform::Task<void> ZoSceneTransitionJob::ExecuteAsync(std::shared_ptr<ZoScene> scene)
{
    if (IsTimed()) {
        StartTimer(scene);
        return Platform::Task<void>::Completed();
    }
    return Transition(std::move(scene));
}

} // namespace Render::Scenes::Jobs
