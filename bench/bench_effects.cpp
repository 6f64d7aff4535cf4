// 1,000 text elements, each with a fade, a move and a typewriter, prepared, played and completed by
// their effect runners, against the same tweens made and run on the tween engine alone plus one
// patch and render of each element per effect (the work of the end-state write-back), measured in
// the same run. Target: at most 1.5 times.
#include "Render/App/App.h"
#include "Render/Components/Animation.h"
#include "Render/Components/GameObjects/ZoText.h"
#include "Render/Database/LocalDb.h"
#include "Render/Structs/RecordJson.h"

#include "Platform/Core/Engine.h"
#include "Platform/Scene/Node.h"
#include "Platform/Tween/TweenManager.h"
#include "Platform/Widgets/CanvasGroup.h"
#include "Platform/Widgets/NodeTweens.h"
#include "Platform/Widgets/Text.h"

#include "BenchRatio.h"
#include "BenchStory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr int TextCount = 1000;
// Every effect lasts 200 ms: 12 frames.
constexpr float EffectSeconds = 0.2f;
// Five times the 12 frames the effects need; a run that never completes stops here and is reported
// as an error.
constexpr int MaxFrames = 60;

using Render::Components::GameObjects::ZoText;
using Render::Structs::Game::Effect;
using Render::Structs::Game::Element;

Effect EffectRecord(const char* json)
{
    return Render::Structs::RecordFromJson<Effect>(Render::Structs::Game::Json::parse(json), "bench effect");
}

// One app with 1,000 texts and the three effect records, used by both benchmarks. The scene has to
// be started before the texts are made, since their constructor takes it and their nodes are
// attached to its canvas.
struct TextScene : Bench::StoryRun {
    std::vector<std::shared_ptr<ZoText>> texts;
    std::vector<Effect> effects;

    TextScene()
    {
        Bench::UseDataFolder("effects");
        Render::Structs::Game::Root root = *Render::Structs::ReadRoot(
            R"({"app": {"uuid": "bench-effects", "default_lang": "en"}, "scenes": [{"uuid": "s", "type": "stay", "seq": 0}]})",
            "bench game");
        Start(std::move(root), 3);
        Render::Scenes::ZoScene& scene = *app->currentZoScene;
        for (int index = 0; index < TextCount; ++index) {
            Element record;
            record._cid = "t" + std::to_string(index);
            record.type = "text";
            record.text = "Line of text number " + std::to_string(index);
            // Positions are kept as strings of whole numbers, which BM_TweensAlone reads back with
            // std::stoi. With 1,000 texts neither remainder wraps: text 250 sits at 250, 250.
            record.x = std::to_string(index % 1600);
            record.y = std::to_string(index % 1000);
            record.style.width = "300";
            auto text = std::make_shared<ZoText>(scene, record);
            text->GetGameObject().Get()->SetParent(scene.Canvas()->Sub().Get(), Platform::Scene::KeepWorld::No);
            texts.push_back(std::move(text));
        }
        // The durations in milliseconds and the move by 10 and 5 are repeated by hand in
        // BM_TweensAlone, through EffectSeconds and its target position. Change both together, or
        // the two sides no longer do the same work.
        effects = {
            EffectRecord(R"({"type": "animate", "for": "fadeIn", "toAlpha": "1", "tweenConfig": {"duration": "200"}})"),
            EffectRecord(R"({"type": "animate", "for": "move", "tweenConfig": {"duration": "200", "props": {"x": "10", "y": "5"}}})"),
            EffectRecord(R"({"type": "animate", "for": "typewriter2", "tweenConfig": {"duration": "200"}})"),
        };
    }
    ~TextScene()
    {
        // The texts go first, while the scene they were made for still exists; the frames run at
        // the end give the app's detached teardown time to proceed.
        for (const auto& text : texts)
            text->Destroy();
        app->Destroy().Detach();
        engine.RunFrames(5);
    }
};

// Held by pointer so that it can be built on first use and destroyed by main at a chosen moment.
std::unique_ptr<TextScene> g_scene;

TextScene& Scene()
{
    if (!g_scene)
        g_scene = std::make_unique<TextScene>();
    return *g_scene;
}

