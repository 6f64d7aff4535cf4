/*
 * Reads skeleton JSON into data, poses a Skeleton from it and compares bones, slots, skins and
 * draw order with values worked out by hand. Applying an animation changes only local values, so
 * tests that look at world positions must call UpdateWorldTransform afterwards, while those that
 * look at local rotation, colour or attachments need not. The later tests write JSON inline to
 * separate input that yields no data at all from input that loads with some parts left out and a
 * console line for them.
 */
#include "SkeletonFixture.h"

#include "Platform/Core/Console.h"
#include "Platform/Scene/Geometry.h"
#include "Platform/Skeleton/Skeleton.h"

#include <cmath>

using namespace SkeletonTesting;

namespace {

// Allows for float rounding in the sines and cosines behind world transforms; used for units,
// degrees and colour channels alike.
constexpr float kTolerance = 1e-4f;

TEST(SkeletonJsonTest, ReadsHeaderBonesSlotsSkinsAndAnimations)
{
    const auto data = HeroData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->version, "3.8.99");
    // Bounds stay in editor pixels; lengths are read at the player's scale.
    EXPECT_FLOAT_EQ(data->x, -40);
    // Read together with the next checks: 80 stays 80 here, while a position of 100 editor pixels
    // becomes 1 unit.
    EXPECT_FLOAT_EQ(data->width, 80);
    EXPECT_FLOAT_EQ(data->height, 220);
    ASSERT_EQ(data->bones.size(), 5u);
    EXPECT_FLOAT_EQ(data->FindBone("hip")->y, 1.0f);
    EXPECT_FLOAT_EQ(data->FindBone("arm")->length, 1.0f);
    EXPECT_EQ(data->FindBone("hand")->transformMode, TransformMode::OnlyTranslation);
    // Bones refer to their parent, and slots to their bone, by index into the bone list rather
    // than by pointer or name.
    EXPECT_EQ(data->FindBone("head")->parent, data->FindBone("hip")->index);
    ASSERT_EQ(data->slots.size(), 5u);
    EXPECT_EQ(data->FindSlot("arm")->bone, data->FindBone("arm")->index);
    ASSERT_NE(data->defaultSkin, nullptr);
    EXPECT_EQ(data->skins.size(), 4u);
    EXPECT_NE(data->defaultSkin->GetAttachment(data->FindSlot("arm")->index, "arm"), nullptr);
    EXPECT_FLOAT_EQ(data->FindAnimation("walk")->Duration(), 1.0f);
    EXPECT_FLOAT_EQ(data->FindAnimation("jump")->Duration(), 0.5f);
    EXPECT_EQ(data->FindAnimation("run"), nullptr);
}

// The world position of `bone` after posing `animation` at `time` over the setup pose.
Platform::Scene::Vec2 PosedAt(Skeleton& skeleton, const char* animation, float time, const char* bone)
{
    // Starts from the setup pose so that nothing a previous call posed leaks into this one, which
    // lets callers share one skeleton.
    skeleton.SetToSetupPose();
    // The false turns looping off, so a time past the end holds the last key; looped, walk at 5 s
    // would be back at its start. Both the animation and the bone must exist, as the lookups are
    // dereferenced directly.
    skeleton.Data().FindAnimation(animation)->Apply(skeleton, time, false, 1.0f, MixBlend::Setup, MixDirection::In);
    // Must follow Apply: worldX and worldY would otherwise still describe the pose before it.
    skeleton.UpdateWorldTransform();
    const Bone* posed = skeleton.FindBone(bone);
    return {posed->worldX, posed->worldY};
}

TEST(SkeletonPoseTest, SetupPoseWorldTransforms)
{
    // No update call is needed before reading world values, because a new skeleton already stands
    // in its setup pose with world transforms computed.
    Skeleton skeleton(HeroData());
    // The arm starts 0.5 to the right of the hip and points up; the hand sits 1 unit along it.
    EXPECT_NEAR(skeleton.FindBone("arm")->worldX, 0.5f, kTolerance);
    EXPECT_NEAR(skeleton.FindBone("arm")->worldY, 1.0f, kTolerance);
    EXPECT_NEAR(skeleton.FindBone("arm")->WorldRotationX(), 90.0f, kTolerance);
    EXPECT_NEAR(skeleton.FindBone("hand")->worldX, 0.5f, kTolerance);
    EXPECT_NEAR(skeleton.FindBone("hand")->worldY, 2.0f, kTolerance);
    // Only the translation is inherited: the hand keeps its own (zero) rotation.
    EXPECT_NEAR(skeleton.FindBone("hand")->WorldRotationX(), 0.0f, kTolerance);
    // The hip's height of 1 plus the head's own 0.6 above it.
    EXPECT_NEAR(skeleton.FindBone("head")->worldY, 1.6f, kTolerance);
}

