/*
 * Maps a record's type to a maker through a class-style name, builds and configures the job, and
 * runs it. RunJobAsync handles a single record and lets failures reach its caller. RunJobsAsync
 * goes through a nested list in order, waiting for each job's task before the next starts, and
 * ends with the scene-job step. All of them share one table of kinds, which Register and
 * Unregister change for later jobs.
 */
#include "Render/Scenes/Jobs/ZoJobFactory.h"

#include "Render/LogLog.h"
#include "Render/Scenes/Jobs/ZoAudioJob.h"
#include "Render/Scenes/Jobs/ZoAutoplayJob.h"
#include "Render/Scenes/Jobs/ZoBindJob.h"
#include "Render/Scenes/Jobs/ZoDbJob.h"
#include "Render/Scenes/Jobs/ZoDefaultJob.h"
#include "Render/Scenes/Jobs/ZoElementJob.h"
#include "Render/Scenes/Jobs/ZoIfJob.h"
#include "Render/Scenes/Jobs/ZoPackJob.h"
#include "Render/Scenes/Jobs/ZoPluginJob.h"
#include "Render/Scenes/Jobs/ZoPropJob.h"
#include "Render/Scenes/Jobs/ZoSceneTransitionJob.h"
#include "Render/Scenes/Jobs/ZoWebviewJob.h"
#include "Render/Scenes/Jobs/ZoSysJob.h"
#include "Render/Scenes/ZoScene/ZoScene.h"

#include "Platform/Core/Guard.h"

#include <cctype>
#include <stdexcept>

namespace Render::Scenes::Jobs {

// The table is built on the first call, so Register works even when called while other static
// objects are being initialised.
std::map<std::string, ZoJobFactory::Maker>& ZoJobFactory::Kinds()
{
    // The kinds of this folder; the others register when they are made.
    static std::map<std::string, Maker> kinds = {
        {GetJobName("element"), [] { return std::make_shared<ZoElementJob>(); }},
        {GetJobName("audio"), [] { return std::make_shared<ZoAudioJob>(); }},
        {GetJobName("bind"), [] { return std::make_shared<ZoBindJob>(); }},
        {GetJobName("default"), [] { return std::make_shared<ZoDefaultJob>(); }},
        {GetJobName("webview"), [] { return std::make_shared<ZoWebviewJob>(); }},
        {GetJobName("sceneTransition"), [] { return std::make_shared<ZoSceneTransitionJob>(); }},
        {GetJobName("prop"), [] { return std::make_shared<ZoPropJob>(); }},
        {GetJobName("plugin"), [] { return std::make_shared<ZoPluginJob>(); }},
        {GetJobName("pack"), [] { return std::make_shared<ZoPackJob>(); }},
        {GetJobName("if"), [] { return std::make_shared<ZoIfJob>(); }},
        {GetJobName("db"), [] { return std::make_shared<ZoDbJob>(); }},
        {GetJobName("autoplay"), [] { return std::make_shared<ZoAutoplayJob>(); }},
        {GetJobName("sys"), [] { return std::make_shared<ZoSysJob>(); }},
    };
    return kinds;
}

std::string ZoJobFactory::GetJobName(const std::string& type)
{
    // Must come first, as the code below writes to the first character.
    if (type.empty())
        throw std::invalid_argument("a job without a type");
    std::string capitalised = type;
    // The cast to unsigned char is needed because toupper is undefined for negative values.
    // "sceneTransition" gives "Render.Scenes.Jobs.SceneTransitionJob.ZoSceneTransitionJob".
    capitalised[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capitalised[0])));
    return "Render.Scenes.Jobs." + capitalised + "Job.Zo" + capitalised + "Job";
}

ZoJobFactory::Maker ZoJobFactory::Register(const std::string& type, Maker maker)
{
    // A new kind gets an empty slot here, so the returned maker is empty. For a known kind the
    // caller can register the returned maker again to restore it.
    Maker& slot = Kinds()[GetJobName(type)];
    return std::exchange(slot, std::move(maker));
}

void ZoJobFactory::Unregister(const std::string& type) { Kinds().erase(GetJobName(type)); }

std::shared_ptr<IJob> ZoJobFactory::NewJob(const Job& job)
{
    // A record without a type makes GetJobName throw, whereas an unknown type gives null. A kind
    // registered with an empty maker counts as unknown.
    const auto found = Kinds().find(GetJobName(job.type.value_or("")));
    if (found == Kinds().end() || !found->second)
        return nullptr;
    std::shared_ptr<IJob> made = found->second();
    made->SetConfig(job);
    return made;
}

// Scene and record are taken by value, so the coroutine keeps its own while it is suspended.
Platform::Task<void> ZoJobFactory::RunJobAsync(std::shared_ptr<ZoScene> scene, Job job)
{
    std::shared_ptr<IJob> made = NewJob(job);
    if (!made) {
        // A "scene" record without a maker is an expected case and leaves just a debug line, not
        // an error.
        if (job.type == "scene")
            LogLog::Debug("Cannot create new SceneJob", "Render/Scenes/Jobs/ZoJobFactory", "RunJobAsync");
        else
            LogLog::Error("Cannot create new job named " + job.type.value_or(""));
        co_return;
    }
    if (!made->IsActive())
        co_return;
    co_await made->ExecuteAsync(scene);
}

Platform::Task<void> ZoJobFactory::RunJobsAsync(std::shared_ptr<ZoScene> scene, std::vector<Job> jobs,
                                                std::string scope, Structs::Game::AppPack pack)
{
    // An empty list ends here, before the scene-job step.
    if (jobs.empty())
        co_return;
    for (const Job& record : jobs) {
        std::exception_ptr failure;
        try {
            // The pack is set on a copy, so the list passed to RunSceneJobs below keeps its
            // records as they came.
            Job copy = record;
            copy.__pack = pack;
            std::shared_ptr<IJob> made = NewJob(copy);
            // Unlike RunJobAsync, this skips an unknown kind without a log line. Timed jobs return
            // at once, so the list does not wait for their delay.
            if (made && made->IsActive())
                co_await made->ExecuteAsync(scene);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            LogLog::Error(Platform::DescribeException(failure));
    }
    // Reached even when jobs failed, since each failure was logged inside the loop.
    scene->RunSceneJobs(jobs, scope);
}

} // namespace Render::Scenes::Jobs
