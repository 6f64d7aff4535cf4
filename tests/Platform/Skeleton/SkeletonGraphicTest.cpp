// Drawing skeletons: the quads a posed skeleton turns into, and two skeletons drawn headless on a
// canvas and compared with tests/fixtures/skeleton/render.png (within the renderer's reference
// tolerance), with probes of the colours that show rotation and trimming right. Run with
// STORYPLAYER_WRITE_REFERENCE=1 to write the reference again (then look at it).
#include "../Render/ReferencePicture.h"
#include "../Render/ReferenceScene.h"
#include "../Widgets/WidgetFixture.h"
#include "SkeletonFixture.h"
#include "Platform/Render/Offscreen.h"

#include "Platform/Core/Engine.h"
#include "Platform/Image/ImageCodec.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Skeleton/SkeletonGraphic.h"
#include "Platform/Widgets/CanvasGroup.h"
#include "Platform/Widgets/CanvasTree.h"

#include <cstdlib>

namespace Testing = Platform::Render::Testing;
using Platform::Render::Point;

namespace {

constexpr float kTolerance = 1e-3f;

void ExpectPoint(const Point& actual, float x, float y, const std::string& what)
{
    EXPECT_NEAR(actual.x, x, kTolerance) << what;
    EXPECT_NEAR(actual.y, y, kTolerance) << what;
}

TEST(SkeletonDrawTest, SetupPoseQuadsCornersUvsAndColours)
{
    SkeletonTesting::Skeleton skeleton(SkeletonTesting::HeroData());
    Platform::Render::DrawList list;
    // 100 px per unit, y flipped, origin at (200, 300) on screen.
    SkeletonTesting::AppendSkeletonTriangles(skeleton, {100, 0, 0, -100, 200, 300}, {1, 1, 1, 0.5f}, std::nullopt, list);
    ASSERT_EQ(list.Batches().size(), 1u);  // one page: one batch
    const auto& batch = list.Batches()[0];
    ASSERT_EQ(batch.vertices.size(), 12u);  // body, arm and head; the cape and hat slots show nothing
    EXPECT_EQ(batch.indices.size(), 18u);
    EXPECT_EQ(batch.texture, skeleton.Data().atlas->Pages()[0].texture);

    struct Corner {
        float x, y, u, v;
    };
    const Corner expected[12] = {
        // body: 32 px square on the hip at (0, 100) px; top-left, top-right, bottom-right, bottom-left
        {184, 184, 0, 0}, {216, 184, 0.25f, 0}, {216, 216, 0.25f, 0.25f}, {184, 216, 0, 0.25f},
        // arm: upright on screen (its bone turns 90, the attachment -90), sampled from the turned region
        {242, 134, 0.25f, 0.125f}, {258, 134, 0.25f, 0}, {258, 166, 0.5f, 0}, {242, 166, 0.5f, 0.125f},
        // head: only the kept 8 x 10 of the trimmed 16 x 16, doubled, on the head bone at (0, 160) px
        {192, 132, 0.5f, 0}, {208, 132, 0.625f, 0}, {208, 152, 0.625f, 10.0f / 64}, {192, 152, 0.5f, 10.0f / 64},
    };
    for (std::size_t i = 0; i < 12; ++i) {
        const std::string what = "vertex " + std::to_string(i);
        ExpectPoint(batch.vertices[i].position, expected[i].x, expected[i].y, what);
        ExpectPoint(batch.vertices[i].uv, expected[i].u, expected[i].v, what + " uv");
        EXPECT_FLOAT_EQ(batch.vertices[i].color.a, 0.5f) << what;
    }
}

TEST(SkeletonDrawTest, SlotColoursMultiplyAndHiddenSlotsDrawNothing)
{
    SkeletonTesting::Skeleton skeleton(SkeletonTesting::HeroData());
    skeleton.FindSlot("body")->color = {1, 0.5f, 1, 0.5f};
    skeleton.FindSlot("head")->color.a = 0;
    Platform::Render::DrawList list;
    SkeletonTesting::AppendSkeletonTriangles(skeleton, {}, {0.5f, 1, 1, 0.8f}, std::nullopt, list);
    const auto& vertices = list.Batches().at(0).vertices;
    ASSERT_EQ(vertices.size(), 8u);
    EXPECT_EQ(vertices[0].color, (Platform::Color{0.5f, 0.5f, 1, 0.4f}));
    EXPECT_EQ(vertices[4].color, (Platform::Color{0.5f, 1, 1, 0.8f}));
}

class SkeletonPictureTest : public WidgetTesting::WidgetTest {
protected:
    static constexpr int kSize = 240;

