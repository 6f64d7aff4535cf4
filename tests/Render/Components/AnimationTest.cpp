// The effect runner: resolving the records, counting, completing early, the start fix-up and the
// end-state write-back, and a story whose typewriters hold back its mounted list until they are
// done or a click completes them.
#include "Render/Components/Effects/EffectFixture.h"

#include "Platform/Core/Console.h"
#include "Platform/Tween/TweenManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace EffectTesting {
namespace {

using Render::Components::GameObjects::ZoText;

using Render::Structs::Game::JsonMap;
using Render::Structs::Game::Text;

JsonMap Variables(const std::string& json)
{
    JsonMap variables;
    // Kept in a named object because items() only refers to it; a temporary could be gone while
    // the loop runs.
    const Json parsed = Json::parse(json);
    for (const auto& [name, value] : parsed.items())
        variables[name] = value;
    return variables;
}

TEST_F(EffectTest, ResolvesOffsetsScalesAndAlphaForTheElement)
{
    // The size matters for the scale cases, where a plain number is a target size in pixels and is
    // divided by the element's own.
    auto picture = Make<Picture>(R"({"_cid": "p", "style": {"width": "200", "height": "100"}})");
    const JsonMap variables = Variables(R"({"offset": "20%", "nothing": null})");
    struct Case {
        std::string effect;
        Text x, y, scaleX, scaleY, zoom, alpha;
    };
    // Offsets in percent are of the 1920 by 1080 canvas, and y changes its sign because design y
    // runs downwards: "20%" gives 384, a y of "50" gives -50 and "-10%" gives 108. Scales are of
    // the 200 by 100 picture: scaleX "300" is 300 / 200 = 1.5, scaleY "50" is 50 / 100 = 0.5, and
    // a percentage is the factor itself. A blank axis counts as not given. The single "scale"
    // works only as a percentage, "150" giving 1, and toAlpha is taken by fades only.
    const std::vector<Case> cases = {
        {R"("for": "move", "tweenConfig": {"props": {"x": "$${offset}", "y": "50"}})", "384", "-50", {}, {}, {}, {}},
        {R"("for": "move", "tweenConfig": {"props": {"x": "10.5", "y": "-10%"}})", "10.5", "108", {}, {}, {}, {}},
        {R"("for": "move")", "0", "0", {}, {}, {}, {}},
        {R"("for": "scale", "tweenConfig": {"props": {"scaleX": "300", "scaleY": "150%"}})", "0", "0", "1.5", "1.5", {}, {}},
        {R"("for": "scale", "tweenConfig": {"props": {"scaleY": "50", "scaleX": " "}})", "0", "0", {}, "0.5", {}, {}},
        // A template that gives nothing still counts as given.
        {R"("for": "scale", "tweenConfig": {"props": {"scaleX": "$${nothing}"}})", "0", "0", "0", {}, {}, {}},
        {R"("for": "scale", "scale": "150")", "0", "0", "1", "1", "1", {}},
        {R"("for": "scale", "scale": "150%")", "0", "0", "1.5", "1.5", "1.5", {}},
        {R"("for": "scale", "scale": "-20%")", "0", "0", "1", "1", "-0.2", {}},
        {R"("for": "FadeOut", "toAlpha": "0.3")", "0", "0", {}, {}, {}, "0.3"},
        {R"("for": "move", "toAlpha": "0.3")", "0", "0", {}, {}, {}, {}},
    };
    for (const Case& test : cases) {
        // Each case holds the inside of a JSON object, so the braces are added here. The results
        // are compared as texts, which pins the number format too.
        const Effect resolved = Animation::FormattedTweenConfig(EffectRecord("{" + test.effect + "}"), picture.get(), &variables);
        const auto& props = resolved.tweenConfig.props;
        EXPECT_EQ(props.x, test.x) << test.effect;
        EXPECT_EQ(props.y, test.y) << test.effect;
        EXPECT_EQ(props.scaleX, test.scaleX) << test.effect;
        EXPECT_EQ(props.scaleY, test.scaleY) << test.effect;
        EXPECT_EQ(props.zoom, test.zoom) << test.effect;
        EXPECT_EQ(props.alpha, test.alpha) << test.effect;
    }

    // Scene effects: no element; percentages are of the design canvas, sizes plain factors.
    const Effect scene = Animation::FormattedTweenConfig(
        EffectRecord(R"({"for": "zoomIn", "tweenConfig": {"props": {"x": "10%", "y": "10%", "scaleX": "2"}}})"), nullptr,
        nullptr);
    // 10% of 1920 is 192, and 10% of 1080 is 108 with the sign turned.
    EXPECT_EQ(scene.tweenConfig.props.x, "192");
    EXPECT_EQ(scene.tweenConfig.props.y, "-108");
    EXPECT_EQ(scene.tweenConfig.props.scaleX, "2");
}

TEST_F(EffectTest, WritesBackWhatEachEffectAnimated)
{
    auto moved = Make<Picture>(R"({"_cid": "m", "x": "10", "y": "20", "style": {"width": "50", "height": "50"}})");
    const Vec2 start = moved->GetNode().Transform().AnchoredPosition();
    Play(moved, R"([{"type": "animate", "for": "move", "tweenConfig": {"duration": "500", "props": {"x": "38.4", "y": "50"}}}])");
    // 30 frames of a sixtieth of a second are the 500 ms of the move, so the end state has just
    // been written back.
    Frames(30);
    // The offset 38.4 is cut to 38 whole pixels, so x is 10 + 38 = 48 and y is 20 + 50 = 70. The
    // node itself goes down by 50, since its y runs upwards.
    EXPECT_EQ(moved->RawConfig().x, "48");
    EXPECT_EQ(moved->RawConfig().y, "70") << "design y downwards";
    EXPECT_EQ(moved->GetNode().Transform().AnchoredPosition(), (Vec2 {start.x + 38, start.y - 50}))
        << "the tween moves by the whole pixels the record is given";

    auto yoyo = Make<Picture>(R"({"_cid": "y", "x": "10", "y": "20"})");
    const Vec2 yoyoStart = yoyo->GetNode().Transform().AnchoredPosition();
    Play(yoyo, R"([{"type": "animate", "for": "move", "tweenConfig": {"duration": "500", "yoyo": "True", "props": {"x": "100"}}}])");
    // The way there and the way back take 500 ms each, so 60 frames cover both. A yoyo ends where
    // it began, and the record must keep its old position.
    Frames(60);
    EXPECT_EQ(yoyo->RawConfig().x, "10");
    EXPECT_EQ(yoyo->RawConfig().y, "20");
    EXPECT_EQ(yoyo->GetNode().Transform().AnchoredPosition(), yoyoStart);

    auto faded = Make<Picture>(R"({"_cid": "f", "x": "10"})");
    Play(faded, R"([{"type": "animate", "for": "FadeIn", "toAlpha": "0.5", "tweenConfig": {"duration": "500"}},
                    {"type": "animate", "for": "Rotate", "tweenConfig": {"duration": "500", "props": {"angle": "90"}}}])");
    Frames(30);
    const Element& fadedRecord = faded->RawConfig();
    // A fade writes its end value under both names, alpha and opacity.
    EXPECT_EQ(fadedRecord.style.alpha, "0.5");
    EXPECT_EQ(fadedRecord.style.opacity, "0.5");
    EXPECT_EQ(fadedRecord.style.angle, "90");
    EXPECT_EQ(fadedRecord.x, "10") << "neither a fade nor a rotation moves";
    EXPECT_FALSE(fadedRecord.style.width.has_value());
    EXPECT_FLOAT_EQ(faded->Group().Alpha(), 0.5f) << "the render after the write-back shows the end state";
    // An angle of 90 in the record is 360 - 90 = 270 on the node, since the two turn in opposite
    // directions.
    EXPECT_FLOAT_EQ(faded->GetNode().Transform().LocalRotation(), 270);

