// 50 skeletons of 40 bones, each with two tracks (a base animation that cross-fades to another one
// every second, and a looping layer above it), as skeleton graphics on a canvas: updated, applied,
// posed and turned into the frame's draw list every frame, against the budget of one frame at 60
// fps. The backend's drawing is not counted. Target: at most 10 percent of the 16.7 ms budget.
//
// The skeleton is generated: a root with three limbs of 13 bones each, one slot with a region
// attachment per bone, and three animations keying rotate, translate and scale of every bone with
// bezier, linear and stepped curves.
#include "Platform/Image/Bitmap.h"
#include "Platform/Render/DrawList.h"
#include "Platform/Scene/Node.h"
#include "Platform/Scene/Screen.h"
#include "Platform/Skeleton/AnimationState.h"
#include "Platform/Skeleton/SkeletonGraphic.h"
#include "Platform/Skeleton/SkeletonJson.h"
#include "Platform/Widgets/Canvas.h"
#include "Platform/Widgets/CanvasTree.h"

#include "BenchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Platform::Skeleton;

// The node grid in the benchmark has ten columns, so this count fills five rows.
constexpr int SkeletonCount = 50;
constexpr int BoneCount = 40;
constexpr float FrameSeconds = 1.0f / 60.0f;

// Lays the regions out in 32-pixel cells, eight to a row: part10 is at (64, 32). Forty parts take
// five rows, which fit the 256-pixel page. Each 24-pixel region stands for a 28-pixel original
// with a 2-pixel margin trimmed on every side. Every third part is stored rotated, so both ways of
// mapping a region are exercised.
std::string AtlasText()
{
    std::string text = "bench.png\nsize: 256,256\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    for (int i = 0; i < BoneCount; ++i) {
        const int x = (i % 8) * 32, y = (i / 8) * 32;
        text += "part" + std::to_string(i) + "\n  rotate: " + (i % 3 == 0 ? "true" : "false") + "\n  xy: " +
                std::to_string(x) + ", " + std::to_string(y) + "\n  size: 24, 24\n  orig: 28, 28\n  offset: 2, 2\n  index: -1\n";
    }
    return text;
}

// Writes one timeline of five evenly spaced keys that swing between the bone's number and that
// number plus amount. Bone 4 of "walk" rotates through 4, 34, 4, 34, 4 at 0, 0.25, 0.5, 0.75 and 1
// s. The first and last keys are equal, so the animation loops without a jump.
std::string Keys(const char* type, int bone, float duration, float amount)
{
    // The bone number picks the interpolation: bones 3, 6, 9 get a bezier curve, bones 1, 4, 7 no
    // curve entry, which means linear, and bones 2, 5, 8 hold each key until the next.
    const std::string curve = bone % 3 == 0 ? R"(, "curve": 0.25, "c2": 0.1, "c3": 0.25)"
                              : bone % 3 == 1 ? "" : R"(, "curve": "stepped")";
    std::string keys = std::string("\"") + type + "\": [";
    for (int k = 0; k <= 4; ++k) {
        const float time = duration * static_cast<float>(k) / 4.0f;
        const float value = (k % 2 == 0 ? 0.0f : amount) + static_cast<float>(bone);
        keys += (k ? ", " : "") + std::string("{\"time\": ") + std::to_string(time);
        // Converted to std::string so that the text is compared and not the pointers. The same
        // value is scaled per type: 34 gives an angle of 34, an x scale of 1.085, or a translation
        // of (8.5, -4.25).
        if (std::string(type) == "rotate")
            keys += ", \"angle\": " + std::to_string(value);
        else if (std::string(type) == "scale")
            keys += ", \"x\": " + std::to_string(1.0f + value / 400.0f) + ", \"y\": 1";
        else
            keys += ", \"x\": " + std::to_string(value / 4.0f) + ", \"y\": " + std::to_string(-value / 8.0f);
        keys += curve + "}";
    }
    return keys + "]";
}

