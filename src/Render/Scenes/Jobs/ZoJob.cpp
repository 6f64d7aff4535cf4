/*
 * Holds what job kinds share: reading the record, choosing between an immediate and a timed run,
 * and layering props. SetConfig must come before a run, because it fills the delay and repeat that
 * decide whether Execute is called at once or from a tween sequence.
 */
#include "Render/Scenes/Jobs/ZoJob.h"

#include "Render/LogLog.h"
#include "Render/Scenes/ZoScene/ZoScene.h"
#include "Render/Utils/Int32.h"
#include "Render/Utils/Number.h"

#include "Platform/Core/Engine.h"
#include "Platform/Tween/TweenManager.h"

#include <exception>

namespace Render::Scenes::Jobs {

void ZoJob::SetConfig(const Job& job)
{
    jobConfig = job;
    // The record gives milliseconds and the sequence wants seconds: "1500" becomes 1.5.
    delay = Utils::Float::FromString(job.delay.value_or("")) / 1000.0f;
    repeat = Utils::Int32::ConvertToIntWithRepeatLimits(job.repeat);
    // Called last, so an override already finds the record, delay and repeat in place.
    OnSetConfig(jobConfig);
}

Platform::Task<void> ZoJob::ExecuteAsync(std::shared_ptr<ZoScene> scene)
{
    if (!IsTimed())
        Execute(*scene);
    else
        StartTimer(scene);
    return Platform::Task<void>::Completed();
}

void ZoJob::StartTimer(const std::shared_ptr<ZoScene>& scene)
{
    // Many quick repeats are slowed to 60 a second: a delay of 0.005 with repeat 20 gives 21 runs
    // over about 0.35 seconds. Fewer than ten repeats keep their short delay.
    if (repeat >= 10 && delay < 0.016f)
        delay = 1.0f / 60.0f;
    // Repeat counts the runs after the first, so 0 gives one loop and 3 gives four; a negative
    // repeat loops for ever.
    StartSequence(scene, delay, repeat < 0 ? -1 : repeat + 1);
}

void ZoJob::StartSequence(const std::shared_ptr<ZoScene>& scene, float seconds, int loops)
{
    Platform::Engine* engine = Platform::Engine::Current();
    // Without an engine there is no tween manager, so the job is logged and dropped instead of
    // being run at once.
    if (!engine) {
        LogLog::Error("a timed job needs a running engine: " + jobConfig._cid.value_or(""));
        return;
    }
    std::shared_ptr<Platform::Sequence> sequence = engine->GetTweens().CreateSequence();
    // The job object lives as long as its sequence; the scene is only looked at while it lives.
    std::shared_ptr<ZoJob> self = shared_from_this();
    std::weak_ptr<ZoScene> weakScene = scene;
    // The interval stands before the callback, so the first run waits for the delay too.
    sequence->AppendInterval(seconds);
    sequence->AppendCallback([self, weakScene] {
        if (std::shared_ptr<ZoScene> alive = weakScene.lock())
            self->Execute(*alive);
    });
    sequence->SetLoops(loops);
    scene->AddTimer(sequence);
}

namespace {

// The scene's props with the pack's own laid over them, replacing entries of the same name.
ZoJob::JsonMap Overlay(const std::optional<ZoJob::JsonMap>& sceneProps, const std::optional<ZoJob::JsonMap>* packProps)
{
    // Scene props without a value become an empty map, so pack props still apply. With scene props
    // a=1, b=2 and pack props b=3 the result is a=1, b=3.
    ZoJob::JsonMap props = ZoScene::GetMergedProps(sceneProps).value_or(ZoJob::JsonMap {});
    if (packProps && *packProps)
        for (const auto& [name, value] : **packProps)
            props[name] = value;
    return props;
}

} // namespace

ZoJob::JsonMap ZoJob::GetMergedProps(const ZoScene& scene, const Job& job)
{
    return Overlay(scene.GetProps(), job.__pack.IsSet() ? &job.__pack->__props : nullptr);
}

ZoJob::JsonMap ZoJob::GetMergedPropsT(const ZoScene& scene) const
{
    return Overlay(scene.GetPropsT(), jobConfig.__pack.IsSet() ? &jobConfig.__pack->__propsT : nullptr);
}

std::string ZoJob::GetHashKey(const ZoScene* scene) const
{
    return (scene ? scene->uuid() : std::string()) + jobConfig._cid.value_or("");
}

} // namespace Render::Scenes::Jobs
