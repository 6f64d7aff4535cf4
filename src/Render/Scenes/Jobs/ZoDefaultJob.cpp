/*
 * Passes an event record on to the job registered as "bind", working on a retyped copy.
 */
#include "Render/Scenes/Jobs/ZoDefaultJob.h"

#include "Render/LogLog.h"
#include "Render/Scenes/Jobs/ZoJobFactory.h"

namespace Render::Scenes::Jobs {

void ZoDefaultJob::Execute(ZoScene& scene)
{
    if (!jobConfig.eventName || jobConfig.eventName->empty())
        return;
    Job binding = jobConfig;
    binding.type = std::string("bind");
    std::shared_ptr<IJob> bind = ZoJobFactory::NewJob(binding);
    if (!bind) {
        LogLog::Error("Cannot create new job named bind");
        return;
    }
    // Execute is called directly because this job's timer has already been served; ExecuteAsync
    // would apply the delay and repeat again.
    bind->Execute(scene);
}

} // namespace Render::Scenes::Jobs