// Starts at bone 1, so the root has no keys and stays in place. The other 39 bones get three
// timelines each, 117 per animation. The bone names must match those SkeletonJson writes.
std::string AnimationJson(const char* name, float duration, float amount)
{
    std::string bones;
    for (int i = 1; i < BoneCount; ++i) {
        bones += (i > 1 ? ", " : "") + std::string("\"bone") + std::to_string(i) + "\": {" +
                 Keys("rotate", i, duration, amount) + ", " + Keys("translate", i, duration, amount) + ", " +
                 Keys("scale", i, duration, amount) + "}";
    }
    return std::string("\"") + name + "\": {\"bones\": {" + bones + "}}";
}

std::string SkeletonJson()
{
    std::string bones = R"({"name": "bone0"})", slots, attachments;
    for (int i = 1; i < BoneCount; ++i) {
        // Bones 1, 14 and 27 hang from the root and the rest from the bone before them, giving
        // three chains of 13. A parent's number is below its child's, so parents are listed first,
        // as the format requires.
        const int parent = (i - 1) % 13 == 0 ? 0 : i - 1;  // three limbs from the root
        bones += R"(, {"name": "bone)" + std::to_string(i) + R"(", "parent": "bone)" + std::to_string(parent) +
                 R"(", "length": 40, "x": 40, "rotation": )" + std::to_string((i % 13) * 7) + "}";
    }
    // Slot, bone and attachment share one number. The attachment name is also the region name in
    // AtlasText, and the 28 by 28 size equals the region's original size there, so these have to
    // change together.
    for (int i = 0; i < BoneCount; ++i) {
        const std::string id = std::to_string(i);
        slots += (i ? ", " : "") + std::string(R"({"name": "slot)") + id + R"(", "bone": "bone)" + id +
                 R"(", "attachment": "part)" + id + R"("})";
        attachments += (i ? ", " : "") + std::string(R"("slot)") + id + R"(": {"part)" + id +
                       R"(": {"x": 20, "width": 28, "height": 28}})";
    }
    return R"({"skeleton": {"spine": "3.8.99", "width": 600, "height": 600}, "bones": [)" + bones + "], \"slots\": [" +
           slots + "], \"skins\": [{\"name\": \"default\", \"attachments\": {" + attachments + "}}], \"animations\": {" +
           AnimationJson("walk", 1.0f, 30.0f) + ", " + AnimationJson("run", 0.6f, 50.0f) + ", " + AnimationJson("wave", 0.8f, 15.0f) +
           "}}";
}

struct Actor {
    // Not owned: the component belongs to its node and goes away with the canvas at the end of the
    // benchmark.
    SkeletonGraphic* graphic = nullptr;
    // Seconds left until the base track changes animation, counted down by FrameSeconds.
    float untilSwitch = 1.0f;
    bool walking = true;
};

// Returns null after printing the reason when the atlas or the skeleton fails to parse, so the
// caller has to check. The page name given to the parser must equal the first line of AtlasText.
SkeletonDataPtr MakeData()
{
    auto page = Platform::Image::MakeBitmap(256, 256);
    auto atlas = Atlas::Parse(AtlasText(), {{"bench.png", page}}, "bench.atlas");
    if (!atlas) {
        std::fprintf(stderr, "%s\n", atlas.Error().c_str());
        return nullptr;
    }
    auto data = ReadSkeletonJson(SkeletonJson(), *atlas, PlayerScale, "bench.json");
    if (!data) {
        std::fprintf(stderr, "%s\n", data.Error().c_str());
        return nullptr;
    }
    return *data;
}

