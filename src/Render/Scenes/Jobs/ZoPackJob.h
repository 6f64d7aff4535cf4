#pragma once
// The "pack" kind: runs the jobs of a pack (from the description's pack list, or a scene prop that
// holds one) as a nested list, with the pack's props resolved from the record's params. Each run
// resolves them into its own copy of the pack, so runs of the same pack never share props.
//
// Runs of one record in one scene are limited (whole UTC seconds on a clock tests may replace):
// with more than 10 stamps kept, a run less than 100 ms after the oldest is dropped.
#include "Render/Scenes/Jobs/ZoJob.h"

#include <functional>

namespace Render::Scenes::Jobs {

class ZoPackJob final : public ZoJob {
public:
    using Clock = std::function<double()>;

    void Execute(ZoScene& scene) override;
    Platform::Task<void> ExecuteAsync(std::shared_ptr<ZoScene> scene) override;

    [[nodiscard]] Structs::Game::AppPack GetPackObject(const ZoScene& scene) const;
    // Fills the pack's `__props` and `__propsT` from its definitions, the record's params and its `t`.
    void SetProps(Structs::Game::AppPack& pack) const;

    // The UTC time in seconds since 1970-01-01; null puts back the system clock.
    static void SetUtcClock(Clock clock);

private:
    // Records the run and tells whether it may go on.
    [[nodiscard]] bool PassRateLimit(ZoScene& scene) const;
    Platform::Task<void> RunPack(const std::shared_ptr<ZoScene>& scene);
};

} // namespace Render::Scenes::Jobs