    // A picture that has not arrived yet is 0 x 0; a move must not freeze it at that size.
    auto waiting = Make<Picture>(R"({"_cid": "w"})");
    Play(waiting, R"([{"type": "animate", "for": "move", "tweenConfig": {"duration": "100", "props": {"x": "5"}}}])");
    Frames(6);
    EXPECT_FALSE(waiting->RawConfig().style.width.has_value());
    // With no width in the record, the arriving picture gives the node its own size. A width
    // written back as 0 by the move would have stood in the way.
    waiting->Arrive({64, 32});
    EXPECT_EQ(waiting->GetNode().Transform().Size(), (Vec2 {64, 32}));

    // Texts are one pixel wider than their width: scaling again and again does not grow them.
    auto label = Make<ZoText>(R"({"_cid": "t", "text": "hi", "style": {"width": "200", "height": "40"}})");
    // If the node's width were written back, the record would grow by one in each round: 201, 202,
    // 203. Three rounds make such a drift visible.
    for (int round = 0; round < 3; ++round) {
        Play(label, R"([{"type": "animate", "for": "scale", "tweenConfig": {"duration": "100", "props": {"scaleX": "100%"}}}])");
        Frames(6);
    }
    EXPECT_EQ(label->RawConfig().style.width, "200");
    EXPECT_FLOAT_EQ(NodeOf(*label).Transform().Size().x, 201);
    EXPECT_EQ(NodeOf(*label).Transform().LocalScale(), (Vec2 {1, 1})) << "the axis not given is not scaled";
}

