#include "Render/Scenes/Jobs/ZoSysJob.h"

#include "Render/Scenes/Jobs/Sys/ZoSysSubjobFactory.h"

namespace Render::Scenes::Jobs {

void ZoSysJob::Execute(ZoScene& scene)
{
    std::shared_ptr<Sys::ZoSysSubjob> subjob = Sys::ZoSysSubjobFactory::Create(jobConfig);
    if (!subjob)
        return;
    subjob->SetConfig(jobConfig);
    subjob->Execute(scene);
}

Platform::Task<void> ZoSysJob::ExecuteAsync(std::shared_ptr<ZoScene> scene)
{
    if (repeat == 0 && delay == 0 && !jobConfig.useAsync) {
        Execute(*scene);
        return Platform::Task<void>::Completed();
    }
    // No minimum interval; a repeat of -1 gives no loop count and so runs once.
    const int loops = repeat != 0 ? repeat + 1 : 1;
    StartSequence(scene, delay, loops <= 0 ? 1 : loops);
    return Platform::Task<void>::Completed();
}

} // namespace Render::Scenes::Jobs
