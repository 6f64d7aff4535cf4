// Scene effects on the headless clock (fades, flash, zooms, shake), the wait for them, recycling in
// the middle of them, and the element effect runners a scene prepares and plays.
#include "Render/Scenes/LabelElement.h"

#include "Render/Components/Animation.h"
#include "Render/Structs/RecordJson.h"

#include "Platform/Widgets/Graphic.h"

#include <gtest/gtest.h>

#include <cmath>

namespace StoryTesting {
namespace {

using Render::Structs::Game::Effect;

// Plays scene effects on a headless clock and compares canvas alpha, content scale, content
// position and the flash layer with the values each effect should have in the middle and at its
// end. The fixture builds a small story from effect JSON, and the scene starts those effects
// itself, so a test steps frames and reads the state back. Other tests hand records parsed by this
// helper straight to the scene, to check when the wait for effects ends and which runners are
// prepared for an element. The accessors look up the current scene on each call, so after a click
// they describe the new scene.
std::vector<Effect> Effects(const std::string& json)
{
    std::vector<Effect> effects;
    for (const Json& each : Json::parse(json))
        effects.push_back(Render::Structs::RecordFromJson<Effect>(each, "test effect"));
    return effects;
}

class SceneEffectsTest : public LabelStoryTest {
protected:
    // A stay scene with these scene effects (started by its mount step) and a second scene.
    void Scene(const std::string& effects, const std::string& extra = "")
    {
        // Both arguments are spliced in as raw JSON. The effects must be a whole array, and the
        // extra text lands inside the app object after its last field, so it has to begin with a
        // comma. The second scene gives a click somewhere to go.
        Start(R"({"app": {"uuid": "fx", "default_lang": "en")" + extra + R"(}, "scenes": [
          {"uuid": "s", "type": "default", "seq": 0, "effects": )" +
              effects + R"(, "elements": [{"_cid": "l", "type": "label", "text": "x"}]},
          {"uuid": "next", "type": "stay", "seq": 1}]})");
    }
    [[nodiscard]] float Alpha() const { return app->currentZoScene->Canvas()->RootAlpha(); }
    [[nodiscard]] Platform::Scene::Node& Content() const { return *app->currentZoScene->Canvas()->Sub().Get(); }
    [[nodiscard]] Platform::Scene::Node* Light() const
    {
        // Searches the direct children of the current scene's root and gives null when there is no
        // flash layer. The pointer is not owning, so look it up again after stepping frames, since
        // the layer is removed when its flash ends.
        for (const Platform::Scene::NodeHandle& child : app->currentZoScene->GetRootGameObject()->Children())
            if (child->Name() == "Light")
                return child.Get();
        return nullptr;
    }
};

TEST_F(SceneEffectsTest, AFadeInShowsTheSceneFromTransparentWhileTheMountStepGoesOn)
{
    Scene(R"([{"type": "animate", "for": "fadeIn", "tweenConfig": {"duration": "500"}}])");
    Frames(2);
    EXPECT_LT(Alpha(), 0.2f);
    EXPECT_TRUE(app->currentZoScene->IsMountingDone()) << "the mount step does not wait for scene effects";
    Frames(13);
    EXPECT_GT(Alpha(), 0.3f);
    EXPECT_LT(Alpha(), 1.0f);
    Frames(20);
    EXPECT_FLOAT_EQ(Alpha(), 1.0f);
    // Ended tweens have to leave the scene's own count, otherwise a long-lived scene would go on
    // collecting them.
    EXPECT_EQ(app->currentZoScene->SceneEffectCount(), 0u) << "ended tweens are not kept";
}

TEST_F(SceneEffectsTest, FadesZoomsAndShakesEndWhereTheySay)
{
    // The alpha and scale are the values expected after the effect has ended, not where it starts.
    // For example, "150%" must end at a scale of 1.5, and a zoomIn without a zoom value ends at 0.
    struct Case {
        const char* effects;
        float alpha, scale;
    };
    // Rotate is no scene effect, so its row expects alpha and scale to stay at 1. Each of the
    // other rows changes one of the two values and so also shows that the other is left alone.
    const Case cases[] = {
        {R"([{"type": "animate", "for": "fadeOut", "tweenConfig": {"duration": "200", "delay": "100"}}])", 0, 1},
        {R"([{"type": "animate", "for": "zoomOut", "tweenConfig": {"duration": "200", "props": {"zoom": "0.5"}}}])", 1,
         0.5f},
        {R"([{"type": "animate", "for": "zoomIn", "tweenConfig": {"duration": "200"}}])", 1, 0},
        {R"([{"type": "animate", "for": "scale", "scale": "150%", "tweenConfig": {"duration": "200"}}])", 1, 1.5f},
        {R"([{"type": "animate", "for": "rotate", "tweenConfig": {"duration": "200"}}])", 1, 1},
    };
    for (const Case& each : cases) {
        Scene(each.effects);
        Frames(3);
        // An end alpha of 0 belongs to the fadeOut row, which is still inside its 100 ms delay
        // after three frames and so must show 1. For the other rows the expected alpha is 1 both
        // now and at the end.
        EXPECT_FLOAT_EQ(Alpha(), each.alpha == 0 ? 1.0f : each.alpha) << "unchanged during the delay: " << each.effects;
        Frames(30);
        EXPECT_FLOAT_EQ(Alpha(), each.alpha) << each.effects;
        EXPECT_FLOAT_EQ(Content().Transform().LocalScale().x, each.scale) << each.effects;
        EXPECT_FLOAT_EQ(Content().Transform().LocalScale().y, each.scale) << each.effects;
        // Each row starts a story of its own. The destroy task is not awaited, so two frames are
        // stepped for it before the app is released and the next row starts.
        app->Destroy().Detach();
        Frames(2);
        app.reset();
    }
}