// A parent turned a quarter and scaled twice: what each transform mode keeps of it.
TEST(SkeletonPoseTest, TransformModesInheritPartsOfTheParent)
{
    // The children have no rotation or scale of their own, so whatever shows up in their world
    // transform was inherited. Each is listed after its parent, as the reader requires.
    const auto data = ReadSkeletonJson(R"({"skeleton": {"spine": "3.8.99"}, "bones": [
        {"name": "parent", "rotation": 90, "scaleX": 2, "scaleY": 2},
        {"name": "normal", "parent": "parent"},
        {"name": "noRotation", "parent": "parent", "transform": "noRotationOrReflection"},
        {"name": "noScale", "parent": "parent", "transform": "noScale"},
        {"name": "noScaleOrReflection", "parent": "parent", "transform": "noScaleOrReflection"},
        {"name": "onlyTranslation", "parent": "parent", "x": 100, "transform": "onlyTranslation"}]})",
                                       HeroAtlas(), PlayerScale, "modes.json");
    ASSERT_TRUE(data.Ok()) << data.Error();
    Skeleton skeleton(*data);
    struct Case {
        const char* bone;
        float rotation, scale;
    } cases[] = {
        {"normal", 90, 2}, {"noRotation", 0, 2}, {"noScale", 90, 1}, {"noScaleOrReflection", 90, 1}, {"onlyTranslation", 0, 1},
    };
    for (const Case& c : cases) {
        const Bone& bone = *skeleton.FindBone(c.bone);
        EXPECT_NEAR(bone.WorldRotationX(), c.rotation, kTolerance) << c.bone;
        // a and c form the bone's world x axis, so their length is the scale along it whatever the
        // rotation: 2 where the parent's scale is kept, 1 where it is dropped.
        EXPECT_NEAR(std::hypot(bone.a, bone.c), c.scale, kTolerance) << c.bone;
    }
    // Its position still follows the parent: 1 unit along the parent's x axis, scaled twice.
    EXPECT_NEAR(skeleton.FindBone("onlyTranslation")->worldX, 0.0f, kTolerance);
    EXPECT_NEAR(skeleton.FindBone("onlyTranslation")->worldY, 2.0f, kTolerance);
}

// x and y are world units, so a case covers the whole chain of parents and not just the bone's own
// keys.
struct PoseCase {
    const char* animation;
    float time;
    const char* bone;
    float x, y;
};

TEST(SkeletonPoseTest, BonePositionsAtKnownTimes)
{
    Skeleton skeleton(HeroData());
    // For the 45 degree case the hip stands at (0.25, 1) and the arm's 0.5 offset turns to about
    // (0.354, 0.354), which puts the arm near (0.604, 1.354).
    const PoseCase cases[] = {
        // Linear translate: 100 px over 1 s; the hip's own rotation does not move the hip.
        {"walk", 0.5f, "hip", 0.5f, 1.0f},
        {"walk", 0.25f, "hip", 0.25f, 1.0f},
        // The hip turned by 90 degrees carries the arm's offset (0.5, 0) to (0, 0.5).
        {"walk", 0.5f, "arm", 0.5f, 1.5f},
        // Linear rotation halfway between 0 and 90: 45 degrees.
        {"walk", 0.25f, "arm", 0.25f + 0.5f * std::cos(0.785398f), 1.0f + 0.5f * std::sin(0.785398f)},
        // After the last key the last value holds.
        {"walk", 5.0f, "hip", 1.0f, 1.0f},
        {"jump", 0.25f, "hip", 0.0f, 1.25f},
        {"jump", 0.0f, "head", 0.0f, 1.6f},
    };
    for (const PoseCase& c : cases) {
        const Platform::Scene::Vec2 at = PosedAt(skeleton, c.animation, c.time, c.bone);
        EXPECT_NEAR(at.x, c.x, kTolerance) << c.animation << " at " << c.time << ": " << c.bone;
        EXPECT_NEAR(at.y, c.y, kTolerance) << c.animation << " at " << c.time << ": " << c.bone;
    }
}

