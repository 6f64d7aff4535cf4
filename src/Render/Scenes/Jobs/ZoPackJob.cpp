/*
 * Runs a pack's jobs as a nested list once the rate limit lets the run through. Both entry points
 * call PassRateLimit first; RunPack then looks the pack up by the record's key, resolves its props
 * and hands its jobs, together with the pack, to the job factory. The run stamps live in the
 * scene, so the limit spans separate runs, while the replaceable clock is one static shared by all
 * jobs of this kind.
 */
#include "Render/Scenes/Jobs/ZoPackJob.h"

#include "Render/Models/Game.h"
#include "Render/Scenes/Helpers/ZoSceneHelper.h"
#include "Render/Scenes/Jobs/ZoJobFactory.h"
#include "Render/Scenes/ZoScene/ZoScene.h"
#include "Render/Structs/RecordJson.h"

#include <chrono>
#include <cmath>

namespace Render::Scenes::Jobs {

namespace {

ZoPackJob::Clock& UtcClock()
{
    static ZoPackJob::Clock clock;
    return clock;
}

double NowSeconds()
{
    if (UtcClock())
        return UtcClock()();
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

} // namespace

void ZoPackJob::SetUtcClock(Clock clock) { UtcClock() = std::move(clock); }

bool ZoPackJob::PassRateLimit(ZoScene& scene) const
{
    // Rounding to whole seconds makes differences between stamps multiples of 1000. With a limit
    // of 100 ms, 12.6 s and 13.4 s both become 13000 and count as the same moment.
    const long long now = std::llround(NowSeconds()) * 1000;
    std::vector<long long>& stamps = scene.maximumCallStackSizeCount[GetHashKey(&scene)];
    // The comparison is strict: with a maximum of 10, eleven runs in one second pass and the
    // twelfth is refused. A refused run leaves no stamp.
    if (static_cast<int>(stamps.size()) > scene.maximumCallStackSizeRateLimitMax) {
        if (now - stamps.front() < scene.maximumCallStackSizeRateLimitTimeMs)
            return false;
        // One stamp leaves for the one added below, so the list stops growing at maximum plus one.
        stamps.erase(stamps.begin());
    }
    stamps.push_back(now);
    return true;
}

Structs::Game::AppPack ZoPackJob::GetPackObject(const ZoScene& scene) const
{
    const std::string key = jobConfig.key.value_or("");
    if (key.empty())
        return {};
    if (const auto& packs = Models::Game::staticData.app.packs)
        for (const Structs::Game::AppPack& pack : *packs)
            if (pack._cid == key)
                return pack;
    // The pack list is searched first, so a scene prop of the same name is used only when no pack
    // has that id.
    if (const std::optional<JsonMap>& props = scene.GetProps()) {
        const auto found = props->find(key);
        if (found != props->end() && found->second.is_object())
            return Structs::RecordFromJson<Structs::Game::AppPack>(found->second, "pack prop " + key);
    }
    return {};
}

void ZoPackJob::SetProps(Structs::Game::AppPack& pack) const
{
    JsonMap resolved;
    const JsonMap* parameters = jobConfig.paramsObj ? &*jobConfig.paramsObj : nullptr;
    pack.__propsT = Helpers::ZoSceneHelper::SetProps(resolved, pack.props, parameters, pack.t);
    pack.__props = std::move(resolved);
}

Platform::Task<void> ZoPackJob::RunPack(const std::shared_ptr<ZoScene>& scene)
{
    // The pack is this run's own copy: its resolved props belong to this run alone.
    Structs::Game::AppPack pack = GetPackObject(*scene);
    if (!pack.jobs || pack.jobs->empty() || pack.type.value_or("").empty())
        return Platform::Task<void>::Completed();
    SetProps(pack);
    // The jobs are copied out because the pack itself is moved into the same call.
    std::vector<Job> jobs = *pack.jobs;
    return ZoJobFactory::RunJobsAsync(scene, std::move(jobs), "element", std::move(pack));
}

void ZoPackJob::Execute(ZoScene& scene)
{
    if (PassRateLimit(scene))
        RunPack(scene.shared_from_this()).Detach();
}

Platform::Task<void> ZoPackJob::ExecuteAsync(std::shared_ptr<ZoScene> scene)
{
    if (!PassRateLimit(*scene))
        return Platform::Task<void>::Completed();
    // The stamp is already taken here, so setting up a timed run counts towards the limit.
    if (IsTimed()) {
        StartTimer(scene);
        return Platform::Task<void>::Completed();
    }
    return RunPack(scene);
}

} // namespace Render::Scenes::Jobs
