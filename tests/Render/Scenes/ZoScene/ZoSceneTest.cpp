// The live scene: set-up, the before-mount step, the mounted step, the "scene" step and the click.
#include "Render/App/StoryHarness.h"

#include <gtest/gtest.h>

namespace StoryTesting {
namespace {

using Render::Structs::Game::Job;

// Drives one-scene stories through their life cycle and checks which steps ran, in what order, and
// where a click leads. Scene splices the given JSON fields into the first scene and starts the
// story; the tests then step frames, click, and read the shared log, the made and destroyed boxes,
// the database or the canvas. The fixture registers a counting job for "sceneTransition", so the
// log shows when a transition ran and how many elements existed then. A test that starts several
// stories releases the app before each new one.
class SceneTest : public StoryTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first and this job is registered after it; TearDown goes the
        // opposite way.
        StoryTest::SetUp();
        Render::Scenes::Jobs::ZoJobFactory::Register("sceneTransition", [] { return std::make_shared<CountElementsJob>(); });
    }
    void TearDown() override
    {
        Render::Scenes::Jobs::ZoJobFactory::Unregister("sceneTransition");
        StoryTest::TearDown();
    }
    // A one-scene story (plus a second scene "next") with the given fields on the first scene.
    void Scene(const std::string& fields, const std::string& type = "default")
    {
        // The fields are pasted in after a comma, so they must hold at least one field for the
        // JSON to parse; a test that needs none passes an empty "mounted" list.
        Start(R"({"app": {"uuid": "scene", "default_lang": "en"}, "scenes": [{"uuid": "s", "name": "S", "seq": 0, "type": ")" +
              type + "\", " + fields + R"(}, {"uuid": "next", "type": "default", "seq": 1}]})");
    }
    struct CountElementsJob : ZoJob {
        void Execute(ZoScene& scene) override
        {
            // The count is read while the job runs, so it tells a transition before the elements
            // were made from one after.
            Log().push_back(scene.GetId() + ":transition with " + std::to_string(scene.Elements.Count()) + " elements");
        }
    };
};

TEST(ZoSceneScreen, TheCanvasMatchesTheHeightUnlessTheDesignIsWider)
{
    struct Case {
        int width, height, match;
    };
    // In whole numbers the width-to-height ratios are 2, 0, 1 and 1 against the design's 1, and
    // the 0 is the one case that matches the width. So 2048x1536 still matches the height,
    // although its exact ratio of 1.33 is below 1.78.
    for (const Case& each : {Case {2340, 1080, 1}, Case {1080, 1920, 0}, Case {2048, 1536, 1}, Case {1920, 1080, 1}})
        EXPECT_EQ(ZoScene::ScreenMatchValue(1920, 1080, each.width, each.height), each.match) << each.width << "x" << each.height;
    EXPECT_EQ(ZoScene::ScreenMatchValue(1920, 0, 1080, 1920), 1) << "no design height is no division by zero";
}

TEST_F(SceneTest, SortingOrderAndClickCatcherFollowTheRecord)
{
    Scene(R"("before_destroy": [{"type": "sceneTransition"}])");
    EXPECT_EQ(app->currentZoScene->Canvas()->SortingOrder(), 10);
    EXPECT_TRUE(app->currentZoScene->Canvas()->CatcherRaycast());
    EXPECT_EQ(app->currentZoScene->Canvas()->CatcherColour().a, 10.0f / 255.0f);
    auto leaving = app->currentZoScene;
    // Held separately, because a recycled scene gives up its canvas and the order is checked after
    // the click.
    const auto canvas = leaving->Canvas();
    Frames(2);
    Click();
    Frames(2);
    EXPECT_EQ(canvas->SortingOrder(), 11) << "the exit transition stays above the new scene";
    EXPECT_EQ(app->currentZoScene->Canvas()->SortingOrder(), 1);
    // This scene has no elements in its record, so the exit transition counts 0.
    EXPECT_EQ(Count("s:transition with 0 elements"), 1u);
}

TEST_F(SceneTest, ABeforeCreateAdvanceSkipsEveryLaterStep)
{
    Scene(R"("elements": [{"_cid": "e", "type": "box"}],
             "before_create": [{"type": "scene", "for": "default"}],
             "created": [{"type": "probe", "name": "created"}], "mounted": [{"type": "probe", "name": "mounted"}])");
    Frames(3);
    EXPECT_EQ(Current(), "next");
    EXPECT_EQ(Count("s:created"), 0u);
    EXPECT_EQ(Count("s:mounted"), 0u);
    EXPECT_TRUE(Box::made.empty()) << "no element object was made";
}

