// A story of 10,000 scenes advanced by one click per frame: the cost of a frame that changes the
// scene against the budget of one frame at 60 fps (target: at most 10 percent), next to an idle
// frame of the same story measured in the same run. Each scene shows two elements, has a title
// for the backlog and the default click advance.
#include "Render/App/App.h"


#include "BenchRatio.h"
#include "BenchStory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int SceneCount = 10000;
using Bench::FrameBudgetMs;

Render::Structs::Game::Root StoryDescription()
{
    Render::Structs::Game::Root root;
    root.app.uuid = "bench-story";
    root.app.default_lang = "en";
    root.scenes.emplace();
    for (int index = 0; index < SceneCount; ++index) {
        Render::Structs::Game::Scene scene;
        scene.uuid = "scene-" + std::to_string(index);
        scene.name = "Scene " + std::to_string(index);
        scene.type = "default";
        scene.seq = index;
        Render::Structs::Game::Element title, picture;
        title._cid = "title";
        title.type = "plain";
        title.forString = "title";
        title.text = "Title " + std::to_string(index);
        picture._cid = "bg";
        picture.type = "plain";
        picture.url = "bg.png";
        scene.elements = std::vector {title, picture};
        root.scenes->push_back(std::move(scene));
    }
    return root;
}

struct StoryRun : Bench::StoryRun {
    StoryRun()
    {
        Bench::UseDataFolder("story");
        Bench::RegisterPlainKind("plain");
        Start(StoryDescription(), 2);
    }
    void Click() { app->currentZoScene->Canvas()->Tap(std::nullopt); }
};

double g_idleMs = 0;
double g_changeMs = 0;
std::string g_reached;

void BM_IdleFrame(benchmark::State& state)
{
    StoryRun story;
    g_idleMs = Bench::TimeFrames(state, story.engine);
}
BENCHMARK(BM_IdleFrame)->Iterations(SceneCount - 1)->Unit(benchmark::kMicrosecond);

void BM_SceneChangePerFrame(benchmark::State& state)
{
    StoryRun story;
    g_changeMs = Bench::TimeFrames(state, story.engine, [&] { story.Click(); });
    g_reached = story.app->currentZoScene->GetId();
    state.counters["budget_ratio"] = g_changeMs / FrameBudgetMs;
}
BENCHMARK(BM_SceneChangePerFrame)->Iterations(SceneCount - 1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    Bench::RatioReporter reporter;
    if (!Bench::RunBenchmarks(argc, argv, reporter))
        return 1;
    if (g_changeMs > 0.0) {
        Bench::PrintFrameShare("scene change per frame (reached " + g_reached + ")", g_changeMs, 0.10);
        std::printf("; idle frame %.3f ms, so a change costs %.1f times an idle frame\n", g_idleMs,
                    g_idleMs > 0 ? g_changeMs / g_idleMs : 0.0);
    }
    return 0;
}
