#pragma once
// The "sys" job: one system command (save, load, restart, settings, CG, exit...) carried out by a
// subjob made for the run. Timed runs have no minimum interval, and a repeat of -1 runs once.
#include "Render/Scenes/Jobs/ZoJob.h"

namespace Render::Scenes::Jobs {

class ZoSysJob : public ZoJob {
public:
    void Execute(ZoScene& scene) override;
    Platform::Task<void> ExecuteAsync(std::shared_ptr<ZoScene> scene) override;
};

} // namespace Render::Scenes::Jobs