TEST_F(SceneTest, TheEnterTransitionRunsAfterTheElementsExist)
{
    Scene(R"("elements": [{"_cid": "e", "type": "box"}],
             "before_mount": [{"type": "sceneTransition"}, {"type": "peek", "name": "before_mount", "key": "x"}])");
    // The peek is listed second but logs first: the transition is held back until the elements
    // exist, while the other jobs of the step run before that.
    EXPECT_EQ(Log(), (std::vector<std::string> {"s:before_mount=none", "s:transition with 1 elements"}));
}

TEST_F(SceneTest, AFadeInWithoutDelayHidesTheSceneUntilItRuns)
{
    // The first value is JSON source text, hence the inner quotes. A null and a text that is no
    // number count as no delay, so the scene starts hidden; with 500 ms it stays visible until the
    // fade begins.
    const std::vector<std::pair<std::string, float>> cases = {{R"("0")", 0.0f}, {"null", 0.0f}, {R"("soon")", 0.0f},
                                                             {R"("500")", 1.0f}};
    for (const auto& [delay, alpha] : cases) {
        Scene(R"("before_mount": [{"type": "sceneTransition", "effects": [{"for": "fadeIn", "tweenConfig": {"delay": )" + delay +
              "}}]}]");
        EXPECT_FLOAT_EQ(app->currentZoScene->Canvas()->RootAlpha(), alpha) << delay;
        app->Destroy().Detach();
        Frames(2);
        app.reset();
    }
}

TEST_F(SceneTest, TitleAndContentComeFromTheLastActiveRecordsAndGoToTheBacklog)
{
    // The third title is the last in order but inactive, so the second one has to win. The
    // background is inactive too, yet it is still taken for the snapshot.
    Scene(R"json("props": {"who": {"name": "who", "default": "Ann"}},
             "elements": [{"_cid": "t1", "type": "box", "for": "title", "text": "first"},
                          {"_cid": "t2", "type": "box", "for": "title", "text": "Hi ${who}"},
                          {"_cid": "t3", "type": "box", "for": "title", "text": "off", "isActive": "false"},
                          {"_cid": "c1", "type": "box", "for": "content", "text": "/languageGetCode(1)"},
                          {"_cid": "b1", "type": "bg", "url": "bg.png", "isActive": "false"},
                          {"_cid": "i1", "type": "img", "url": "img.png"}])json");
    const Json rows = Render::Models::Db::GetDao("sys", "game_log")->Get();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["title"], "Hi Ann") << "the later title, templated as a \"$\" text with the props";
    EXPECT_EQ(rows[0]["content"], "en") << "a template function call is evaluated as it stands";
    EXPECT_EQ(Render::Models::Db::_cache.snapshot, "bg.png") << "the background wins, active or not";
}

TEST_F(SceneTest, ASceneEnteredByLoadingWritesNoBacklogRow)
{
    Scene(R"("elements": [{"_cid": "t", "type": "box", "for": "title", "text": "x"}])");
    Render::Structs::App::DispatchArgs load(App::DispatchAction::Next);
    load.payload.to = "next";
    load.payload.isLoadByRecord = true;
    Render::Structs::Game::Element music, sound;
    music.type = "music";
    music._cid = "m1";
    music.url = "theme.mp3";
    sound.type = "sound";
    // The same music is listed twice with a sound between, which shows that sounds are dropped and
    // that repeats are not merged.
    load.payload.sounds = {music, sound, music};
    app->Dispatcher(load);
    Frames(2);
    EXPECT_EQ(Current(), "next");
    // The one row is the first scene's own, written when it was entered in the normal way.
    EXPECT_EQ(Render::Models::Db::GetDao("sys", "game_log")->Get().size(), 1u);
    EXPECT_EQ(Box::made, (std::vector<std::string> {"box:t", "music:m1", "music:m1"})) << "only music comes back";
}