TEST(SkeletonPoseTest, CurvesSteppedAndBezier)
{
    Skeleton skeleton(HeroData());
    const Animation& walk = *skeleton.Data().FindAnimation("walk");
    // Returns the local rotation, which leaves out the turn of the parent. For the arm at 0.5 s
    // that matters: the hip has turned by 90 degrees then, and a world angle would contain both.
    const auto rotationAt = [&](float time, const char* bone) {
        skeleton.SetToSetupPose();
        walk.Apply(skeleton, time, false, 1.0f, MixBlend::Setup, MixDirection::In);
        return skeleton.FindBone(bone)->rotation;
    };
    // Stepped: 10 until the next key at 0.5 s, then 30.
    EXPECT_NEAR(rotationAt(0.0f, "head"), 10.0f, kTolerance);
    // Just before the key, where interpolating by mistake would show most clearly: a straight line
    // from 10 to 30 would already be at 29.6.
    EXPECT_NEAR(rotationAt(0.49f, "head"), 10.0f, kTolerance);
    EXPECT_NEAR(rotationAt(0.5f, "head"), 30.0f, kTolerance);
    // Bezier (0.25, 0.1) (0.25, 1) is the common "ease" curve: 80.24 % of the change at half time.
    EXPECT_NEAR(rotationAt(0.5f, "arm"), 90.0f + 90.0f * 0.8024034f, 0.01f);
    // The keyed angle is added to the arm's setup rotation of 90, so a full change of 90 ends at
    // 180.
    EXPECT_NEAR(rotationAt(1.0f, "arm"), 180.0f, kTolerance);
}

TEST(SkeletonPoseTest, SlotColourAndAttachmentTimelines)
{
    Skeleton skeleton(HeroData());
    // The default skin has nothing for the hat slot, so without this skin the slot would be empty
    // throughout and the timeline's hiding could not be seen.
    ASSERT_TRUE(skeleton.SetSkin("hat"));
    skeleton.SetSlotsToSetupPose();
    const Animation& jump = *skeleton.Data().FindAnimation("jump");
    // The hat is hidden from 0.25 s on; before that key the setup attachment shows.
    jump.Apply(skeleton, 0.2f, false, 1.0f, MixBlend::Setup, MixDirection::In);
    EXPECT_NE(skeleton.FindSlot("hat")->attachment, nullptr);
    // No reset is needed between the two calls, as MixBlend::Setup works from the setup values and
    // not from what the first call left.
    jump.Apply(skeleton, 0.25f, false, 1.0f, MixBlend::Setup, MixDirection::In);
    const Slot& body = *skeleton.FindSlot("body");
    EXPECT_NEAR(body.color.g, 0.5f, kTolerance);
    // Halfway between full alpha and a key of 128 out of 255: (1 + 0.502) / 2, about 0.751.
    EXPECT_NEAR(body.color.a, (1.0f + 128.0f / 255.0f) / 2.0f, kTolerance);
    EXPECT_EQ(skeleton.FindSlot("hat")->attachment, nullptr);
}

