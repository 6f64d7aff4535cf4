// The effects on the headless clock: names, passes, loops, yoyo and delays, what each tween does to
// the element, and the typewriters.
#include "Render/Components/Effects/EffectFixture.h"
#include "Render/Components/Effects/EffectFactory.h"

#include <gtest/gtest.h>

#include <cmath>

namespace EffectTesting {
namespace {

using Render::Components::GameObjects::ZoText;

using Render::Components::Effects::EffectFactory;

// Covers the lookup alone, with no scene or clock. Whatever the spelling, the effect reports one
// fixed camel-case type, so "FADEIN" and "fadein" both give "fadeIn". "typewriter" without a
// number is a second name for typewriter1.
TEST(EffectFactory, FindsTheEffectsByClassNameInAnyLetterCase)
{
    const std::vector<std::pair<std::string, std::string>> names = {
        {"FadeIn", "fadeIn"},   {"fadein", "fadeIn"},       {"FADEIN", "fadeIn"},           {"FADEOUT", "fadeOut"},
        {"move", "move"},       {"Rotate", "rotate"},       {"sCaLe", "scale"},             {"shake", "shake"},
        {"typewriter", "typewriter1"}, {"TypeWriter1", "typewriter1"}, {"TypeWriter2", "typewriter2"}};
    for (const auto& [name, type] : names) {
        const auto effect = EffectFactory::Get(name);
        ASSERT_NE(effect, nullptr) << name;
        EXPECT_EQ(effect->GetZoType(), type) << name;
    }
    // The whole name has to match: a prefix such as "fade" finds nothing, and the leading space in
    // " move" is not trimmed. An unknown name gives null, so callers need to check the result.
    for (const char* unknown : {"flash", "", "fade", "zoomIn", "typewriter3", " move"})
        EXPECT_EQ(EffectFactory::Get(unknown), nullptr) << unknown;
    // Both results are alive while they are compared, so equal addresses could only mean one
    // shared object. Sharing would mix the state of two running tweens.
    EXPECT_NE(EffectFactory::Get("move"), EffectFactory::Get("move")) << "every effect is new";
}

// Checks each timing from both sides: still running one frame before the expected end, completed
// on that frame. Frame counts assume 60 frames a second, so 500 ms is 30 frames.
TEST_F(EffectTest, PassesLoopsYoyoAndDelaysTakeTheirTime)
{
    struct Case {
        std::string tween;
        int frames; // frames until done; 0: never
    };
    // "repeat" counts the passes after the first: 2 gives 3 x 30 = 90 frames. With yoyo a pass
    // runs there and back, so 3 x 60 = 180. repeatDelay also follows the last pass: 2 x (30 + 12)
    // = 84, not 72. The start delay is added once, 30 + 30 = 60. A repeat that is no number counts
    // as 0.
    const std::vector<Case> cases = {
        {R"("duration": "500", "delay": "0", "repeat": "0")", 30},
        {R"("duration": "500", "repeat": "2")", 90},
        {R"("duration": "500", "repeat": "2", "yoyo": "true")", 180},
        {R"("duration": "500", "repeat": "1", "repeatDelay": "200")", 84},
        {R"("duration": "500", "delay": "500")", 60},
        {R"("duration": "500", "repeat": "-1")", 0},
        {R"("duration": "500", "repeat": "-1", "yoyo": "TRUE")", 0},
        {R"("duration": "500", "repeat": "many")", 30},
    };
    for (const Case& test : cases) {
        auto picture = Make<Picture>(R"({"_cid": "p", "style": {"width": "10", "height": "10"}})");
        // The case's text is spliced into tweenConfig just before ", props", so it must hold at
        // least one field and must not end in a comma.
        auto runner = Play(picture, R"([{"type": "animate", "for": "move", "tweenConfig": {)" + test.tween +
                                        R"(, "props": {"x": "100"}}}])");
        EXPECT_FALSE(runner->IsCompleted()) << test.tween;
        if (test.frames == 0) {
            // 600 frames are ten seconds, time for twenty passes of 500 ms.
            Frames(600);
            EXPECT_FALSE(runner->IsCompleted()) << test.tween << ": endless";
            // The fixture keeps its runners until TearDown, so an endless one is completed here
            // and does not run on through the following cases.
            runner->CompleteAnim(true);
            continue;
        }
        Frames(test.frames - 1);
        EXPECT_FALSE(runner->IsCompleted()) << test.tween << " one frame early";
        Frames(1);
        EXPECT_TRUE(runner->IsCompleted()) << test.tween;
    }
}

// The tweens run one after another on the same node, each to its end, so every step starts from
// what the one before left behind.
TEST_F(EffectTest, TweensMoveRotateScaleAndShakeTheNode)
{
    auto picture = Make<Picture>(R"({"_cid": "p", "x": "100", "y": "100", "style": {"width": "200", "height": "100"}})");
    Node& node = picture->GetNode();
    // Read from the node instead of worked out from x and y, as the anchored position also depends
    // on the pivot and the anchor rule.
    const Vec2 start = node.Transform().AnchoredPosition();

    Play(picture, R"([{"type": "animate", "for": "move", "tweenConfig": {"duration": "500", "props": {"x": "100", "y": "50"}}}])");
    Frames(15);
    const Vec2 halfway = node.Transform().AnchoredPosition();
    // A linear move would be at exactly 50 after 15 of its 30 frames.
    EXPECT_GT(halfway.x - start.x, 50) << "eased out: more than half the way after half the time";
    Frames(15);
    // The props are offsets from the start, not a target position. The node's y points up, so a
    // design y of 50 lowers it by 50. The comparison is exact: the last frame must land on the end
    // value.
    EXPECT_EQ(node.Transform().AnchoredPosition(), (Vec2 {start.x + 100, start.y - 50})) << "design y downwards";

    Play(picture, R"([{"type": "animate", "for": "rotate", "tweenConfig": {"duration": "500", "props": {"angle": "90"}}}])");
    Frames(30);
    // The node's rotation grows counter-clockwise and is read in the range from 0 to 360, so 90
    // degrees clockwise from 0 reads as 360 - 90 = 270.
    EXPECT_FLOAT_EQ(node.Transform().LocalRotation(), 270) << "clockwise, as the element's own angle rule turns";

    // Set directly on the node, past the record, to show that a percentage applies to the scale
    // the node has when the effect starts: 150% of 2 is 3, where 150% of 1 would be 1.5.
    node.Transform().SetLocalScale({2, 2});
    Play(picture, R"([{"type": "animate", "for": "scale", "tweenConfig": {"duration": "500", "props": {"scaleX": "150%"}}}])");
    Frames(30);
    EXPECT_EQ(node.Transform().LocalScale(), (Vec2 {3, 2})) << "the axis not given keeps its scale";

    const Vec2 before = node.Transform().AnchoredPosition();
    Play(picture, R"([{"type": "animate", "for": "shake", "intensity": "0.01", "tweenConfig": {"duration": "1000"}}])");
    float widest = 0;
    // Samples 59 of the 60 frames. The last one is left for the check below, since it puts the
    // node back.
    for (int frame = 0; frame < 59; ++frame) {
        Frames(1);
        const Vec2 at = node.Transform().AnchoredPosition();
        widest = std::max(widest, std::abs(at.x - before.x));
        EXPECT_FLOAT_EQ(at.y, before.y) << "horizontal only";
    }
    // The lower bound catches a shake that hardly moves; the small excess in the upper one allows
    // for float rounding.
    EXPECT_GT(widest, 10);
    EXPECT_LE(widest, 20.001f) << "an intensity of 0.01 shakes by up to 20 design pixels";
    Frames(1);
    EXPECT_EQ(node.Transform().AnchoredPosition(), before) << "a shake ends where it began";
}

// Each case looks at the alpha after one frame, to see where the fade began, and again at its end
// after 60.
TEST_F(EffectTest, FadesStartFromTheirFromAlpha)
{
    struct Case {
        std::string effect;
        float afterOneFrame;
    };
    // The canvas group is at alpha 1 when each fade starts.
    const std::vector<Case> cases = {
        {R"("for": "fadeOut", "toAlpha": "0.5")", 0.0f},
        {R"("for": "fadeOut", "toAlpha": "0.5", "fromAlpha": "-1")", 1.0f},
        {R"("for": "FadeIn", "toAlpha": "1", "fromAlpha": "a 0.25 b")", 0.25f},
        {R"("for": "fadeIn", "toAlpha": "1", "fromAlpha": "none")", 0.0f},
    };
    for (const Case& test : cases) {
        auto picture = Make<Picture>(R"({"_cid": "p"})");
        Play(picture, R"([{"type": "animate", )" + test.effect + R"(, "tweenConfig": {"duration": "1000"}}])");
        Frames(1);
        // The tolerance is needed because the first frame has already moved the alpha a little.
        EXPECT_NEAR(picture->Group().Alpha(), test.afterOneFrame, 0.05f) << test.effect;
        Frames(59);
        // The search is case-sensitive, unlike the effect lookup: a case spelled "FADEOUT" would
        // be expected to end at 1.
        const float end = test.effect.find("fadeOut") != std::string::npos ? 0.5f : 1.0f;
        EXPECT_FLOAT_EQ(picture->Group().Alpha(), end) << test.effect;
    }

    auto delayed = Make<Picture>(R"({"_cid": "d"})");
    Play(delayed, R"([{"type": "animate", "for": "fadeIn", "toAlpha": "1", "tweenConfig": {"duration": "500", "delay": "500"}}])");
    Frames(29);
    EXPECT_FLOAT_EQ(delayed->Group().Alpha(), 1) << "a fade-in shows its element during its delay";
    // The delay ends at frame 30. By frame 31 the alpha has dropped from 1 to near 0, so the start
    // value is applied when the tween begins, not when the runner is prepared.
    Frames(2);
    EXPECT_LT(delayed->Group().Alpha(), 0.1f);
}

// The two typewriters read their time differently: for typewriter1 "delay" is the time per
// character, not a wait before the start, while typewriter2 spreads the whole text over
// "duration".
TEST_F(EffectTest, TypewritersTypeLinearlyForTheirTime)
{
    auto slow = Make<ZoText>(R"({"_cid": "t1", "text": "abcdefghijklmnopqrst"})");
    auto runner = Play(slow, R"([{"type": "animate", "for": "typewriter1", "tweenConfig": {"delay": "50"}}])");
    EXPECT_EQ(Shown(*slow), "") << "prepared and started: nothing shown yet";
    Frames(30);
    EXPECT_EQ(Shown(*slow), "abcdefghij") << "50 ms a character";
    Frames(29);
    EXPECT_FALSE(runner->IsCompleted());
    Frames(1);
    EXPECT_TRUE(runner->IsCompleted()) << "20 characters of 50 ms: one second";
    EXPECT_EQ(Shown(*slow), "abcdefghijklmnopqrst");

    for (const char* text : {"ab", "a much longer text than the other one"}) {
        auto whole = Make<ZoText>(std::string(R"({"_cid": "t2", "text": ")") + text + "\"}");
        auto typing = Play(whole, R"([{"type": "animate", "for": "TypeWriter2", "tweenConfig": {"duration": "2000"}}])");
        Frames(119);
        EXPECT_FALSE(typing->IsCompleted()) << text;
        Frames(1);
        EXPECT_TRUE(typing->IsCompleted()) << "two seconds whatever the length: " << text;
        EXPECT_EQ(Shown(*whole), text);
    }

    auto picture = Make<Picture>(R"({"_cid": "p"})");
    // Checked without running a frame: with no text to type, the runner is already completed when
    // Play returns.
    EXPECT_TRUE(Play(picture, R"([{"type": "animate", "for": "typewriter", "tweenConfig": {"delay": "50"}}])")->IsCompleted())
        << "a typewriter on a picture is over at once";
}

// The time per character stays at 100 ms, so the total follows the text: 10 characters take 60
// frames, 20 take 120.
TEST_F(EffectTest, ATextThatChangesWhileItIsTypedIsTypedToItsNewEnd)
{
    auto label = Make<ZoText>(R"({"_cid": "t", "text": "0123456789"})");
    auto runner = Play(label, R"([{"type": "animate", "for": "typewriter1", "tweenConfig": {"delay": "100"}}])");
    Frames(30);
    EXPECT_EQ(Shown(*label), "01234");
    Element patch;
    patch.text = "ABCDEFGHIJKLMNOPQRST";
    label->PatchConfig(patch);
    // PatchConfig changes the record; the render then brings the new text to the widget while the
    // typewriter is under way.
    label->Render(std::nullopt, false, false);
    Frames(1);
    EXPECT_EQ(Shown(*label), "ABCDE") << "typing goes on where it was, in the new text";
    // 30 + 1 + 88 = 119 frames since the start, one short of the 120 the new text needs.
    Frames(60 + 28);
    EXPECT_FALSE(runner->IsCompleted()) << "the new text is twice as long";
    Frames(1);
    EXPECT_TRUE(runner->IsCompleted());
    EXPECT_EQ(Shown(*label), "ABCDEFGHIJKLMNOPQRST");

    // A change while the scene completes every effect still ends on the new text.
    auto other = Make<ZoText>(R"({"_cid": "u", "text": "short"})");
    auto skipped = Play(other, R"([{"type": "animate", "for": "typewriter2", "tweenConfig": {"duration": "1000"}}])");
    Frames(10);
    patch.text = "a longer text";
    other->PatchConfig(patch);
    other->Render(std::nullopt, false, false);
    // No frame runs between the change and this call, so completing must itself take up the new
    // text and cannot rely on an earlier tick having seen it.
    skipped->CompleteAnim(false);
    EXPECT_EQ(Shown(*other), "a longer text");
}

// View objects are reused, so a typewriter that outlived its text could go on hiding characters in
// another text that got the same object.
TEST_F(EffectTest, ATextDestroyedWhileItIsTypedLeavesNothingHiddenBehind)
{
    auto first = Make<ZoText>(R"({"_cid": "a", "text": "typed halfway"})");
    Play(first, R"([{"type": "animate", "for": "typewriter2", "tweenConfig": {"duration": "1000"}}])");
    Frames(20);
    // Kept before the destruction, to recognise the same view object when a later text receives
    // it.
    const Platform::Scene::NodeHandle view = first->GetGameObject();
    first->Destroy();
    Frames(20);
    // Texts made until one takes the view object the first one gave back.
    std::shared_ptr<ZoText> second;
    // The fixture holds on to each text made here, so none gives its view back and every try draws
    // a further one.
    for (int made = 0; made < 40 && !second; ++made) {
        auto text = Make<ZoText>(R"({"_cid": "b", "text": "shown whole"})");
        if (text->GetGameObject() == view)
            second = text;
    }
    // Without a reused view the checks below would prove nothing, so the test stops here.
    ASSERT_TRUE(second);
    Frames(1);
    EXPECT_EQ(Shown(*second), "shown whole");
    // 71 frames have now passed since typing began, more than the 60 it was to last, so a leftover
    // typewriter would have shown itself by now.
    Frames(30);
    EXPECT_EQ(Shown(*second), "shown whole") << "the first text's typewriter does not reach it";
}

TEST_F(EffectTest, AnElementWithoutItsNodeEndsItsEffectsAtOnce)
{
    auto picture = Make<Picture>(R"({"_cid": "p"})");
    picture->Destroy();
    // Three kinds of effect in one runner: it completes only when all are over, so one that waited
    // for the missing node would keep it running. No frame is needed, as each finds the node gone
    // when it starts.
    auto runner = Play(picture, R"([{"type": "animate", "for": "fadeIn", "tweenConfig": {"duration": "500"}},
        {"type": "animate", "for": "scale", "tweenConfig": {"duration": "500", "props": {"scaleX": "2"}}},
        {"type": "animate", "for": "move", "tweenConfig": {"duration": "500"}}])");
    EXPECT_TRUE(runner->IsCompleted());

    // Gone during the delay: over when the delay has passed.
    auto later = Make<Picture>(R"({"_cid": "q"})");
    auto waiting = Play(later, R"([{"type": "animate", "for": "rotate", "tweenConfig": {"duration": "500", "delay": "100", "props": {"angle": "5"}}}])");
    later->Destroy();
    // The delay of 100 ms is 6 frames. With its node the rotation would last 30 more, so being
    // completed after 7 shows that it was dropped when its turn came.
    Frames(7);
    EXPECT_TRUE(waiting->IsCompleted());
}

} // namespace
} // namespace EffectTesting