TEST_F(SceneEffectsTest, AShakeStaysWithinTwoThousandTimesItsIntensity)
{
    // An intensity of 0.01 times 2000 allows an offset of 20 on each axis.
    Scene(R"([{"type": "animate", "for": "shake", "intensity": "0.01", "tweenConfig": {"duration": "500"}}])");
    // Read before a frame is stepped, so it is the resting position that the offsets are measured
    // from and that the shake must return to.
    const Platform::Scene::Vec2 start = Content().Transform().AnchoredPosition();
    float largest = 0;
    for (int frame = 0; frame < 30; ++frame) {
        Frames(1);
        const Platform::Scene::Vec2 at = Content().Transform().AnchoredPosition();
        // Keeps the largest offset on a single axis, not the length of the vector, because the
        // limit holds for x and y separately.
        largest = std::max({largest, std::abs(at.x - start.x), std::abs(at.y - start.y)});
    }
    // The lower bound shows that the content really moved; without it a shake that did nothing
    // would pass the upper bound too.
    EXPECT_GT(largest, 2.0f);
    EXPECT_LE(largest, 20.0f + 1e-3f);
    Frames(10);
    EXPECT_EQ(Content().Transform().AnchoredPosition(), start);
}

TEST_F(SceneEffectsTest, AFlashShowsALayerOfItsColourThatFadesAndIsRemoved)
{
    Scene(R"json([{"type": "animate", "for": "flash", "flashColor": "rgba(255, 0, 0, 0.2)",
                   "tweenConfig": {"duration": "300", "delay": "100"}}])json");
    Frames(2);
    EXPECT_FALSE(Light()) << "not before its delay";
    Frames(6);
    Platform::Scene::Node* light = Light();
    // Stops the test here when there is no layer, since the lines below dereference the pointer.
    ASSERT_TRUE(light);
    EXPECT_EQ(light->Transform().Size(), (Platform::Scene::Vec2{1920, 1080}));
    const Platform::Color colour = light->GetComponent<Platform::Widgets::Image>()->GetColor();
    EXPECT_FLOAT_EQ(colour.r, 1);
    EXPECT_FLOAT_EQ(colour.g, 0);
    // The bound lies above the 0.2 written in the colour text. A layer that took its alpha from
    // there could not pass, while one that starts opaque and is partly faded does.
    EXPECT_GT(colour.a, 0.3f) << "opaque at first, whatever alpha the colour text gave";
    EXPECT_LT(colour.a, 1.0f);
    Frames(20);
    EXPECT_FALSE(Light());
}

TEST_F(SceneEffectsTest, TheWaitEndsWhenEveryEffectEndedOrTheSceneWasRecycled)
{
    // Starts without effects, so that the tasks below are the only waits at work.
    Scene("[]");
    Frames(2);
    const auto scene = app->currentZoScene;
    EXPECT_TRUE(scene->RunEffects({}).IsDone());
    EXPECT_TRUE(
        scene->RunEffects(Effects(R"([{"type": "animate", "for": "rotate"}, {"type": "filter", "for": "fadeIn"}])"))
            .IsDone())
        << "an effect that is not a scene effect counts as done at once";
    // The two fades overlap and end at 200 ms and at 100 + 200 = 300 ms. The wait has to last
    // until the later one, which is still running after 12 frames and has ended after 22.
    Platform::Task<void> fade =
        scene->RunEffects(Effects(R"([{"type": "animate", "for": "fadeOut", "tweenConfig": {"duration": "200"}},
                                      {"type": "animate", "for": "fadeIn", "tweenConfig": {"delay": "100", "duration": "200"}}])"));
    Frames(12);
    EXPECT_FALSE(fade.IsDone());
    Frames(10);
    EXPECT_TRUE(fade.IsDone());

    // At 100000 ms the fade cannot end within the few frames stepped here, so a finished task can
    // come only from the recycling.
    Platform::Task<void> endless =
        scene->RunEffects(Effects(R"([{"type": "animate", "for": "fadeOut", "tweenConfig": {"duration": "100000"}}])"));
    Frames(2);
    scene->RecycleOrClear();
    Frames(2);
    EXPECT_TRUE(endless.IsDone()) << "a recycled scene ends the wait";
}