TEST(SkeletonSkinTest, CombinedSkinShowsItsPartsAfterTheSetupPose)
{
    const auto data = HeroData();
    Skeleton skeleton(data);
    // Without a skin only the default skin's attachments show.
    EXPECT_NE(skeleton.FindSlot("body")->attachment, nullptr);
    EXPECT_EQ(skeleton.FindSlot("hat")->attachment, nullptr);
    EXPECT_EQ(skeleton.FindSlot("cape")->attachment, nullptr);

    auto combined = std::make_shared<Skin>("skins");
    // AddSkin merges into the new skin; the skins held by the data are only read.
    for (const char* name : {"hat", "cape"}) combined->AddSkin(*data->FindSkin(name));
    skeleton.SetSkin(combined);
    skeleton.SetSlotsToSetupPose();
    // Attachments are looked up by slot index and name: cape is slot 0, body 1 and hat 4, so
    // reordering the fixture's slots breaks these numbers. Comparing pointers also demands that
    // the combined skin hands out the very same attachment objects, not copies.
    EXPECT_EQ(skeleton.FindSlot("hat")->attachment, data->FindSkin("hat")->GetAttachment(4, "hat"));
    EXPECT_EQ(skeleton.FindSlot("cape")->attachment, data->FindSkin("cape")->GetAttachment(0, "cape"));
    // Neither part has a body, so the lookup falls back to the default skin.
    EXPECT_EQ(skeleton.FindSlot("body")->attachment, data->defaultSkin->GetAttachment(1, "body"));

    // A later skin replaces the attachment of the same slot and name.
    auto helmeted = std::make_shared<Skin>("skins");
    // The order matters: the helmet skin also names its attachment "hat" in slot 4, so adding it
    // last makes it win.
    for (const char* name : {"hat", "helmet"}) helmeted->AddSkin(*data->FindSkin(name));
    // Checked without a setup pose in between: switching skins by itself swaps an attachment the
    // old skin supplied for the new skin's one of the same slot and name.
    skeleton.SetSkin(helmeted);
    EXPECT_EQ(skeleton.FindSlot("hat")->attachment, data->FindSkin("helmet")->GetAttachment(4, "hat"));
    // The cape came from the old skin and the new one has none: it stays until the setup pose.
    skeleton.SetSlotsToSetupPose();
    // The setup pose looks the cape up again, finds it neither in the new skin nor in the default
    // one, and empties the slot.
    EXPECT_EQ(skeleton.FindSlot("cape")->attachment, nullptr);
}

TEST(SkeletonSkinTest, UnknownSkinNameLogsAndKeepsTheSkin)
{
    Skeleton skeleton(HeroData());
    Platform::ConsoleCapture console;
    EXPECT_TRUE(skeleton.SetSkin("hat"));
    // A refused name must not clear the skin either, so "hat" is still worn afterwards.
    EXPECT_FALSE(skeleton.SetSkin("crown"));
    EXPECT_EQ(skeleton.GetSkin()->Name(), "hat");
    // The message names the skeleton by the source name HeroData passed to the reader.
    EXPECT_TRUE(console.Contains("skeleton hero.json: no skin named 'crown'"));
}

// ---- Files that are not read, or only in part ----

std::string Minimal(const std::string& version, const std::string& extra = "")
{
    // extra goes in just before the closing brace, so it has to begin with a comma. The only slot,
    // "s", has index 0, which tests using this text rely on.
    return R"({"skeleton": {"spine": ")" + version + R"("}, "bones": [{"name": "root"}],
               "slots": [{"name": "s", "bone": "root"}])" + extra + "}";
}

TEST(SkeletonJsonTest, FilesThatGiveNoData)
{
    const auto atlas = HeroAtlas();
    // The cases go from text that does not parse, through the wrong kind of root and versions on
    // both sides of 3.8, to names that do not resolve. A file without a skeleton header counts as
    // version '(none)' and is refused for that, before its empty bone list matters.
    struct Case {
        std::string json;
        const char* error;
    } cases[] = {
        {"{ \"skeleton\": ", "is not valid JSON"},
        {"[1, 2]", "is not a JSON object"},
        {Minimal("4.0.64"), "exported by editor version '4.0.64'; only version 3.8 exports are read"},
        {Minimal("3.7.94"), "version '3.7.94'"},
        {R"({"bones": []})", "version '(none)'"},
        {R"({"skeleton": {"spine": "3.8.99"}, "bones": [{"name": "a", "parent": "b"}]})",
         "bone 'a' names the parent 'b', which is not a bone before it"},
        {R"({"skeleton": {"spine": "3.8.99"}, "bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "x"}]})",
         "slot 's' names the bone 'x'"},
    };
    for (const Case& c : cases) {
        const auto data = ReadSkeletonJson(c.json, atlas, PlayerScale, "bad.json");
        ASSERT_FALSE(data.Ok()) << c.json;
        EXPECT_NE(data.Error().find(c.error), std::string::npos) << data.Error();
        // The source name must appear in each error, since the message may be all there is to tell
        // which file failed.
        EXPECT_NE(data.Error().find("bad.json"), std::string::npos) << data.Error();
    }
    // Binary data gets its own message, so that it is not mistaken for damaged JSON.
    const auto binary = ReadSkeletonFile("hero.bytes.skel", "\x01\x02", atlas, PlayerScale);
    ASSERT_FALSE(binary.Ok());
    EXPECT_NE(binary.Error().find("binary skeleton data is not read"), std::string::npos);
}

