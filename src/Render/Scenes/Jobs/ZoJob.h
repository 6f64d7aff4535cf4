#pragma once
// The base of every job kind: the record, its delay and repeat, and the timer rule. A job with a
// repeat, a delay or `useAsync` runs on a tween sequence held by its scene (completed and killed when
// the scene is recycled) and its ExecuteAsync returns at once.
#include "Render/Scenes/Jobs/IJob.h"

namespace Render::Scenes::Jobs {

class ZoJob : public IJob, public std::enable_shared_from_this<ZoJob> {
public:
    using Job = Structs::Game::Job;
    using JsonMap = Structs::Game::JsonMap;

    [[nodiscard]] bool IsActive() const final { return jobConfig.IsActive(); }
    // Stores the record, reads delay and repeat (a repeat that is no number throws), then OnSetConfig.
    void SetConfig(const Job& job) final;
    void Execute(ZoScene&) override {}
    Platform::Task<void> ExecuteAsync(std::shared_ptr<ZoScene> scene) override;

    // The scene's props with the pack's `__props` laid over them (and the translated form).
    [[nodiscard]] JsonMap GetMergedProps(const ZoScene& scene) const { return GetMergedProps(scene, jobConfig); }
    [[nodiscard]] static JsonMap GetMergedProps(const ZoScene& scene, const Job& job);
    [[nodiscard]] JsonMap GetMergedPropsT(const ZoScene& scene) const;
    // The scene's uuid followed by the record's `_cid`; the `_cid` alone without a scene.
    [[nodiscard]] std::string GetHashKey(const ZoScene* scene) const;

    [[nodiscard]] const Job& Config() const { return jobConfig; }
    [[nodiscard]] float Delay() const { return delay; }
    [[nodiscard]] int Repeat() const { return repeat; }

protected:
    virtual void OnSetConfig(const Job&) {}
    // The timer rule; every override of ExecuteAsync falls back on it for timed jobs.
    [[nodiscard]] bool IsTimed() const { return repeat != 0 || delay != 0 || jobConfig.useAsync; }
    void StartTimer(const std::shared_ptr<ZoScene>& scene);
    // Execute after `seconds`, `loops` times (-1: for ever), on a sequence kept by the scene.
    void StartSequence(const std::shared_ptr<ZoScene>& scene, float seconds, int loops);

    Job jobConfig;
    float delay = 0;
    int repeat = 0;
};

} // namespace Render::Scenes::Jobs