TEST_F(SceneTest, MountedWaitsForTheTypewritersAndAClickCompletesThem)
{
    Scene(R"("created_bind": [{"type": "type"}], "mounted": [{"type": "probe", "name": "mounted"}])");
    // The typewriter is still running after five frames, so the mounted step has to be waiting for
    // it and not just be late.
    Frames(5);
    EXPECT_EQ(Count("s:mounted"), 0u);
    EXPECT_FALSE(app->currentZoScene->IsMounted());
    Click();
    EXPECT_EQ(Current(), "s") << "a click while typing only completes the text";
    Frames(1);
    EXPECT_EQ(Count("s:mounted"), 1u);
    // With the text complete and the scene mounted, the second click moves the story on.
    Click();
    Frames(2);
    EXPECT_EQ(Current(), "next");
}

TEST_F(SceneTest, SceneStepsChooseTheirWayOut)
{
    Platform::ConsoleCapture console;
    // A click event is supported in the mounted step only. Used in before_mount, the job is
    // reported on the console and prepares no next scene, even though its else names one.
    Scene(R"("before_mount": [{"type": "scene", "for": "user_if", "event": "click", "else": {"to": "next"}}])", "user_if");
    EXPECT_TRUE(console.Contains("s Only life-cycle:mounted support sceneJob.event=click"));
    EXPECT_FALSE(app->currentZoScene->NextScenePrepared());
    app.reset();

    // The prop "nope" does not exist, so the condition does not equal 1 and no branch is taken.
    Scene(R"("mounted": [{"type": "scene", "for": "if", "ifs": [{"to": "next", "conds": [{"a": {"from": "$${nope}"}, "op": "=", "b": {"from": "1"}}]}]}])",
          "if");
    Frames(3);
    EXPECT_EQ(Current(), "s") << "an if with no branch that holds and no else stays";
    app.reset();

    Scene(R"("mounted": [{"type": "scene", "for": "user_if", "event": "click", "ifs": []}])", "user_if");
    Frames(2);
    Click();
    Frames(2);
    EXPECT_EQ(Current(), "next") << "a user_if without a target goes on in story order";
    app.reset();

    // The target "stay" keeps the current scene even when the click arrives.
    Scene(R"("mounted": [{"type": "scene", "for": "to", "to": "stay", "event": "click"}])", "to");
    Frames(2);
    Click();
    Frames(2);
    EXPECT_EQ(Current(), "s");
}

TEST_F(SceneTest, RecyclingTwiceDoesNothingTheSecondTime)
{
    Scene(R"("elements": [{"_cid": "e", "type": "box"}])");
    auto scene = app->currentZoScene;
    // Kept because the scene drops its canvas when recycled, and the last check needs it.
    const auto canvas = scene->Canvas();
    scene->RecycleOrClear();
    scene->RecycleOrClear();
    EXPECT_EQ(Box::destroyed, 1);
    EXPECT_FALSE(scene->Canvas());
    // Recycle refuses a canvas that is already back, so false here shows that the scene returned
    // it.
    EXPECT_FALSE(Render::Scenes::SceneCanvasPool::Recycle(canvas)) << "the canvas went back to its pool once";
}

TEST_F(SceneTest, APluginStartsItsLifeCycleTenMillisecondsAfterItsSetUp)
{
    Scene(R"("mounted": [])");
    Render::Structs::Game::Scene record;
    record.id = "advertisement";
    // The probe sits in the plugin's first step, so its log entry marks the moment the life cycle
    // starts.
    record.before_create = std::vector<Job> {Render::Structs::RecordFromJson<Job>(Json::parse(R"({"type": "probe", "name": "start"})"))};
    auto model = std::make_shared<Render::Models::Plugin>(record);
    auto plugin = std::make_shared<Render::Scenes::ZoPlugin>(app.get(), model, Render::Structs::App::DispatchPayload {});
    plugin->SetAndStart();
    EXPECT_EQ(plugin->SceneType(), "plugin");
    EXPECT_FALSE(plugin->Canvas()->CatcherRaycast()) << "the advertisement lets clicks through";
    // No frame has been stepped since SetAndStart, so the set-up is done but the delayed start has
    // not come yet; the next frame takes the clock past the ten milliseconds.
    EXPECT_EQ(Count("advertisement:start"), 0u);
    Frames(1);
    EXPECT_EQ(Count("advertisement:start"), 1u);
    // The test created the plugin itself, so it also recycles it before the fixture takes the app
    // down.
    plugin->RecycleOrClear();
}

} // namespace
} // namespace StoryTesting
