#pragma once
// The "sceneTransition" kind: runs its effects on the scene root; when they end (finished, killed
// or failed) and the scene is being destroyed, the scene is recycled: its elements destroyed and its
// canvas given back. Untimed, the list waits for that.
#include "Render/Scenes/Jobs/ZoJob.h"

namespace Render::Scenes::Jobs {

class ZoSceneTransitionJob final : public ZoJob {
public:
    void Execute(ZoScene& scene) override;
    Platform::Task<void> ExecuteAsync(std::shared_ptr<ZoScene> scene) override;

private:
    Platform::Task<void> Transition(std::shared_ptr<ZoScene> scene);
};

} // namespace Render::Scenes::Jobs
