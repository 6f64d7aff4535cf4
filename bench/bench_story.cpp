// A story of 10,000 scenes advanced by one click per frame: the cost of a frame that changes the
// scene against the budget of one frame at 60 fps (target: at most 10 percent), next to an idle
// frame of the same story measured in the same run. Each scene shows two elements, has a title
// for the backlog and the default click advance.
#include "Render/App/App.h"
#include "Render/Components/GameObjects/ZoGameObject.h"
#include "Render/Database/LocalDb.h"
#include "Render/Scenes/Helpers/ZoSceneHelper.h"

#include "Platform/Core/Engine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

constexpr int SceneCount = 10000;
constexpr double FrameBudgetMs = 1000.0 / 60.0;

class Plain : public Render::Components::GameObjects::ZoGameObject {
public:
    Plain(Render::Scenes::ZoScene& scene, const Element& record) : ZoGameObject(&scene, record)
    {
        zoType = record.type.value_or("");
        Init();
    }
    void Prepare() override { _container = Platform::Scene::Node::Create(GetFormattedId()); }
    void OnDestroyed() override
    {
        if (Platform::Scene::Node* node = _container.Get())
            node->Destroy();
        ZoGameObject::OnDestroyed();
    }
};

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

struct StoryRun {
    Platform::Engine engine;
    std::unique_ptr<Render::App> app;

    StoryRun()
    {
        const auto folder = std::filesystem::temp_directory_path() / ("storyplayer-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        Render::Database::LocalDb::SetPersistentDataPath(folder);
        Render::Scenes::Helpers::ZoSceneHelper::RegisterKind(
            "plain", [](Render::Scenes::ZoScene& scene, const Render::Structs::Game::Element& record) {
                return std::make_shared<Plain>(scene, record);
            });
        app = std::make_unique<Render::App>(Render::Structs::App::Config(1920, 1080, ""), StoryDescription());
        engine.AddHook(Platform::FrameStep::Update, [this] { app->Update(); });
        app->Init();
        engine.RunFrames(2);
    }
    void Click() { app->currentZoScene->Canvas()->Tap(std::nullopt); }
};

double g_idleMs = 0;
double g_changeMs = 0;
std::string g_reached;

void BM_IdleFrame(benchmark::State& state)
{
    StoryRun story;
    const auto begin = std::chrono::steady_clock::now();
    std::int64_t frames = 0;
    for (auto _ : state) {
        story.engine.RunFrame();
        ++frames;
    }
    g_idleMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count() /
               static_cast<double>(frames);
}
BENCHMARK(BM_IdleFrame)->Iterations(SceneCount - 1)->Unit(benchmark::kMicrosecond);

void BM_SceneChangePerFrame(benchmark::State& state)
{
    StoryRun story;
    const auto begin = std::chrono::steady_clock::now();
    std::int64_t frames = 0;
    for (auto _ : state) {
        story.Click();
        story.engine.RunFrame();
        ++frames;
    }
    g_changeMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count() /
                 static_cast<double>(frames);
    g_reached = story.app->currentZoScene->GetId();
    state.counters["budget_ratio"] = g_changeMs / FrameBudgetMs;
}
BENCHMARK(BM_SceneChangePerFrame)->Iterations(SceneCount - 1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_changeMs > 0.0) {
        const double ratio = g_changeMs / FrameBudgetMs;
        std::printf("scene change per frame (reached %s): %.3f ms = %.2f%% of the %.1f ms frame budget "
                    "(target: at most 10%%) %s; idle frame %.3f ms, so a change costs %.1f times an idle frame\n",
                    g_reached.c_str(), g_changeMs, ratio * 100.0, FrameBudgetMs, ratio <= 0.10 ? "OK" : "OVER", g_idleMs,
                    g_idleMs > 0 ? g_changeMs / g_idleMs : 0.0);
    }
    return 0;
}
