// 10,000 running tweens advanced once per frame, against the budget of one frame at 60 fps.
// Target: at most 5 percent of the 16.7 ms budget. The mix resembles a busy scene: plain value
// tweens, vector moves, shortest-way rotations, shakes and looping sequences with callbacks.
#include "Platform/Tween/TweenManager.h"

#include "BenchRatio.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int TweenCount = 10000;
using Bench::FrameBudgetMs;
// The tweens advance by this fixed step, not by measured time, so their progress per frame is the
// same on a slow and a fast machine.
constexpr double FrameSeconds = 1.0 / 60.0;

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
};

// The values that the tweens read and write. Both vectors get their full size at construction and
// must not be resized afterwards, because Populate hands out pointers to their elements.
struct Scene {
    std::vector<float> values = std::vector<float>(TweenCount, 0.0f);
    std::vector<Vec2> positions = std::vector<Vec2>(TweenCount);
    long callbacks = 0;
};

// Every tween loops without end, so the number of running tweens stays at `TweenCount`.
void Populate(Platform::TweenManager& tweens, Scene& scene)
{
    // The remainder picks the kind, which gives 2,000 tweens of each. Tween i touches only slot i
    // of one of the vectors, so no two write to the same value.
    for (int i = 0; i < TweenCount; ++i) {
        float* value = &scene.values[i];
        Vec2* position = &scene.positions[i];
        switch (i % 5) {
        case 0:
            // Durations run from 0.5 to 1.1 s, so these tweens do not all turn round on the same
            // frame. For i = 10, 10 % 7 is 3 and the duration is 0.8 s.
            tweens.To<float>([value] { return *value; }, [value](const float& v) { *value = v; }, 1.0f, 0.5f + (i % 7) * 0.1f)
                ->SetLoops(-1, Platform::LoopType::Yoyo);
            break;
        case 1:
            tweens.Move<Vec2>([position] { return *position; }, [position](const Vec2& v) { *position = v; },
                              Vec2{100.0f, -50.0f}, 1.5f)
                ->SetLoops(-1, Platform::LoopType::Restart);
            break;
        case 2:
            // From a start of 0, 270 degrees is only 90 degrees away in the other direction, so
            // the shortest way differs from plain interpolation.
            tweens.Rotate([value] { return *value; }, [value](const float& v) { *value = v; }, 270.0f, 2.0f)
                ->SetLoops(-1, Platform::LoopType::Yoyo);
            break;
        case 3:
            tweens.ShakePosition<Vec2>([position] { return *position; }, [position](const Vec2& v) { *position = v; },
                                       1.0f, Vec2{20.0f, 20.0f}, 100, 90.0f)
                ->SetLoops(-1);
            break;
        case 4: {
            auto sequence = tweens.CreateSequence();
            // One loop lasts 0.25 + 0.5 = 0.75 s, or 45 frames. The sequences all begin together
            // with equal lengths, so their callbacks fall on the same frames.
            sequence->AppendInterval(0.25f);
            sequence->AppendCallback([&scene] { ++scene.callbacks; });
            sequence->Append(tweens.Alpha([value] { return *value; }, [value](const float& v) { *value = v; }, 0.0f, 0.5f));
            sequence->SetLoops(-1);
            break;
        }
        }
    }
}

// Carries the result out to main. The library may call the benchmark several times while it
// settles the iteration count; the last call's value stays. Zero means that it did not run.
double g_lastFrameMs = 0.0;

void BM_TenThousandTweensPerFrame(benchmark::State& state)
{
    Platform::TweenManager tweens;
    Scene scene;
    Populate(tweens, scene);
    // Done before the clock is read, so the one-off cost of starting 10,000 tweens stays out of
    // the mean.
    tweens.Update(FrameSeconds); // everything starts
    std::int64_t frames = 0;
    auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        tweens.Update(FrameSeconds);
        benchmark::DoNotOptimize(scene.values.data());
        ++frames;
    }
    auto end = std::chrono::steady_clock::now();
    // Mean wall time per frame: 300 frames in 150 ms give 0.5 ms, about 3 percent of the budget.
    double frameMs = std::chrono::duration<double, std::milli>(end - begin).count() / static_cast<double>(frames);
    g_lastFrameMs = frameMs;
    // Reported so that a reader can see whether the load held up to the end of the run.
    state.counters["running"] = static_cast<double>(tweens.ActiveCount());
    state.counters["budget_ratio"] = frameMs / FrameBudgetMs;
}
BENCHMARK(BM_TenThousandTweensPerFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    Bench::RatioReporter reporter;
    if (!Bench::RunBenchmarks(argc, argv, reporter))
        return 1;
    // Skipped when a filter left the benchmark out. The share is printed without a line end, which
    // is added here.
    if (g_lastFrameMs > 0.0) {
        Bench::PrintFrameShare(std::to_string(TweenCount) + " tweens per frame", g_lastFrameMs, 0.05);
        std::printf("\n");
    }
    return 0;
}