void BM_FiftySkeletonsPerFrame(benchmark::State& state)
{
    const SkeletonDataPtr data = MakeData();
    // The bone count is checked as well, so that a skeleton loaded with fewer bones cannot pass as
    // a fast result.
    if (!data || data->bones.size() != BoneCount) {
        state.SkipWithError("the generated skeleton did not load");
        return;
    }
    Platform::Scene::Screen::SetSize(1920, 1080);
    Platform::Scene::NodeHandle canvas = Platform::Scene::Node::Create("Canvas");
    canvas->AddComponent<Platform::Widgets::Canvas>();
    // Runs once the screen size is set and before the actors are given world positions under this
    // canvas.
    Platform::Widgets::Canvas::UpdateAllCanvases();
    std::vector<Actor> actors(SkeletonCount);
    for (int i = 0; i < SkeletonCount; ++i) {
        Actor& actor = actors[static_cast<std::size_t>(i)];
        Platform::Scene::NodeHandle node = canvas->CreateChild("skeleton" + std::to_string(i));
        node->Transform().SetAnchors({0, 0}, {0, 0});
        node->Transform().SetWorldPosition({100.0f + static_cast<float>(i % 10) * 170.0f, 100.0f + static_cast<float>(i / 10) * 200.0f});
        actor.graphic = &node->AddComponent<SkeletonGraphic>();
        actor.graphic->SetSkeletonData(data);
        // The data has to be set first, and the animation state is fetched only after this call.
        actor.graphic->Initialize();
        AnimationState& tracks = *actor.graphic->GetAnimationState();
        // Fades last 0.3 s and switches come about a second apart, so a skeleton mixes two base
        // animations for roughly 18 of 60 frames.
        tracks.Data().SetDefaultMix(0.3f);
        // Shifts the start by 0.02 s per actor, up to 0.98 s into the one-second walk, so the
        // skeletons are not all in the same pose.
        tracks.SetAnimation(0, "walk", true)->SetTrackTime(static_cast<float>(i) * 0.02f);
        tracks.SetAnimation(1, "wave", true)->SetAlpha(0.5f);
        // First switches are spread from 0.2 to 0.92 s in ten steps, five actors to a step.
        // Otherwise all the fades would fall on the same frames and the cost would come in bursts.
        actor.untilSwitch = 0.2f + static_cast<float>(i % 10) * 0.08f;
    }
    Platform::Render::DrawList list;
    std::size_t vertices = 0;
    for (auto _ : state) {
        for (Actor& actor : actors) {
            actor.untilSwitch -= FrameSeconds;
            if (actor.untilSwitch <= 0.0f) {  // cross-fade the base track
                actor.walking = !actor.walking;
                // Replaces the animation on track 0; the layer on track 1 keeps playing. The
                // previous base animation fades out over the default mix time.
                actor.graphic->GetAnimationState()->SetAnimation(0, actor.walking ? "walk" : "run", true);
                actor.untilSwitch = 1.0f;
            }
        }
        // Poses come first because the draw list is built from them.
        SkeletonGraphic::UpdateAll(FrameSeconds);
        list.Clear();
        Platform::Widgets::BuildDrawList(list);
        // Reset per frame, so the counter reports the size of the last frame and not a running
        // total.
        vertices = 0;
        for (const auto& batch : list.Batches()) vertices += batch.vertices.size();
        benchmark::DoNotOptimize(list.Batches().data());
    }
    state.counters["vertices"] = static_cast<double>(vertices);
    // The benchmark function is called again for each repetition. UpdateAll and BuildDrawList take
    // no scene argument, so skeletons left alive here would add their work to the next run.
    Platform::Scene::Node::Destroy(canvas);
    Platform::Scene::Node::FlushDestroyed();
}
BENCHMARK(BM_FiftySkeletonsPerFrame)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv)
{
    Bench::RatioReporter reporter;
    if (!Bench::RunBenchmarks(argc, argv, reporter))
        return 1;
    // The share allowed is 0.10 of the frame, about 1.67 ms for all the skeletons together.
    reporter.PrintFrameShare(std::to_string(SkeletonCount) + " skeletons of " + std::to_string(BoneCount) +
                                 " bones, two tracks, posed and drawn per frame",
                             "BM_FiftySkeletonsPerFrame", 0.10);
    return 0;
}
