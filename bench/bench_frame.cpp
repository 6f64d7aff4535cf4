// One full headless frame of a scene drawn as a widget tree: a background, 40 images (some moving
// by tweens, some rotated and faded) and 20 wrapped texts in the real fonts, on a 1920 x 1080
// canvas. A frame is: input snapshot, pointer dispatch, tweens, draw list, drawing into the
// offscreen target. Measured against the budget of one frame at 60 fps (target: at most 50 percent);
// the tree's share (everything but the backend drawing) is printed beside it.
#include "Platform/Input/Input.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Scene/Node.h"
#include "Platform/Scene/Screen.h"
#include "Platform/Text/FontLibrary.h"
#include "Platform/Tween/TweenManager.h"
#include "Platform/Widgets/Button.h"
#include "Platform/Widgets/Canvas.h"
#include "Platform/Widgets/CanvasGroup.h"
#include "Platform/Widgets/CanvasTree.h"
#include "Platform/Widgets/EventSystem.h"
#include "Platform/Widgets/NodeTweens.h"
#include "Platform/Widgets/Text.h"

#include "BenchPictures.h"
#include "BenchRatio.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using namespace Platform::Scene;
using namespace Platform::Widgets;
using Bench::GradientPicture;

using Bench::FrameBudgetMs;
// Step feeds the tweens this fixed time instead of measured time, so a frame does the same tween
// work on a slow or a fast machine.
constexpr double FrameSeconds = 1.0 / 60.0;

// The scene both benchmarks share. The constructor builds the nodes and scripts the pointer, then
// Step plays one frame. Members are destroyed after the destructor body, so the tween manager
// still exists while the nodes it moves are torn down.
struct SceneTree {
    NodeHandle root;
    Platform::TweenManager tweens;
    // Filled once by the constructor with a move for every seventh frame, up to frame 99995, on
    // the same millisecond scale that Step uses. The x position wraps at the canvas width: frame
    // 1925 puts the pointer at x = 5.
    Platform::Input::ScriptedInputSource source;
    Platform::Input::Input input;
    EventSystem events;

    SceneTree()
    {
        // The same size as the offscreen target in BM_FullHeadlessFrame; change both together.
        Screen::SetSize(1920, 1080);
        root = Node::Create("SceneCanvas");
        root->AddComponent<Canvas>();
        auto& scaler = root->AddComponent<CanvasScaler>();
        scaler.SetScaleMode(ScaleMode::WithScreenSize);
        scaler.SetMatchWidthOrHeight(1);

        auto background = root->CreateChild("bg");
        auto& bg = background->AddComponent<Image>();
        bg.SetSprite(Sprite::Create(GradientPicture(256, 40)));
        background->Transform().SetAnchors({0, 0}, {1, 1});
        background->Transform().SetSizeOffset({0, 0});
        background->AddComponent<Button>();

        // The 40 images share these three sprites through i % 3, so the scene uses few distinct
        // pictures however many images it has.
        const SpritePtr sprites[] = {Sprite::Create(GradientPicture(128, 200)), Sprite::Create(GradientPicture(128, 120)),
                                     Sprite::Create(GradientPicture(128, 60))};
        // A grid of 10 columns and 4 rows. Image 23 is column 3, row 2, at (-275, 0). The columns
        // are 175 apart and the images 160 wide, so unrotated neighbours in a row start 15 units
        // apart.
        for (int i = 0; i < 40; ++i) {
            auto node = root->CreateChild("img" + std::to_string(i));
            auto& image = node->AddComponent<Image>();
            image.SetSprite(sprites[i % 3]);
            node->Transform().SetSizeOffset({160, 120});
            node->Transform().SetAnchoredPosition({-800.0f + (i % 10) * 175.0f, -400.0f + (i / 10) * 200.0f});
            auto& group = node->AddComponent<CanvasGroup>();
            // The three conditions overlap on purpose of variety: ten images are rotated, eight
            // faded and fourteen moved, and image 0 meets all three. The angle grows with the
            // index, so image 4 gets 60 and image 24 gets 360, a full turn that looks upright.
            if (i % 4 == 0) node->Transform().SetLocalRotation(15.0f * i);
            if (i % 5 == 0) group.SetAlpha(0.5f);
            if (i % 3 == 0) MoveAnchored(tweens, *node, {0, 0}, 2.0f)->SetLoops(-1, Platform::LoopType::Yoyo);
        }
        const char* lines[] = {"The rain had stopped by the time we reached the harbour, and the lamps were lit.",
                               "雨はもう止んでいた。港に着く頃には、灯りがともっていた。",
                               "ฝนหยุดตกแล้วเมื่อเราไปถึงท่าเรือ และโคมไฟก็ถูกจุดขึ้น"};
        // Runs parallel to lines: the same i % 3 picks both, so a font must sit at the index of
        // the text whose script it covers.
        const char* fonts[] = {"NotoSans-Medium", "NotoSansCJKtc-Medium", "NotoSansThai-Medium"};
        // Four columns and five rows, centred on x from -700 to 650 and y from 300 down to -300.
        // These overlap the images, so the frame includes blending work.
        for (int i = 0; i < 20; ++i) {
            auto node = root->CreateChild("text" + std::to_string(i));
            auto& text = node->AddComponent<Text>();
            text.SetFont(fonts[i % 3]);
            text.SetFontSize(28);
            text.SetText(lines[i % 3]);
            node->Transform().SetSizeOffset({420, 120});
            node->Transform().SetAnchoredPosition({-700.0f + (i % 4) * 450.0f, 300.0f - (i / 4) * 150.0f});
        }
        // The pointer wanders over the scene.
        for (int f = 0; f < 100000; f += 7) source.MoveTo(f * 1000.0 / 60.0, {static_cast<float>(f % 1920), 540.0f});
    }
    ~SceneTree()
    {
        // Both calls are needed: BuildDrawList takes no root, so a tree still waiting to be
        // destroyed could end up in the next benchmark's draw list.
        Node::Destroy(root);
        Node::FlushDestroyed();
    }