void BM_EffectRunners(benchmark::State& state)
{
    // Fetched before the loop, so building the scene is never timed, whichever benchmark runs
    // first.
    TextScene& scene = Scene();
    for (auto _ : state) {
        std::vector<std::shared_ptr<Render::Components::Animation>> runners;
        runners.reserve(TextCount);
        for (const auto& text : scene.texts) {
            // Each text gets one runner that carries all three effects. Making and preparing the
            // runners is timed, as making the tweens is on the other side.
            auto runner = std::make_shared<Render::Components::Animation>(text, scene.effects, std::nullopt);
            runner->Prepare();
            runner->PlayAnim();
            runners.push_back(std::move(runner));
        }
        const bool done = scene.engine.RunUntil(
            [&] {
                // Stops at the first runner that is still busy, so the check costs little until
                // the end.
                for (const auto& runner : runners)
                    if (!runner->IsCompleted())
                        return false;
                return true;
            },
            MaxFrames);
        if (!done)
            state.SkipWithError("the effects did not complete");
    }
}
BENCHMARK(BM_EffectRunners)->Unit(benchmark::kMillisecond);

// The write-back's work for one effect: a patch of the record and a render.
void PatchAndRender(ZoText& text, const Element& patch)
{
    // The patch has to come first, since the render is there to show the changed record.
    text.PatchConfig(patch);
    text.Render(std::nullopt, false, false);
}

// Does by hand what the runners do: sets the start states, makes the three tweens for each text
// and writes the end state back when each one completes.
void BM_TweensAlone(benchmark::State& state)
{
    TextScene& scene = Scene();
    Platform::TweenManager& tweens = scene.engine.GetTweens();
    // Made once outside the loop because the fade callbacks hold a reference to it.
    Element fadePatch;
    fadePatch.style.alpha = "1";
    fadePatch.style.opacity = "1";
    for (auto _ : state) {
        // Tweens still running in this iteration. The callbacks refer to this local variable, so
        // they have to be finished before the iteration ends.
        int pending = 0;
        for (const auto& text : scene.texts) {
            ZoText* raw = text.get();
            Platform::Scene::Node& node = *text->GetGameObject().Get();
            auto& group = *node.GetComponent<Platform::Widgets::CanvasGroup>();
            Platform::Widgets::Text& widget = *text->GetText();
            // The previous iteration left the group at full alpha; without this the next fade
            // would have no distance to cover.
            group.SetAlpha(0);
            Platform::Widgets::FadeGroup(tweens, group, 1.0f, EffectSeconds)->OnComplete([raw, &fadePatch, &pending] {
                PatchAndRender(*raw, fadePatch);
                --pending;
            });
            // Read anew in each iteration, because the move is relative and the texts travel
            // further every time.
            const Platform::Scene::Vec2 at = node.Transform().AnchoredPosition();
            Platform::Widgets::MoveAnchored(tweens, node, {at.x + 10, at.y + 5}, EffectSeconds)
                ->OnComplete([raw, &pending] {
                    Element patch;
                    patch.x = std::to_string(std::stoi(raw->RawConfig().x.value_or("0")) + 10);
                    // The vertical axes run in opposite directions: the node's y rises by 5 while
                    // the record's y falls by 5. A record at 250, 250 becomes 260, 245. It is read
                    // when the tween completes, and a missing position counts as 0.
                    patch.y = std::to_string(std::stoi(raw->RawConfig().y.value_or("0")) - 5);
                    PatchAndRender(*raw, patch);
                    --pending;
                });
            widget.SetRevealCount(0);
            Platform::Widgets::RevealText(tweens, widget, EffectSeconds)->OnComplete([raw, &pending] {
                // An empty patch changes no field, but it costs the same kind of patch and render
                // as the other two effects.
                PatchAndRender(*raw, Element {});
                --pending;
            });
            // One for each tween just made, so 3,000 are pending once the loop over the texts
            // ends.
            pending += 3;
        }
        if (!scene.engine.RunUntil([&] { return pending == 0; }, MaxFrames))
            state.SkipWithError("the tweens did not complete");
    }
}
BENCHMARK(BM_TweensAlone)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    Bench::RatioReporter reporter;
    if (!Bench::RunBenchmarks(argc, argv, reporter))
        return 1;
    // Destroys the scene, its app and its engine while main is still running, not during the
    // destruction of globals, when other global objects they use may already be gone.
    g_scene.reset();
    // The measured name comes first and the baseline second; both have to match the registered
    // functions.
    reporter.PrintRatio("1,000 texts with a fade, a move and a typewriter through their runners", "BM_EffectRunners",
                        "BM_TweensAlone", 1.5);
    return 0;
}
