// The shown scene's input step (its keyboard callbacks, then its long-press handlers) with 200 key
// bindings ("all", "any" and "sequential" in turn) and 50 held long-press handlers, against the same
// named-key queries made in a plain loop in the same run (target: at most 2 times), with its share
// of the 16.7 ms frame beside it (target: at most 1 percent).
#include "Render/Models/AbstractBaseScene.h"
#include "Render/Scenes/Jobs/ZoBindJob.h"
#include "Render/Scenes/ZoScene/ZoScene.h"

#include "Platform/Core/Engine.h"
#include "Platform/Input/Input.h"

#include "BenchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int KeyBindingCount = 200;
constexpr int LongPressCount = 50;

using Render::Scenes::ZoScene;
using Render::Scenes::Jobs::ZoBindJob;
using Render::Structs::Game::Job;

const char* const KeyNames[] = {"a", "b", "x", "y", "left shift", "space", "f1", "return"};

Job Binding(int index)
{
    static const char* const types[] = {"all", "any", "sequential"};
    Job job;
    job._cid = "b" + std::to_string(index);
    job.element = "el" + std::to_string(index % 20);
    job.eventName = "pointerdown";
    job.keyboardConfig.type = std::string(types[index % 3]);
    job.keyboardConfig.keys = std::vector<std::string> {KeyNames[index % 8], KeyNames[(index + 3) % 8]};
    job.enableLongPress = {true, 100000};
    job.jobs = std::vector<Job> {};
    return job;
}

struct Setup {
    Platform::Engine engine;
    Platform::Input::Input input;
    std::shared_ptr<ZoScene> scene;
    std::vector<Job> bindings;

    Setup()
    {
        Render::Structs::Game::Scene record;
        record.uuid = std::string("bench");
        scene = std::make_shared<ZoScene>(nullptr, std::make_shared<Render::Models::AbstractBaseScene>(record),
                                          Render::Structs::App::DispatchPayload {});
        for (int index = 0; index < KeyBindingCount; ++index) {
            bindings.push_back(Binding(index));
            ZoBindJob::BindKeyboardEvent(*scene, std::make_shared<const Job>(bindings.back()), false);
        }
        for (int index = 0; index < LongPressCount; ++index) {
            Job held = Binding(index);
            held.element = "held" + std::to_string(index);
            ZoBindJob::BuildLongPressHandler(*scene, std::make_shared<const Job>(held), ZoScene::LongPressDevice::Mouse);
        }
        // One key held and none going down: the usual frame.
        Platform::Input::InputEvent held;
        held.type = Platform::Input::InputEventType::KeyDown;
        held.key = Platform::Input::KeyCode::A;
        input.Apply(held);
        input.BeginFrame();
    }
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

void BM_SceneInputStep(benchmark::State& state)
{
    Setup& setup = Shared();
    for (auto _ : state) {
        setup.scene->HandleKeyboardEventCallbacks();
        setup.scene->UpdateLongPressHandlers();
    }
}
BENCHMARK(BM_SceneInputStep)->Iterations(20000)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// The queries the detectors make: every key held (for "all") or going down (the others).
void BM_NamedKeyQueries(benchmark::State& state)
{
    Setup& setup = Shared();
    const Platform::Input::Input& input = setup.input;
    for (auto _ : state) {
        int answers = 0;
        for (const Job& binding : setup.bindings) {
            const bool all = *binding.keyboardConfig.type == "all";
            for (const std::string& key : *binding.keyboardConfig.keys)
                answers += all ? input.IsHeld(key) : input.WentDown(key);
        }
        benchmark::DoNotOptimize(answers);
    }
}
BENCHMARK(BM_NamedKeyQueries)->Iterations(20000)->Repetitions(5)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    Bench::RatioReporter reporter;
    if (!Bench::RunBenchmarks(argc, argv, reporter))
        return 1;
    reporter.PrintRatio("Scene input step against its named-key queries", "BM_SceneInputStep", "BM_NamedKeyQueries", 2);
    reporter.PrintFrameShare("Scene input step", "BM_SceneInputStep", 0.01);
    return 0;
}