TEST_F(SceneEffectsTest, ARecycledSceneLeavesItsCanvasNeitherFadedZoomedNorFlashed)
{
    Scene(
        R"([{"type": "animate", "for": "flash", "flashColor": "#fff", "tweenConfig": {"duration": "2000", "delay": "600"}},
              {"type": "animate", "for": "fadeOut", "tweenConfig": {"duration": "1000", "delay": "100"}},
              {"type": "animate", "for": "zoomOut", "tweenConfig": {"duration": "1000", "props": {"zoom": "0.5"}}}])");
    // Recycling has to interrupt every effect in a different state: after 12 frames the flash is
    // still in its 600 ms delay while the fade and the zoom are under way.
    Frames(12);
    const auto first = app->currentZoScene;
    // Guards the premise: if the fade had not begun, the checks after the click would prove
    // nothing.
    ASSERT_LT(Alpha(), 1.0f);
    Click();
    Frames(2);
    ASSERT_NE(app->currentZoScene, first);
    EXPECT_TRUE(first->IsDestroyed());
    // Steps past the flash's 600 ms delay, so a flash that outlived its scene would be on screen
    // by now.
    Frames(40);
    EXPECT_FLOAT_EQ(Alpha(), 1.0f);
    EXPECT_FLOAT_EQ(Content().Transform().LocalScale().x, 1.0f);
    // Searches by name without starting from the current scene, so a layer left under another root
    // would be found as well.
    EXPECT_FALSE(Platform::Scene::Node::FindByName("Light")) << "the waiting flash went with its scene";
}

class CountingRunner : public Render::Scenes::IAnimationRunner {
public:
    int plays = 0;
    void PlayAnim() override { ++plays; }
    [[nodiscard]] bool IsPlaying() const override { return plays > 0; }
    [[nodiscard]] bool HasTypewriter() const override { return false; }
    [[nodiscard]] bool IsCompleted() const override { return true; }
    void Complete(Platform::Complete) override {}
};

TEST_F(SceneEffectsTest, ElementEffectsArePreparedFromRecordsAndPacksAndPlayedOnce)
{
    // Three packs share the id "p". Only those of type "effects" may be used, and the last of them
    // has two effects, so the count below tells which pack was picked.
    Scene("[]", R"(, "packs": [
        {"_cid": "p", "type": "effects", "effects": [{"type": "animate", "for": "move"}]},
        {"_cid": "p", "type": "jobs", "effects": [{"type": "animate", "for": "move"}]},
        {"_cid": "p", "type": "effects", "effects": [{"type": "animate", "for": "move"}, {"type": "animate", "for": "fadeIn"}]}])");
    Frames(2);
    const auto scene = app->currentZoScene;
    const auto label = scene->Elements.GetElement("l");
    ASSERT_TRUE(label);
    // No runner is made for a dry run, for types that do not animate, or for a null element, and
    // none of these calls may leave an entry in the scene's list.
    EXPECT_FALSE(
        scene->PrepareElementEffects(label, Effects(R"([{"type": "animate", "for": "move", "dryrun": "True"}])")));
    EXPECT_FALSE(scene->PrepareElementEffects(label, Effects(R"([{"type": "filter"}, {"type": "mask"}])")));
    EXPECT_FALSE(scene->PrepareElementEffects(nullptr, Effects(R"([{"type": "animate", "for": "move"}])")));
    EXPECT_EQ(scene->animationCount(), 0u);

    const auto runner = std::dynamic_pointer_cast<Render::Components::Animation>(scene->PrepareElementEffects(
        label, Effects(R"([{"type": "pack", "key": "p"}, {"type": "animate", "for": "rotate"}])")));
    ASSERT_TRUE(runner);
    // Two effects from the last pack plus the record's own rotate make 3. Taking the first pack
    // would give 2, and merging both effect packs would give 4.
    EXPECT_EQ(runner->EffectCount(), 3u) << "the last effect pack of that id, then the record's own effect";
    EXPECT_EQ(scene->animationCount(), 1u);
    // Preparing only collects the effects; RunElementEffects is what starts them.
    EXPECT_FALSE(runner->IsPlaying());

    const auto counting = std::make_shared<CountingRunner>();
    scene->animations.push_back(counting);
    // Called twice on purpose: the first call plays both runners, and the second must skip them
    // because they report that they are playing.
    scene->RunElementEffects();
    scene->RunElementEffects();
    EXPECT_TRUE(runner->IsPlaying());
    EXPECT_EQ(counting->plays, 1) << "a runner that plays already is left alone";
}

} // namespace
} // namespace StoryTesting
