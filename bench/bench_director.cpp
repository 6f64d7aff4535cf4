// The director's frame with 8 open plugins, 32 audio objects and 200 watch entries fed by the
// play-time counter: `App::Update` against the same frame's work called directly (every audio
// object's Update, every plugin's and the scene's Update, the watchers of the two play-time keys
// when their values change), in the same run (target: at most 1.1 times), with its share of the
// 16.7 ms frame beside it.
#include "Render/App/App.h"
#include "Render/Components/GameObjects/ZoGameObject.h"
#include "Render/Database/LocalDb.h"
#include "Render/Models/Db.h"
#include "Render/Scenes/Helpers/ZoSceneHelper.h"
#include "Render/Scenes/Jobs/ZoJob.h"
#include "Render/Scenes/Jobs/ZoJobFactory.h"

#include "Platform/Core/Engine.h"
#include "Platform/Input/Input.h"

#include "BenchRatio.h"
#include "BenchStory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

constexpr int PluginCount = 8;
constexpr int AudioCount = 32;
constexpr int WatchCount = 200;

using Render::Structs::Game::Job;
using Render::Structs::Game::Scene;

std::int64_t g_audioUpdates = 0;
std::int64_t g_watchRuns = 0;

class AudioStub : public Render::Components::GameObjects::ZoGameObject {
public:
    AudioStub(Render::Scenes::ZoScene& scene, const Element& record) : ZoGameObject(&scene, record)
    {
        zoType = "music";
        Init();
    }
    void Update() override { ++g_audioUpdates; }
};

// What a watcher of the play time does here: counts.
class CountJob : public Render::Scenes::Jobs::ZoJob {
public:
    void Execute(Render::Scenes::ZoScene&) override { ++g_watchRuns; }
};

// A watcher of the milliseconds (every tenth one of the seconds).
Job Watcher(int index)
{
    Job job;
    job._cid = "w" + std::to_string(index);
    job.type = "element";
    job.payload->text = index % 10 == 0 ? "${sys.env.playtime}" : "${sys.env.playtimeMs}";
    return job;
}

Render::Structs::Game::Root Description()
{
    Render::Structs::Game::Root root;
    root.app.uuid = "bench-director";
    root.app.default_lang = "en";
    // The watchers are shared out: 40 on the scene, 20 on each plugin.
    int next = 0;
    const auto watchers = [&next](int count) {
        std::vector<Job> jobs;
        for (int index = 0; index < count; ++index)
            jobs.push_back(Watcher(next++));
        return jobs;
    };
    Scene home;
    home.uuid = "home";
    home.type = "stay";
    home.seq = 0;
    home.watch = watchers(WatchCount - PluginCount * 20);
    root.scenes = std::vector {home};
    root.plugins.emplace();
    for (int index = 0; index < PluginCount; ++index) {
        Scene plugin;
        plugin.id = "plugin-" + std::to_string(index);
        plugin.watch = watchers(20);
        root.plugins->push_back(std::move(plugin));
    }
    return root;
}

struct DirectorRun {
    Platform::Engine engine;
    Platform::Input::Input input;
    std::unique_ptr<Render::App> app;

    DirectorRun()
    {
        Bench::UseDataFolder("director");
        Render::Scenes::Jobs::ZoJobFactory::Register("element", [] { return std::make_shared<CountJob>(); });
        app = std::make_unique<Render::App>(Render::Structs::App::Config(1920, 1080, ""), Description());
        app->Init();
        Render::Models::Db::SetLanguage("en", "en");
        engine.RunFrames(2);
        for (int index = 0; index < PluginCount; ++index) {
            Job open;
            open.action = "open";
            app->sceneCanvas->Model().RunPluginJob("plugin-" + std::to_string(index), open, std::nullopt);
        }
        for (int index = 0; index < AudioCount; ++index) {
            Render::Structs::Game::Element record;
            record._cid = "audio-" + std::to_string(index);
            Render::App::audios.push_back(std::make_shared<AudioStub>(*app->sceneCanvas, record));
        }
        // The plugins start 10 ms after they open and mount in their first updates.
        for (int frame = 0; frame < 10; ++frame) {
            engine.RunFrame();
            app->Update();
        }
        input.BeginFrame();
    }
    ~DirectorRun()
    {
        Render::App::audios.clear();
        app->Destroy().Detach();
        engine.RunFrames(3);
    }

    // The frame's work without the director: what its update runs, called one by one.
    void DirectFrame()
    {
        for (const auto& audio : Render::App::audios)
            audio->Update();
        for (const auto& plugin : app->plugins)
            plugin->Update().Detach();
        for (const auto& scene : app->scenes)
            scene->Update().Detach();
        // The seconds' watchers run when the whole seconds change, as with the director.
        m_playedMs += Platform::Clock::HeadlessFrameMs;
        const auto seconds = static_cast<std::int64_t>(m_playedMs / 1000.0);
        if (seconds != m_playedSeconds)
            Watch("sys.env.playtime.1");
        Watch("sys.env.playtimeMs.1");
        m_playedSeconds = seconds;
    }

    void Watch(const std::string& key)
    {
        for (const auto& plugin : app->plugins)
            plugin->WatchHandler(key);
        for (const auto& scene : app->scenes)
            scene->WatchHandler(key);
    }

private:
    double m_playedMs = 0;
    std::int64_t m_playedSeconds = 0;
};

double g_updateMs = 0;

template <class Frame>
void RunFrames(benchmark::State& state, DirectorRun& run, Frame frame)
{
    std::int64_t frames = 0;
    double total = 0;
    for (auto _ : state) {
        // The engine's own frame (clock, queue, tweens) is not measured.
        state.PauseTiming();
        run.engine.RunFrame();
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        frame();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        ++frames;
    }
    state.counters["watch_runs_per_frame"] = static_cast<double>(g_watchRuns) / static_cast<double>(frames);
    g_updateMs = total / static_cast<double>(frames);
}

void BM_DirectFrameWork(benchmark::State& state)
{
    DirectorRun run;
    g_watchRuns = 0;
    RunFrames(state, run, [&] { run.DirectFrame(); });
}
BENCHMARK(BM_DirectFrameWork)->Iterations(3000)->Repetitions(5)->Unit(benchmark::kMicrosecond);

double g_directorMs = 0;

void BM_DirectorUpdate(benchmark::State& state)
{
    DirectorRun run;
    g_watchRuns = 0;
    RunFrames(state, run, [&] { run.app->Update(); });
    g_directorMs = g_directorMs == 0 ? g_updateMs : std::min(g_directorMs, g_updateMs);
}
BENCHMARK(BM_DirectorUpdate)->Iterations(3000)->Repetitions(5)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    Bench::RatioReporter reporter;
    if (!Bench::RunBenchmarks(argc, argv, reporter))
        return 1;
    reporter.PrintRatio("App::Update against its work called directly", "BM_DirectorUpdate", "BM_DirectFrameWork", 1.1);
    reporter.PrintFrameShare("App::Update", "BM_DirectorUpdate", 0.10);
    return 0;
}