TEST_F(EffectTest, AScaleOfNothingStartsFromOnePixel)
{
    auto picture = Make<Picture>(R"({"_cid": "p"})");
    // With a scale of zero there is nothing to multiply, so the runner has to set a start before
    // it can scale.
    picture->GetNode().Transform().SetLocalScale({0, 0});
    Play(picture, R"([{"type": "animate", "for": "scale", "tweenConfig": {"duration": "500", "props": {"scaleX": "2"}}}])");
    // After one frame the start fix-up can be seen: the width is 1 in the record and on the node,
    // while the height is left alone.
    Frames(1);
    EXPECT_EQ(picture->RawConfig().style.width, "1");
    EXPECT_FALSE(picture->RawConfig().style.height.has_value()) << "only the axis it scales";
    EXPECT_EQ(picture->GetNode().Transform().Size(), (Vec2 {1, 0}));
    // Together with the frame above these are 30, the 500 ms of the effect. On a width of 1 pixel,
    // a target of "2" is a factor of 2.
    Frames(29);
    EXPECT_EQ(picture->GetNode().Transform().LocalScale(), (Vec2 {2, 0}))
        << "a zero scale became 1 on the axis scaled; the other keeps its own";
}

TEST_F(EffectTest, CountsTheEffectsUntilEveryOneHasCompleted)
{
    auto label = Make<ZoText>(R"({"_cid": "t", "text": "abcdef"})");
    // Two effects are left to count, a fade of 500 ms and a typing of 1000 ms. The unknown "flash"
    // lasts 5000 ms, so if it were counted the runner would not be completed after 60 frames.
    auto runner = Play(label, R"([{"type": "animate", "for": "fadeIn", "toAlpha": "1", "tweenConfig": {"duration": "500"}},
        {"type": "animate", "for": "flash", "tweenConfig": {"duration": "5000"}},
        {"type": "animate", "for": "typewriter2", "tweenConfig": {"duration": "1000"}}])");
    EXPECT_EQ(runner->EffectCount(), 2u) << "a name that is no effect is skipped";
    EXPECT_TRUE(runner->HasTypewriter());
    Frames(30);
    EXPECT_FALSE(runner->IsCompleted()) << "the fade is done, the typing is not";
    Frames(30);
    EXPECT_TRUE(runner->IsCompleted());

    auto plain = Make<Picture>(R"({"_cid": "p"})");
    auto moves = Play(plain, R"([{"type": "animate", "for": "move", "tweenConfig": {"duration": "500"}}])");
    EXPECT_FALSE(moves->HasTypewriter());
    // With no effect to run, the count is zero and the runner is completed from the start, so
    // whoever waits for it is not held up.
    auto none = Play(plain, R"([{"type": "animate", "for": "wobble"}])");
    EXPECT_TRUE(none->IsCompleted()) << "nothing to wait for";
}

