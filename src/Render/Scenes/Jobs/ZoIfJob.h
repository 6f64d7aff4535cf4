#pragma once
// The "if" kind: runs the jobs of the first branch that holds (else the `else` jobs) as a nested list
// in the pack the job runs in. Untimed, the list waits for them.
#include "Render/Scenes/Jobs/ZoJob.h"

namespace Render::Scenes::Jobs {

class ZoIfJob final : public ZoJob {
public:
    void Execute(ZoScene& scene) override;
    Platform::Task<void> ExecuteAsync(std::shared_ptr<ZoScene> scene) override;

private:
    Platform::Task<void> RunChosen(const std::shared_ptr<ZoScene>& scene);
};

} // namespace Render::Scenes::Jobs