    // Plays one frame, and the order matters: events read the input snapshot just taken, and the
    // draw list is built after the tweens have moved the nodes. Callers pass rising frame numbers,
    // which become script time (frame 60 is 1000 ms). The list is reused, so it has to be cleared
    // before it is filled.
    void Step(int frame, Platform::Render::DrawList& list)
    {
        input.Update(source, frame * 1000.0 / 60.0);
        events.Process(input);
        tweens.Update(FrameSeconds);
        list.Clear();
        BuildDrawList(list);
    }
};

// Results handed from the benchmarks to main. The library may call a benchmark several times while
// it settles the iteration count, and the last call's value stays. Zero means that no measurement
// was made.
double g_frameMs = 0.0;
double g_treeMs = 0.0;

void BM_WidgetTreeOnly(benchmark::State& state)
{
    // A new font library per call, so what an earlier benchmark loaded does not carry over. It is
    // set before the scene creates its texts.
    Text::SetDefaultLayout(std::make_shared<Platform::Text::TextLayout>(std::make_shared<Platform::Text::FontLibrary>()));
    SceneTree scene;
    Platform::Render::DrawList list;
    int frame = 0;
    scene.Step(++frame, list);  // fonts and layouts warm up
    // Timed by hand beside the library's own timer because the mean is needed here, for the
    // counter and for main.
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        scene.Step(++frame, list);
        benchmark::DoNotOptimize(list.Batches().data());
    }
    const auto end = std::chrono::steady_clock::now();
    g_treeMs = std::chrono::duration<double, std::milli>(end - begin).count() / static_cast<double>(state.iterations());
    // Counted from the last frame's list, outside the timed part. The quad figure assumes four
    // vertices to a quad.
    std::size_t vertices = 0;
    for (const auto& batch : list.Batches()) vertices += batch.vertices.size();
    state.counters["batches"] = static_cast<double>(list.Batches().size());
    state.counters["quads"] = static_cast<double>(vertices / 4);
    state.counters["budget_ratio"] = g_treeMs / FrameBudgetMs;
}
BENCHMARK(BM_WidgetTreeOnly)->Unit(benchmark::kMillisecond);

void BM_FullHeadlessFrame(benchmark::State& state)
{
    Text::SetDefaultLayout(std::make_shared<Platform::Text::TextLayout>(std::make_shared<Platform::Text::FontLibrary>()));
    auto opened = Platform::Render::Renderer::CreateOffscreen(1920, 1080);
    // Returning here leaves g_frameMs at zero, so main prints no frame line.
    if (!opened) {
        state.SkipWithError(opened.Error().c_str());
        return;
    }
    Platform::Render::Renderer& renderer = **opened;
    SceneTree scene;
    Platform::Render::DrawList list;
    int frame = 0;
    // One complete frame, drawing included, before the clock starts, so first-use costs in the
    // tree and the renderer stay out of the mean.
    scene.Step(++frame, list);
    renderer.BeginFrame();
    renderer.Draw(list);
    renderer.EndFrame();
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        scene.Step(++frame, list);
        renderer.BeginFrame();
        renderer.Draw(list);
        renderer.EndFrame();
    }
    const auto end = std::chrono::steady_clock::now();
    g_frameMs = std::chrono::duration<double, std::milli>(end - begin).count() / static_cast<double>(state.iterations());
    state.counters["budget_ratio"] = g_frameMs / FrameBudgetMs;
}
BENCHMARK(BM_FullHeadlessFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    Bench::RatioReporter reporter;
    if (!Bench::RunBenchmarks(argc, argv, reporter))
        return 1;
    // Skipped when the full frame was filtered out or could not run. OVER is printed but does not
    // change the exit code.
    if (g_frameMs > 0.0) {
        const double ratio = g_frameMs / FrameBudgetMs;
        std::printf("Full headless frame: %.3f ms = %.1f%% of the %.1f ms budget (target: at most 50%%) %s; "
                    "widget tree alone %.3f ms = %.1f%%\n",
                    g_frameMs, ratio * 100.0, FrameBudgetMs, ratio <= 0.5 ? "OK" : "OVER", g_treeMs,
                    g_treeMs / FrameBudgetMs * 100.0);
    }
    return 0;
}
