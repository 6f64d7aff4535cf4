#pragma once
// Job kinds by class name, and the two runners: one job of a scene's own list, and a nested list
// (packs, conditions, bindings) that logs a failing job and goes on with the next.
#include "Render/Scenes/Jobs/IJob.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Render::Scenes::Jobs {

class ZoJobFactory {
public:
    using Job = Structs::Game::Job;
    using Maker = std::function<std::shared_ptr<IJob>()>;

    // "Render.Scenes.Jobs.{0}Job.Zo{0}Job" with the type's first character upper-cased. An empty
    // type throws std::invalid_argument.
    [[nodiscard]] static std::string GetJobName(const std::string& type);
    // Registers a kind under its type word (any first letter case); returns the previous maker.
    static Maker Register(const std::string& type, Maker maker);
    static void Unregister(const std::string& type);
    // The job made from the record and configured with it; null for a type without a kind.
    [[nodiscard]] static std::shared_ptr<IJob> NewJob(const Job& job);

    // One job of a scene's list; what the job throws fails the task.
    static Platform::Task<void> RunJobAsync(std::shared_ptr<ZoScene> scene, Job job);
    // A nested list: each record with `__pack` set to the pack, a failing job logged; then the
    // scene-job step of the list with the scope.
    static Platform::Task<void> RunJobsAsync(std::shared_ptr<ZoScene> scene, std::vector<Job> jobs, std::string scope,
                                             Structs::Game::AppPack pack);

private:
    static std::map<std::string, Maker>& Kinds();
};

} // namespace Render::Scenes::Jobs