TEST_F(EffectTest, CompletingEarlyJumpsToEveryEndAndKillingStopsWhatLoops)
{
    auto label = Make<ZoText>(R"({"_cid": "t", "x": "0", "y": "0", "text": "a long text to type"})");
    const Vec2 start = NodeOf(*label).Transform().AnchoredPosition();
    // Each effect is in a different state when the completion comes: the typing is under way, the
    // move still waits out its delay of 1000 ms, and the rotation repeats without end.
    auto runner = Play(label, R"([{"type": "animate", "for": "typewriter1", "tweenConfig": {"delay": "100"}},
        {"type": "animate", "for": "move", "tweenConfig": {"duration": "2000", "delay": "1000", "props": {"x": "40"}}},
        {"type": "animate", "for": "rotate", "tweenConfig": {"duration": "500", "repeat": "-1", "props": {"angle": "90"}}}])");
    // About 83 ms, too short for any of the three to end by itself.
    Frames(5);
    // With false, effects that have an end jump to it, while an endless loop is left running. It
    // does not count for IsCompleted either; otherwise a scene with a loop would never be done.
    runner->CompleteAnim(false);
    EXPECT_EQ(Shown(*label), "a long text to type") << "the full text at once";
    EXPECT_EQ(label->RawConfig().x, "40") << "the delayed move was built, completed and written back";
    EXPECT_EQ(NodeOf(*label).Transform().AnchoredPosition(), (Vec2 {start.x + 40, start.y}));
    EXPECT_TRUE(runner->IsCompleted());
    EXPECT_FALSE(runner->HasTypewriter());
    const float turning = NodeOf(*label).Transform().LocalRotation();
    Frames(5);
    EXPECT_NE(NodeOf(*label).Transform().LocalRotation(), turning) << "a loop without end goes on";
    // With true, the loop is stopped as well. The angle is read one frame later and must then hold
    // still.
    runner->CompleteAnim(true);
    Frames(1);
    const float stopped = NodeOf(*label).Transform().LocalRotation();
    Frames(5);
    EXPECT_EQ(NodeOf(*label).Transform().LocalRotation(), stopped);

    // A delayed effect killed before its delay has passed: built, completed and killed at once.
    auto picture = Make<Picture>(R"({"_cid": "p", "x": "0"})");
    auto delayed = Play(picture, R"([{"type": "animate", "for": "move", "tweenConfig": {"duration": "500", "delay": "1000", "props": {"x": "7"}}}])");
    Frames(2);
    delayed->CompleteAnim(true);
    EXPECT_EQ(picture->RawConfig().x, "7");
    Frames(1);
    // The count is the engine's, so it covers the label's loop as well as the picture's move.
    EXPECT_EQ(engine.GetTweens().ActiveCount(), 0u) << "nothing of either runner plays on";
}

TEST_F(EffectTest, WriteBacksThatRenderAndStartMoreEffectsDoNotUpsetTheCompletion)
{
    const std::vector<Effect> move {
        EffectRecord(R"({"for": "move", "tweenConfig": {"duration": "1000", "props": {"x": "10"}}})")};
    // Each picture moves by 10 from 0: "10" in its record means that one runner has written back,
    // "20" that two have.
    std::vector<std::shared_ptr<Picture>> pictures;
    for (int index = 0; index < 8; ++index) {
        auto picture = Make<Picture>(R"({"_cid": "p)" + std::to_string(index) + R"(", "x": "0"})");
        auto runner = std::make_shared<Animation>(picture, move, std::nullopt);
        runner->PlayAnim();
        // The test does what the scene would do, as StopAllAnimations works on this list.
        scene->animations.push_back(runner);
        // The render after the write-back gives the scene another runner, once; the first picture's
        // also completes every runner of the scene again from inside the completion.
        picture->onRender = [this, &move, index, weak = std::weak_ptr<Picture>(picture), spawned = false]() mutable {
            // The picture stores this callback, so the callback holds it weakly; a shared pointer
            // would be a cycle and the picture would never be freed.
            std::shared_ptr<Picture> self = weak.lock();
            if (!self || self->RawConfig().x != "10" || spawned)
                return;
            // Set before anything else, because the completion below can render this picture again
            // and come back into this callback.
            spawned = true;
            auto more = std::make_shared<Animation>(self, move, std::nullopt);
            more->PlayAnim();
            // This makes the list longer while the completion further up the call stack is still
            // working through it.
            scene->animations.push_back(more);
            if (index == 0)
                scene->StopAllAnimations(Platform::Complete::No);
        };
        pictures.push_back(picture);
    }
    // The first picture's write-back renders it, which adds its second runner and completes the
    // whole scene again from inside. That inner pass finds the second runner and takes the picture
    // from 10 to 20. The other pictures get their second runners during the completion, and these
    // must be left playing, so their records stay at 10.
    scene->StopAllAnimations(Platform::Complete::No);
    EXPECT_EQ(pictures[0]->RawConfig().x, "20") << "its second runner was there when the scene completed again";
    for (size_t index = 1; index < pictures.size(); ++index)
        EXPECT_EQ(pictures[index]->RawConfig().x, "10") << pictures[index]->GetId();
    // Eight runners from the loop and one more for each picture. None was added twice, and none
    // was lost.
    EXPECT_EQ(scene->animationCount(), 16u);
    // The moves started meanwhile last 1000 ms, which is 60 frames, and each adds its 10 to the 10
    // already written.
    Frames(60);
    for (const auto& picture : pictures)
        EXPECT_EQ(picture->RawConfig().x, "20") << "the runners started meanwhile played to their end";
}