TEST(SkeletonJsonTest, UnreadPartsWarnOnceAndBadPartsAreLeftOut)
{
    Platform::ConsoleCapture console;
    // Mixes features the reader knows but does not support (ik, events, meshes, deform) with plain
    // mistakes: an unknown kind, a missing region, a missing bone and a malformed colour. Only the
    // attachment "ok" is usable, and its path points to a region under another name.
    const auto data = ReadSkeletonJson(Minimal("3.8.99", R"(,
        "ik": [{"name": "k"}], "events": {"step": {}},
        "skins": [{"name": "default", "attachments": {"s": {
            "m1": {"type": "mesh"}, "m2": {"type": "mesh"}, "odd": {"type": "sparkle"},
            "lost": {"path": "nowhere"}, "ok": {"path": "body", "width": 16, "height": 16}}}}],
        "animations": {"a": {"bones": {"ghost": {"rotate": [{"angle": 1}]}},
                             "slots": {"s": {"color": [{"color": "zz"}]}}, "deform": {}}})"),
                                       HeroAtlas(), PlayerScale, "partial.json");
    ASSERT_TRUE(data.Ok()) << data.Error();
    // Two meshes and three other unsupported features still give one line, which lists each kind
    // once.
    EXPECT_EQ(console.Count("skipped what this runtime does not read"), 1u);
    EXPECT_TRUE(console.Contains("constraints, deform timelines, events, meshes"));
    // Mistakes are reported one by one with the name of the culprit, unlike the unsupported
    // features gathered above.
    EXPECT_TRUE(console.Contains("attachment 'odd': unknown attachment kind 'sparkle'; left out"));
    EXPECT_TRUE(console.Contains("attachment 'lost': the atlas has no region 'nowhere'"));
    EXPECT_TRUE(console.Contains("animation 'a' names the bone 'ghost'"));
    EXPECT_TRUE(console.Contains("colour 'zz' is not RRGGBBAA"));
    const Skin& skin = *(*data)->defaultSkin;
    EXPECT_EQ(skin.GetAttachment(0, "odd"), nullptr);
    EXPECT_EQ(skin.GetAttachment(0, "m1"), nullptr);
    // The good attachment survives although its neighbours in the same slot were dropped.
    EXPECT_NE(skin.GetAttachment(0, "ok"), nullptr);
}

TEST(SkeletonJsonTest, DrawOrderKeysMoveSlotsAndBadKeysAreLeftOut)
{
    Platform::ConsoleCapture console;
    // An offset moves a slot from its setup place and the others close up in their old order: a
    // goes from 0 to 2, leaving b, c, a. In "bad", the first key lists c before a although a comes
    // first in the slot list, and the second would move a to place 7 of three slots.
    const auto data = ReadSkeletonJson(R"({"skeleton": {"spine": "3.8.99"}, "bones": [{"name": "root"}],
        "slots": [{"name": "a", "bone": "root"}, {"name": "b", "bone": "root"}, {"name": "c", "bone": "root"}],
        "animations": {
            "order": {"drawOrder": [{"time": 0.5, "offsets": [{"slot": "a", "offset": 2}]}, {"time": 1}]},
            "bad": {"drawOrder": [{"offsets": [{"slot": "c", "offset": 0}, {"slot": "a", "offset": 1}]},
                                  {"time": 1, "offsets": [{"slot": "a", "offset": 7}]}]}}})",
                                       HeroAtlas(), PlayerScale, "order.json");
    ASSERT_TRUE(data.Ok()) << data.Error();
    Skeleton skeleton(*data);
    const Animation& order = *(*data)->FindAnimation("order");
    // Between the keys at 0.5 and 1 s the earlier one holds, as an order cannot be interpolated.
    // DrawOrder gives slot indices from first drawn to last, hence 1, 2, 0.
    order.Apply(skeleton, 0.7f, false, 1.0f, MixBlend::Setup, MixDirection::In);
    EXPECT_EQ(skeleton.DrawOrder(), (std::vector<int>{1, 2, 0}));
    // The key at 1 s has no offsets, which means the setup order and not "leave as it is".
    order.Apply(skeleton, 1.0f, false, 1.0f, MixBlend::Setup, MixDirection::In);
    EXPECT_EQ(skeleton.DrawOrder(), (std::vector<int>{0, 1, 2}));
    // Slots out of order and offsets past the end are refused rather than trusted.
    EXPECT_EQ(console.Count("moves slots inconsistently"), 2u);
}

}  // namespace
