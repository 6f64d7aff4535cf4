// The frame of a scene with 200 sprite-sheet animations and 20 components of 20 sprite-sheet
// children each (600 animations stepping every frame, 400 of them updated through their
// components), against the budget of one frame at 60 fps (target: at most 5 percent). The idle
// frame of the same story without elements is measured in the same run and printed beside it.
#include "Render/App/App.h"
#include "Render/Components/GameObjects/ZoComponent.h"
#include "Render/Scenes/ZoScene/ZoScene.h"
#include "Render/Database/LocalDb.h"
#include "Render/Request.h"
#include "Render/Structs/RecordJson.h"

#include "Platform/Core/Engine.h"
#include "Platform/Image/ImageCodec.h"
#include "Platform/Scene/Node.h"

#include "BenchRatio.h"
#include "BenchStory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using Bench::FrameBudgetMs;

// With the children below this makes 200 + 20 x 20 = 600 animations. The label printed in main
// states these numbers as text and has to follow any change here.
constexpr int SceneAnimations = 200;
constexpr int Components = 20;
constexpr int ChildrenPerComponent = 20;

// Four 16 x 16 frames, each shown 16 ms: every animation changes its frame about every frame.
std::string Sheet(const std::string& id, int left, int top)
{
    // Positions and the interval are written as JSON strings, while the frame rectangles are
    // numbers. The four rectangles start at x 0, 16, 32 and 48, which fits the 64 x 16 bitmap that
    // StoryRun draws.
    return R"({"_cid": ")" + id + R"(", "type": "animation", "url": "anim/sheet.png", "style": {"left": ")" +
           std::to_string(left) + R"(", "top": ")" + std::to_string(top) + R"("}, "config": {"frames": {
        "a": {"frame": {"x": 0, "y": 0, "w": 16, "h": 16}}, "b": {"frame": {"x": 16, "y": 0, "w": 16, "h": 16}},
        "c": {"frame": {"x": 32, "y": 0, "w": 16, "h": 16}}, "d": {"frame": {"x": 48, "y": 0, "w": 16, "h": 16}}}},
        "animation": {"interval": "16"}})";
}

// Without elements the component definition "strip" stays in the description and just the scene's
// element list is empty, so the idle story differs from the full one in nothing else.
std::string Description(bool withElements)
{
    std::string children;
    // The children lie on a diagonal: the last one, index 19, starts at 380, 190, still inside the
    // component's 400 x 200 box.
    for (int index = 0; index < ChildrenPerComponent; ++index)
        children += (index ? "," : "") + Sheet("child" + std::to_string(index), index * 20, index * 10);
    std::string elements;
    if (withElements) {
        // Rows of 20, 90 apart across and 100 down: index 45 lands at left 450, top 200.
        for (int index = 0; index < SceneAnimations; ++index)
            elements += (elements.empty() ? "" : ",") + Sheet("anim" + std::to_string(index), (index % 20) * 90, (index / 20) * 100);
        // Each component is written with a leading comma, which is valid JSON only because the
        // animations come before it; SceneAnimations must stay above zero. Rows hold five
        // components: index 7 lands at left 760, top 260.
        for (int index = 0; index < Components; ++index)
            elements += R"(, {"_cid": "comp)" + std::to_string(index) +
                        R"(", "type": "component", "from": "strip", "style": {"left": ")" + std::to_string((index % 5) * 380) +
                        R"(", "top": ")" + std::to_string((index / 5) * 260) + R"(", "width": "400", "height": "200"}})";
    }
    return R"({"app": {"uuid": "bench-components", "default_lang": "en"},
        "components": [{"id": "strip", "meta": {"editorConfig": {"width": 400, "height": 200}}, "elements": [)" +
           children + R"(]}],
        "scenes": [{"uuid": "s1", "type": "stay", "seq": 0, "elements": [)" +
           elements + "]}]}";
}

// Prepares the files before it starts the story. The cache folder has to be set before
// CacheFilePath is asked for a path, and the sheet is written under the same url that the elements
// name, so that it is in the cache before the first frame.
struct StoryRun : Bench::StoryRun {
    explicit StoryRun(bool withElements)
    {
        const auto folder = Bench::UseDataFolder("components");
        Render::Request::SetCacheFolder(folder / "cache");
        auto sheet = Platform::Image::MakeBitmap(64, 16);
        // Red grows with x from 0 to 63 x 4 = 252, which still fits in a byte, so the four frames
        // have different pixels.
        for (int x = 0; x < 64; ++x)
            for (int y = 0; y < 16; ++y)
                sheet->Set(x, y, {static_cast<std::uint8_t>(x * 4), 80, 160, 255});
        sheet->MarkChanged();
        const auto png = Platform::Image::EncodePng(*sheet);
        const std::filesystem::path path = Render::Request::CacheFilePath("anim/sheet.png");
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary: it is closed at the end of this statement, so the picture is
        // completely written before Start runs.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));

        std::optional<Render::Structs::Game::Root> root = Render::Structs::ReadRoot(Description(withElements), "bench game");
        Start(std::move(*root), 30);
    }
    ~StoryRun()
    {
        // The teardown is detached, not waited for, so a few more frames are run to let it go on
        // while the engine, a member of the base, still exists.
        app->Destroy().Detach();
        engine.RunFrames(5);
    }
};

// Stays 0 when the benchmark did not run, for example because a filter left it out; main then
// prints no frame share.
double g_frameMs = 0;
double g_idleMs = 0;

void BM_IdleFrame(benchmark::State& state)
{
    // Built before the timed frames, so loading the story is not part of the result.
    StoryRun story(false);
    g_idleMs = Bench::TimeFrames(state, story.engine);
}
// The same fixed count as the full frame below, so both averages come from 600 frames.
BENCHMARK(BM_IdleFrame)->Iterations(600)->Unit(benchmark::kMicrosecond);

void BM_AnimationsAndComponentsFrame(benchmark::State& state)
{
    StoryRun story(true);
    // What the frame works on: the scene's elements and the components' children.
    double children = 0;
    // Walks a snapshot of the scene's elements and adds up the children of those that are
    // components. The description asks for 220 scene elements and 400 children; other counters in
    // the output mean that the measured frame held a different load.
    for (const auto& element : story.app->currentZoScene->Elements.Snapshot())
        if (auto* component = dynamic_cast<Render::Components::GameObjects::ZoComponent*>(element.get()))
            children += static_cast<double>(component->Elements().Count());
    state.counters["scene_elements"] = static_cast<double>(story.app->currentZoScene->Elements.Count());
    state.counters["component_children"] = children;
    g_frameMs = Bench::TimeFrames(state, story.engine);
    // A share of one frame's budget, where 0.05 is the 5 percent target that main passes to
    // PrintFrameShare.
    state.counters["budget_ratio"] = g_frameMs / FrameBudgetMs;
}
BENCHMARK(BM_AnimationsAndComponentsFrame)->Iterations(600)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    Bench::RatioReporter reporter;
    if (!Bench::RunBenchmarks(argc, argv, reporter))
        return 1;
    if (g_frameMs > 0.0) {
        // The idle time is printed for comparison and is not subtracted from the share.
        Bench::PrintFrameShare("200 sprite sheets and 20 components of 20 sprite sheets, per frame", g_frameMs, 0.05);
        std::printf("; the idle frame of the same story takes %.3f ms\n", g_idleMs);
    }
    return 0;
}