TEST_F(EffectTest, ARunnerDroppedWhileItPlaysStopsItsEffects)
{
    auto picture = Make<Picture>(R"({"_cid": "p", "x": "0"})");
    Play(picture, R"([{"type": "animate", "for": "move", "tweenConfig": {"duration": "1000", "props": {"x": "100"}}},
        {"type": "animate", "for": "fadeOut", "tweenConfig": {"duration": "1000", "delay": "200"}}])");
    Frames(10);
    // The fixture's list held the runner; without it the runner is destroyed, and its effects have
    // to stop with it. At this point the move is under way and the fade still waits for its delay.
    runners.clear();
    const Vec2 at = picture->GetNode().Transform().AnchoredPosition();
    // 80 frames in all are about 1333 ms, past the end of the move at 1000 ms and of the delayed
    // fade at 1200 ms, so an effect left running would have shown itself.
    Frames(70);
    EXPECT_EQ(picture->GetNode().Transform().AnchoredPosition(), at);
    EXPECT_EQ(picture->RawConfig().x, "0") << "nothing is written back for an effect that was stopped";
    EXPECT_EQ(engine.GetTweens().ActiveCount(), 0u);
}

TEST_F(EffectTest, TemplatesThatFailAreReportedNotThrownAtThePlayer)
{
    auto picture = Make<Picture>(R"({"_cid": "p", "x": "0"})");
    std::vector<Effect> records {EffectRecord(R"({"for": "move", "tweenConfig": {"props": {"x": "$${shape}"}}})")};
    // The template gives an object, which cannot be an offset. Create returns the failure as a
    // value, and its text names the element, so that the faulty record can be found.
    auto failed = Animation::Create(picture, records, Variables(R"({"shape": {"w": 1}})"));
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.Error().find("img:p:"), std::string::npos) << failed.Error();

    // A formula that fails gives its text; the first number in it is the offset.
    Platform::ConsoleCapture capture;
    // "=12+" is an incomplete formula. Its text still holds a 12, so the picture moves from 0 to
    // 12.
    auto runner = Play(picture, R"([{"type": "animate", "for": "move", "tweenConfig": {"duration": "100", "props": {"x": "=12+"}}}])");
    Frames(6);
    EXPECT_TRUE(runner->IsCompleted());
    EXPECT_EQ(picture->RawConfig().x, "12");
    EXPECT_TRUE(std::any_of(capture.Lines().begin(), capture.Lines().end(),
                            [](const auto& line) { return line.level == Platform::LogLevel::Error; }))
        << "the formula's failure is logged";
}

// ---- the story ----------------------------------------------------------------------------------

