#pragma once
// One sys command: a subjob made for every run of a "sys" job, configured with its record.
#include "Render/Scenes/Jobs/IJob.h"

namespace Render::Scenes::Jobs::Sys {

class ZoSysSubjob : public IJob {
public:
    using Job = Structs::Game::Job;
    using JobArgs = Structs::Game::JobArgs;

    [[nodiscard]] bool IsActive() const final { return jobConfig.IsActive(); }
    void SetConfig(const Job& job) final
    {
        jobConfig = job;
        OnSetConfig(jobConfig);
    }
    void Execute(ZoScene&) override {}
    Platform::Task<void> ExecuteAsync(std::shared_ptr<ZoScene> scene) override;
    virtual void OnSetConfig(const Job&) {}

    // The record's arguments with code, key, open, volume, type, width, height, delay and checkpoint
    // templated with the scene's props overlaid with the pack's; the others as written.
    [[nodiscard]] static JobArgs GetArgs(const ZoScene& scene, const Job& job);
    [[nodiscard]] static std::string GetKey(const ZoScene& scene, const Job& job);

    Job jobConfig;
};

} // namespace Render::Scenes::Jobs::Sys