    // A skeleton graphic with the skeleton's origin at (x, y) on the screen (y up).
    SkeletonTesting::SkeletonGraphic& AddSkeleton(const char* name, float x, float y)
    {
        WidgetTesting::NodeHandle node = canvasNode->CreateChild(name);
        node->Transform().SetAnchors({0, 0}, {0, 0});
        node->Transform().SetSizeOffset({80, 220});
        node->Transform().SetWorldPosition({x, y});
        auto& graphic = node->AddComponent<SkeletonTesting::SkeletonGraphic>();
        graphic.SetSkeletonData(data);
        graphic.Initialize();
        return graphic;
    }

    Platform::Image::BitmapPtr Render() { return Testing::DrawWidgetsOffscreen(kSize, kSize); }

    SkeletonTesting::SkeletonDataPtr data = SkeletonTesting::HeroData();
};

TEST_F(SkeletonPictureTest, HeadlessPictureMatchesTheReference)
{
    WidgetTesting::Screen::SetSize(kSize, kSize);
    Platform::Widgets::Canvas::UpdateAllCanvases();

    // Left: the setup pose wearing a combined hat and cape skin.
    auto& dressed = AddSkeleton("dressed", 70, 20);
    auto combined = std::make_shared<SkeletonTesting::Skin>("skins");
    for (const char* skin : {"hat", "cape"}) combined->AddSkin(*data->FindSkin(skin));
    dressed.GetSkeleton()->SetSkin(combined);
    dressed.GetSkeleton()->SetSlotsToSetupPose();
    dressed.Update(0);

    // Right: walking for a quarter second, at half alpha through a canvas group.
    auto& walking = AddSkeleton("walking", 170, 20);
    walking.GetNode().AddComponent<Platform::Widgets::CanvasGroup>().SetAlpha(0.5f);
    walking.GetAnimationState()->SetAnimation(0, "walk", true);
    walking.Update(0);
    SkeletonTesting::SkeletonGraphic::UpdateAll(0.25f);  // both advance; the dressed one has no track
    EXPECT_NEAR(walking.GetSkeleton()->FindBone("hip")->worldX, 0.25f, 1e-4f);

    const auto picture = Render();
    ASSERT_NE(picture, nullptr);

    // Colour probes (screen pixels, y down) that a wrong rotation or trim would break.
    struct Probe {
        const char* what;
        int x, y;
        Platform::Image::Pixel expected;
    } probes[] = {
        {"body", 70, 120, {0x20, 0xc0, 0x40, 255}},
        {"arm top (red half of the turned region)", 120, 60, {0xe0, 0x30, 0x20, 255}},
        {"arm bottom", 120, 80, {0x20, 0x40, 0xe0, 255}},
        {"head (kept part of the trimmed region)", 70, 62, {0xf0, 0xd0, 0x20, 255}},
        {"left of the head (its trimmed margin)", 58, 62, {0, 0, 0, 255}},
        {"hat", 70, 38, {0xd0, 0x20, 0xd0, 255}},
        {"cape below the body", 70, 148, {0x20, 0xd0, 0xd0, 255}},
        {"walking body at half alpha", 195, 120, {0x10, 0x60, 0x20, 255}},
    };
    for (const Probe& probe : probes) {
        const auto pixel = picture->At(probe.x, probe.y);
        EXPECT_NEAR(pixel.r, probe.expected.r, 12) << probe.what;
        EXPECT_NEAR(pixel.g, probe.expected.g, 12) << probe.what;
        EXPECT_NEAR(pixel.b, probe.expected.b, 12) << probe.what;
    }

    Testing::ExpectMatchesReference(*picture, std::string(STORYPLAYER_FIXTURES) + "/skeleton/render.png", "skeletons");
}

TEST_F(SkeletonPictureTest, InitializeKeepsTheStateForTheSameDataOnly)
{
    auto& graphic = AddSkeleton("one", 0, 0);
    graphic.GetAnimationState()->SetAnimation(0, "walk", true);
    const auto* state = graphic.GetAnimationState();
    graphic.Initialize();
    EXPECT_EQ(graphic.GetAnimationState(), state);
    EXPECT_NE(graphic.GetAnimationState()->GetCurrent(0), nullptr);

    graphic.SetSkeletonData(SkeletonTesting::HeroData());  // other data: built afresh
    graphic.Initialize();
    EXPECT_EQ(graphic.GetAnimationState()->GetCurrent(0), nullptr);
    graphic.SetSkeletonData(nullptr);
    graphic.Initialize();
    EXPECT_FALSE(graphic.IsValid());
}

// The engine's frames drive every active graphic; one removed by a listener during the walk is
// left alone from then on.
TEST_F(SkeletonPictureTest, FramesAdvanceActiveGraphics)
{
    Platform::Engine engine;
    const auto hook = SkeletonTesting::SkeletonGraphic::AddFrameHook(engine);
    auto& first = AddSkeleton("first", 0, 0);
    auto& hidden = AddSkeleton("hidden", 0, 0);
    auto& removed = AddSkeleton("removed", 0, 0);
    for (auto* graphic : {&first, &hidden, &removed}) graphic->GetAnimationState()->SetAnimation(0, "jump", false);
    hidden.GetNode().SetActive(false);
    const WidgetTesting::NodeHandle removedNode = removed.NodeRef();
    first.GetAnimationState()->GetCurrent(0)->AddCompleteListener(
        [&](SkeletonTesting::TrackEntry&) { WidgetTesting::Node::Destroy(removedNode); });

    const auto removedEntry = removed.GetAnimationState()->GetCurrent(0);  // outlives its graphic
    engine.RunFrames(40);
    EXPECT_NEAR(first.GetAnimationState()->GetCurrent(0)->TrackTime(), 40.0f / 60.0f, 1e-4f);
    EXPECT_FLOAT_EQ(hidden.GetAnimationState()->GetCurrent(0)->TrackTime(), 0.0f);
    // Stopped in the frame where jump completed (at 0.5 s), one frame short of it or at it.
    const float stoppedAt = removedEntry->TrackTime();
    EXPECT_NEAR(stoppedAt, 0.5f, 1.5f / 60.0f);
    engine.RunFrames(5);
    EXPECT_FLOAT_EQ(removedEntry->TrackTime(), stoppedAt);
    engine.RemoveHook(hook);
    WidgetTesting::Node::FlushDestroyed();
}

TEST_F(SkeletonPictureTest, OnlyAChangedLookAsksForANewFrame)
{
    auto& graphic = AddSkeleton("one", 0, 0);
    graphic.GetAnimationState()->SetAnimation(0, "walk", true);
    graphic.Update(1.0f / 60);
    auto serial = WidgetTesting::Node::ChangeSerial();
    graphic.Update(1.0f / 60);
    EXPECT_GT(WidgetTesting::Node::ChangeSerial(), serial) << "walking";

    graphic.GetAnimationState()->SetTimeScale(0);
    graphic.Update(1.0f / 60);
    serial = WidgetTesting::Node::ChangeSerial();
    for (int frame = 0; frame < 3; ++frame) graphic.Update(1.0f / 60);
    EXPECT_EQ(WidgetTesting::Node::ChangeSerial(), serial) << "paused";

    ASSERT_TRUE(graphic.GetSkeleton()->SetSkin("hat"));
    graphic.GetSkeleton()->SetSlotsToSetupPose();
    graphic.Update(1.0f / 60);
    EXPECT_GT(WidgetTesting::Node::ChangeSerial(), serial) << "a hat appeared";
}

}  // namespace