std::string TypingScene(const std::string& typing)
{
    // `typing` is the delay per character. The text has 20 characters, so "50" types for 1000 ms
    // and "500" for 10 seconds. The picture's effects last longer than the tests watch: its move
    // takes 4000 ms, and its fade starts only after 5000. The probe in the mounted list logs
    // "s:mounted", which shows when the scene was let go on.
    return R"({"app": {"uuid": "effects", "default_lang": "en"}, "scenes": [{"uuid": "s", "type": "stay", "seq": 0,
        "mounted": [{"type": "probe", "name": "mounted"}],
        "elements": [
          {"_cid": "line", "type": "text", "x": "100", "y": "100", "text": "0123456789abcdefghij",
           "style": {"width": "600", "height": "40"},
           "effects": [{"type": "animate", "for": "typewriter1", "tweenConfig": {"delay": ")" +
           typing + R"("}},
                       {"type": "animate", "for": "fadeIn", "toAlpha": "1", "tweenConfig": {"duration": "500"}}]},
          {"_cid": "pic", "type": "img", "x": "300", "y": "300", "style": {"width": "80", "height": "80"},
           "effects": [{"type": "animate", "for": "move", "tweenConfig": {"duration": "4000", "props": {"x": "200"}}},
                       {"type": "animate", "for": "fadeIn", "toAlpha": "0.5", "tweenConfig": {"duration": "100", "delay": "5000"}}]}
        ]}]})";
}

TEST_F(EffectStory, TypewritersHoldBackTheMountedList)
{
    Start(TypingScene("50"));
    // Half of the typing time: part of the text is shown, and the mounted list must still wait.
    Frames(30);
    EXPECT_EQ(Count("s:mounted"), 0u) << "typing takes a second";
    EXPECT_LT(Shown(*Get<ZoText>("line")).size(), 20u);
    bool typed = false;
    for (int frame = 0; frame < 60 && Count("s:mounted") == 0; ++frame) {
        // Read before the frame is run. When the loop ends, `typed` therefore tells whether the
        // text was complete before the frame in which the probe ran. The limit of 60 frames keeps
        // a story that never mounts from looping for ever.
        typed = Shown(*Get<ZoText>("line")) == "0123456789abcdefghij";
        Frames(1);
    }
    EXPECT_EQ(Count("s:mounted"), 1u);
    EXPECT_TRUE(typed) << "the mounted list ran only once the typing was done";
    // The move has not ended, so nothing is written back yet. Only typewriters hold the list back,
    // not the other effects.
    EXPECT_EQ(Get("pic")->RawConfig().x, "300") << "while the move goes on";
}

TEST_F(EffectStory, AClickCompletesEveryEffectOfTheScene)
{
    Start(TypingScene("500"));
    // Ten frames are about 167 ms, so without the click the typing would go on for almost ten
    // seconds.
    Frames(10);
    // One runner for each element, although each element has two effects.
    ASSERT_EQ(app->currentZoScene->animationCount(), 2u);
    EXPECT_EQ(Count("s:mounted"), 0u);
    // The position is worked out from the record's design coordinates, not read from the node,
    // which the move has already shifted.
    const Vec2 picStart = ZoGameObject::CalcAnchoredPosition(300, 300);

    PointerClick({100, 100});
    auto line = Get<ZoText>("line");
    EXPECT_EQ(Shown(*line), "0123456789abcdefghij");
    EXPECT_FLOAT_EQ(AlphaOf(*line), 1);
    auto pic = Get("pic");
    // 300 from the record plus the offset of 200, though the move had run for only a small part of
    // its 4000 ms.
    EXPECT_EQ(pic->RawConfig().x, "500") << "the move's end state is written back";
    EXPECT_EQ(NodeOf(*pic).Transform().AnchoredPosition(), (Vec2 {picStart.x + 200, picStart.y}));
    EXPECT_EQ(pic->RawConfig().style.alpha, "0.5") << "the fade still waiting for its delay ended too";
    EXPECT_FLOAT_EQ(AlphaOf(*pic), 0.5f);
    // The click completes the effects at once; the mounted list follows within the next frame.
    Frames(1);
    EXPECT_EQ(Count("s:mounted"), 1u);
    // A tween that was still alive would pull the picture back towards the middle of its move in
    // these frames.
    Frames(10);
    EXPECT_EQ(NodeOf(*pic).Transform().AnchoredPosition(), (Vec2 {picStart.x + 200, picStart.y})) << "and stays there";
}

} // namespace
} // namespace EffectTesting
