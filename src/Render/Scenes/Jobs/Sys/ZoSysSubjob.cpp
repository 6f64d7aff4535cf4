/*
 * Gives the sys commands their common run and argument handling: the command's work is done at
 * once and the returned task is already complete, so a caller does not wait for anything the
 * command puts off.
 */
#include "Render/Scenes/Jobs/Sys/ZoSysSubjob.h"

#include "Render/Models/TypeString.h"
#include "Render/Scenes/Jobs/ZoJob.h"
#include "Render/Scenes/ZoScene/ZoScene.h"

namespace Render::Scenes::Jobs::Sys {

Platform::Task<void> ZoSysSubjob::ExecuteAsync(std::shared_ptr<ZoScene> scene)
{
    Execute(*scene);
    return Platform::Task<void>::Completed();
}

ZoSysSubjob::JobArgs ZoSysSubjob::GetArgs(const ZoScene& scene, const Job& job)
{
    // Works on a copy, so the record keeps its templates and the next run resolves them against
    // the props of that time.
    JobArgs args = job.args.get();
    const Structs::Game::JsonMap parameters = ZoJob::GetMergedProps(scene, job);
    // An argument that is absent stays absent, which lets a command tell it from a given one.
    for (Structs::Game::Text* text : {&args.code, &args.key, &args.open, &args.volume, &args.type, &args.width,
                                      &args.height, &args.delay, &args.checkpoint})
        if (text->has_value())
            *text = Models::TypeString::Stringlize(text->value_or(""), &parameters);
    return args;
}

std::string ZoSysSubjob::GetKey(const ZoScene& scene, const Job& job) { return GetArgs(scene, job).key.value_or(""); }

} // namespace Render::Scenes::Jobs::Sys
