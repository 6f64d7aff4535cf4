// Start-up and scene changes of a generated story of 200 scenes, each a 1920 x 1080 background and
// a line of text, with one music track across the scenes, packed as the main archive: the start
// shell from its first frame to the first scene shown (on the fixed frame clock, so the shell's
// 0.3 s wait costs 18 frames and no wall time), and a click to the next scene shown, each against
// reading the game description alone, measured in the same run. Peak memory is the process's.
//
// The elements are stand-ins that make a node each (the real element kinds are measured by their
// own programs); what is measured is the shell, the archive, the description and the director.
#include "Render/Components/GameObjects/ZoGameObject.h"
#include "Render/Database/LocalDb.h"
#include "Render/Main/Main.h"
#include "Render/Scenes/Helpers/ZoSceneHelper.h"
#include "Render/Structs/RecordJson.h"

#include "Platform/Archive/ArchivePacker.h"
#include "Platform/Core/Console.h"
#include "Platform/Core/Engine.h"
#include "Platform/Image/Bitmap.h"
#include "Platform/Image/ImageCodec.h"
#include "Platform/Input/Input.h"

#include "BenchFiles.h"
#include "BenchRatio.h"
#include "BenchStory.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

constexpr int SceneCount = 200;
namespace fs = std::filesystem;


std::string GameJson()
{
    nlohmann::ordered_json scenes = nlohmann::ordered_json::array();
    for (int index = 0; index < SceneCount; ++index) {
        nlohmann::ordered_json elements = nlohmann::ordered_json::array();
        elements.push_back({{"_cid", "bg"},
                            {"type", "bg"},
                            {"mode", "background"},
                            {"url", "img/bg" + std::to_string(index % 20) + ".png"}});
        elements.push_back({{"_cid", "line"}, {"type", "text"}, {"text", "Line " + std::to_string(index)}});
        if (index == 0)
            elements.push_back({{"_cid", "theme"}, {"type", "music"}, {"url", "audio/theme.wav"}, {"repeat", "-1"}});
        scenes.push_back(
            {{"uuid", "scene-" + std::to_string(index)}, {"type", "default"}, {"seq", index}, {"elements", elements}});
    }
    nlohmann::ordered_json game = {{"app", {{"uuid", "bench-startup"}, {"default_lang", "en"}}}, {"scenes", scenes}};
    return game.dump();
}

struct Fixture {
    fs::path folder;
    std::string gameJson;

    Fixture()
    {
        folder = Bench::TemporaryPath("startup");
        fs::create_directories(folder / "game");
        gameJson = GameJson();
        std::vector<Platform::Archive::PackEntry> entries;
        entries.push_back({"Assets/AssetBundleResources/game.json", {gameJson.begin(), gameJson.end()}});
        for (int picture = 0; picture < 20; ++picture) {
            Platform::Image::Bitmap bitmap(1920, 1080);
            bitmap.Fill({static_cast<uint8_t>(picture * 12), 40, 90, 255});
            entries.push_back({"Assets/AssetBundleResources/img/bg" + std::to_string(picture) + ".png",
                               Platform::Image::EncodePng(bitmap).ValueOr({})});
        }
        entries.push_back({"Assets/AssetBundleResources/audio/theme.wav", Bench::ToneWave(10)});
        if (!Platform::Archive::PackEntries(entries, folder / "game" / "android.ab"))
            std::fprintf(stderr, "bench_startup: the archive cannot be packed\n");
        Render::Database::LocalDb::SetPersistentDataPath(folder / "data");
        Render::Main::streamingAssetsPath = folder / "game";
        for (const char* kind : {"bg", "text", "music"})
            Bench::RegisterPlainKind(kind);
    }
    ~Fixture() { fs::remove_all(folder); }
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

// One run of the player: the start scene, then frames until the story shows its first scene.
struct PlayerRun {
    Platform::Engine engine;
    Platform::Input::Input input;

    PlayerRun()
    {
        Render::Main::CreateStartScene();
        engine.RunUntil([] { return Render::Main::app && Render::Main::app->currentZoScene; }, 600);
    }
    ~PlayerRun()
    {
        if (Render::Main::app)
            Render::Main::app->Destroy().Detach();
        engine.RunFrames(3);
        Render::Main::app.reset();
        Render::Main::playing = false;
        Render::Main::assetBundles.clear();
        for (const char* name : {"Main", "Popup"})
            while (Platform::Scene::Node* node = Platform::Scene::Node::FindByName(name))
                node->Destroy();
        Platform::Scene::Node::FlushDestroyed();
    }
};

void BM_ReadDescription(benchmark::State& state)
{
    const std::string& text = TheFixture().gameJson;
    for (auto _ : state)
        benchmark::DoNotOptimize(Render::Structs::ReadRoot(text, "bench"));
}
BENCHMARK(BM_ReadDescription)->Unit(benchmark::kMillisecond);

void BM_StartToFirstScene(benchmark::State& state)
{
    (void)TheFixture();
    Platform::ConsoleCapture quiet;
    for (auto _ : state) {
        auto run = std::make_unique<PlayerRun>();
        benchmark::DoNotOptimize(Render::Main::app.get());
        state.PauseTiming();
        run.reset(); // the teardown is not part of the start-up
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToFirstScene)->Unit(benchmark::kMillisecond)->Iterations(10);

double g_meanClickMs = 0, g_worstClickMs = 0;

void BM_ClickToNextScene(benchmark::State& state)
{
    (void)TheFixture();
    Platform::ConsoleCapture quiet;
    PlayerRun run;
    double total = 0;
    int clicks = 0;
    for (auto _ : state) {
        const auto before = Render::Main::app->currentZoScene;
        const auto started = std::chrono::steady_clock::now();
        before->Canvas()->Tap(std::nullopt);
        run.engine.RunUntil([&] { return Render::Main::app->currentZoScene != before; }, 60);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        total += ms;
        g_worstClickMs = std::max(g_worstClickMs, ms);
        ++clicks;
    }
    g_meanClickMs = clicks ? total / clicks : 0;
}
BENCHMARK(BM_ClickToNextScene)->Unit(benchmark::kMillisecond)->Iterations(SceneCount - 2);

} // namespace

int main(int argc, char** argv)
{
    Bench::RatioReporter reporter;
    if (!Bench::RunBenchmarks(argc, argv, reporter))
        return 1;
    reporter.PrintRatio("start to first scene against reading the description", "BM_StartToFirstScene",
                        "BM_ReadDescription", 10);
    reporter.PrintRatio("click to next scene against reading the description", "BM_ClickToNextScene",
                        "BM_ReadDescription", 1);
    if (auto start = reporter.Seconds("BM_StartToFirstScene"))
        std::printf("start to first scene: %.1f ms of our own beyond the 300 ms wait (target: at most 100 ms)\n",
                    *start * 1000.0);
    std::printf("click to next scene: mean %.2f ms, worst %.2f ms (target: at most 25 ms)\n", g_meanClickMs,
                g_worstClickMs);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory: %.1f MiB (target: at most 100 MiB)\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
