// The save snapshot of a scene on a 2400 x 1080 screen: the layer "GameView" (a background picture
// and 40 pictures, some rotated and faded) drawn at 1920 x 1080 and read back, scaled to a fifth of
// the screen (480 x 216), encoded as JPEG at quality 75 and written as Base64 (the PNG file of the
// screenshot is left aside). Measured against the same drawing and read-back followed by the JPEG
// encoding of pixels already at the snapshot's size (target: at most 1.3 times).
#include "Render/Scenes/ZoScene/ZoScene.h"

#include "Platform/Image/ImageCodec.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Scene/Node.h"
#include "Platform/Scene/Screen.h"
#include "Platform/Widgets/Canvas.h"
#include "Platform/Widgets/CanvasGroup.h"
#include "Platform/Widgets/Graphic.h"

#include "BenchPictures.h"
#include "BenchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

using namespace Platform::Scene;
using namespace Platform::Widgets;
using Bench::GradientPicture;

constexpr int ScreenWidth = 2400;
constexpr int ScreenHeight = 1080;

struct SceneLayer {
    NodeHandle root;
    std::unique_ptr<Platform::Render::Renderer> renderer;

    SceneLayer()
    {
        Screen::SetSize(ScreenWidth, ScreenHeight);
        auto opened = Platform::Render::Renderer::CreateOffscreen(ScreenWidth, ScreenHeight);
        if (opened)
            renderer = std::move(*opened);
        root = Node::Create("scene");
        root->SetLayer("GameView");
        root->AddComponent<Canvas>();
        auto background = root->CreateChild("bg");
        background->AddComponent<Image>().SetSprite(Sprite::Create(GradientPicture(256, 40)));
        background->Transform().SetAnchors({0, 0}, {1, 1});
        background->Transform().SetSizeOffset({0, 0});
        const SpritePtr sprites[] = {Sprite::Create(GradientPicture(128, 200)), Sprite::Create(GradientPicture(128, 120)),
                                     Sprite::Create(GradientPicture(128, 60))};
        for (int i = 0; i < 40; ++i) {
            auto node = root->CreateChild("img" + std::to_string(i));
            node->AddComponent<Image>().SetSprite(sprites[i % 3]);
            node->Transform().SetSizeOffset({160, 120});
            node->Transform().SetAnchoredPosition({-800.0f + (i % 10) * 175.0f, -400.0f + (i / 10) * 200.0f});
            if (i % 4 == 0)
                node->Transform().SetLocalRotation(15.0f * i);
            if (i % 5 == 0)
                node->AddComponent<CanvasGroup>().SetAlpha(0.5f);
        }
    }
    ~SceneLayer()
    {
        Node::Destroy(root);
        Node::FlushDestroyed();
    }
};

void ThroughThePlayer(benchmark::State& state)
{
    SceneLayer layer;
    for (auto _ : state) {
        Platform::Image::BitmapPtr picture = Render::Scenes::ZoScene::RenderLayer(ScreenWidth, ScreenHeight);
        auto text = Render::Scenes::ZoScene::SnapshotOf(*picture, ScreenWidth, ScreenHeight);
        if (!text)
            state.SkipWithError(text.Error().c_str());
        benchmark::DoNotOptimize(text);
    }
}

void EncodingAlone(benchmark::State& state)
{
    SceneLayer layer;
    // The same picture at the snapshot's size, made before the clock runs.
    const Platform::Image::BitmapPtr small = Platform::Image::ScaleBilinear(
        *Render::Scenes::ZoScene::RenderLayer(ScreenWidth, ScreenHeight), ScreenWidth / 5, ScreenHeight / 5);
    for (auto _ : state) {
        Platform::Image::BitmapPtr picture = Render::Scenes::ZoScene::RenderLayer(ScreenWidth, ScreenHeight);
        benchmark::DoNotOptimize(picture);
        const auto jpeg = Platform::Image::EncodeJpeg(*small, 75);
        benchmark::DoNotOptimize(jpeg);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("ThroughThePlayer", ThroughThePlayer)->Unit(benchmark::kMillisecond)->Repetitions(5);
    benchmark::RegisterBenchmark("EncodingAlone", EncodingAlone)->Unit(benchmark::kMillisecond)->Repetitions(5);
    Bench::RatioReporter reporter;
    if (!Bench::RunBenchmarks(argc, argv, reporter))
        return 1;
    reporter.PrintRatio("save snapshot through the player vs drawing and JPEG encoding alone", "ThroughThePlayer",
                        "EncodingAlone", 1.3);
    return 0;
}
