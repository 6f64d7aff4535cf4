// The director's scene changes where they used to go wrong: overlapping changes, handoffs, scenes
// that advance to themselves, teardown and the messages of dropped changes.
#include "Render/App/StoryHarness.h"

#include <gtest/gtest.h>

namespace StoryTesting {
namespace {

// Leaving s1 runs a slow job, so a scene change that starts there stays pending for several
// frames. The probes in s2 and s3 log their before_create list, which lets a test tell which scene
// really started.
constexpr const char* ThreeScenes = R"({"app": {"uuid": "three", "default_lang": "en"}, "scenes": [
  {"uuid": "s1", "type": "default", "seq": 0, "before_destroy": [{"type": "slow", "name": "leave"}]},
  {"uuid": "s2", "type": "default", "seq": 1, "before_create": [{"type": "probe", "name": "before_create"}]},
  {"uuid": "s3", "type": "default", "seq": 2, "before_create": [{"type": "probe", "name": "before_create"}]}]})";

TEST_F(StoryTest, AForcedChangeDuringAPendingOneStartsOnlyTheNewestSceneOnce)
{
    Start(ThreeScenes);
    Frames(2);
    Click(); // s1 is left; its before-destroy job takes 100 ms
    EXPECT_TRUE(app->dispatching);
    // No answer to the first click has arrived yet, so this request meets a change that is still
    // waiting. The force flag lets it take over; the next test makes the same kind of request
    // without it and is refused.
    Render::Structs::App::DispatchArgs forced(App::DispatchAction::Next);
    forced.payload.to = "s3";
    forced.payload.force = true;
    app->Dispatcher(forced);
    // At about 16.7 ms a frame, twelve frames are 200 ms, twice the length of the slow job, so the
    // pending change has ended by the checks.
    Frames(12);
    EXPECT_EQ(Current(), "s3");
    EXPECT_EQ(Count("s3:before_create"), 1u);
    EXPECT_EQ(Count("s2:before_create"), 0u) << "the superseded scene never ran a list";
    EXPECT_FALSE(app->dispatching);
    ASSERT_EQ(app->scenes.size(), 1u);
}

TEST_F(StoryTest, AnUnforcedChangeDuringAPendingOneIsDroppedWithAnErrorLine)
{
    // The capture has to exist before the call whose output is checked, so these tests create it
    // before the story starts.
    Platform::ConsoleCapture console;
    Start(ThreeScenes);
    Frames(2);
    Click();
    // The jump comes while s1 is still running its slow job and carries no force flag. The change
    // to s2 from the click therefore stands, and s2 is the current scene at the end.
    app->JumpToSpecitySceneUUID("s3");
    EXPECT_TRUE(console.Contains("scene change to s3 dropped"));
    Frames(12);
    EXPECT_EQ(Current(), "s2");
}

TEST_F(StoryTest, AnUnknownTargetIsNamedInAnErrorLine)
{
    Platform::ConsoleCapture console;
    Start(ThreeScenes);
    Frames(2);
    app->JumpToSpecitySceneUUID("nowhere");
    EXPECT_TRUE(console.Contains("no scene has the uuid \"nowhere\""));
    // A jump that finds no target must leave no change pending and keep the scene it came from.
    EXPECT_FALSE(app->dispatching);
    EXPECT_EQ(Current(), "s1");
}

TEST_F(StoryTest, TheAdvanceStopsTheScenesEventsBeforeTheDirectorHearsOfIt)
{
    Start(ThreeScenes);
    Frames(2);
    std::shared_ptr<ZoScene> scene = app->currentZoScene;
    std::vector<bool> stoppedWhenRaised;
    // The director's own handler is kept and called from the replacement, so the story still gets
    // the request. The lambda captures these locals by reference, so they must live until the last
    // click is done.
    auto director = scene->Model().Next;
    scene->Model().Next = [&](const Render::Structs::App::DispatchArgs& args) {
        // One entry is added per raise, so the vector records both the state of the events at that
        // moment and how often the advance was raised.
        stoppedWhenRaised.push_back(scene->StopAllEvents());
        scene->OnClick(std::nullopt); // a re-entrant click must not advance a second time
        director(args);
    };
    Click();
    Click();
    // One comparison covers two rules: a false would mean the events were still running when the
    // director was told, and a second entry would mean that the re-entrant or the later click
    // advanced again.
    EXPECT_EQ(stoppedWhenRaised, std::vector<bool> {true});
}

TEST_F(StoryTest, ClickDelaysAreHandedOnAsNumbers)
{
    Start(R"({"app": {"uuid": "delay", "default_lang": "en"}, "scenes": [
      {"uuid": "a", "type": "default", "seq": 0,
       "mounted": [{"type": "scene", "for": "default", "event": "click", "delay": "10000000"}]},
      {"uuid": "b", "type": "default", "seq": 1}]})");
    Frames(2);
    // The record holds the delay as text, and the scene must give it back as a number of full
    // size.
    EXPECT_FLOAT_EQ(app->currentZoScene->NextSceneDelay(), 1e7f);
    Click();
    // Thirty frames are about 500 ms, far short of the delay. Were the value written out as 1e+07
    // and read back as an integer, parsing would stop at the e, give 1 ms and let the story move
    // on here.
    Frames(30);
    EXPECT_EQ(Current(), "a") << "ten million milliseconds are not one";
}

TEST_F(StoryTest, ASceneThatAdvancesToItselfKeepsItsNewSelf)
{
    Start(R"({"app": {"uuid": "self", "default_lang": "en"}, "scenes": [
      {"uuid": "loop", "type": "to", "seq": 0, "mounted": [{"type": "probe", "name": "mounted"},
        {"type": "scene", "for": "to", "to": "loop", "event": "click"}]}]})");
    Frames(2);
    // Holding the old scene keeps its address from being reused, so comparing the two pointers is
    // meaningful and its destroyed state can still be read.
    std::shared_ptr<ZoScene> first = app->currentZoScene;
    Click();
    Frames(3);
    std::shared_ptr<ZoScene> second = app->currentZoScene;
    ASSERT_NE(first, second);
    EXPECT_TRUE(first->IsDestroyed());
    EXPECT_FALSE(second->IsDestroyed()) << "neither the exit transition nor the recycling takes the new scene";
    EXPECT_TRUE(second->IsMounted());
    // Both instances carry the uuid loop, so cleanup that picked its scene by uuid could remove
    // the new one. The list must hold one scene, and that must be the second instance.
    ASSERT_EQ(app->scenes.size(), 1u);
    EXPECT_EQ(app->scenes[0], second);
    EXPECT_EQ(Count("loop:mounted"), 2u);
}

// Records in different scenes are paired by handoffKey. m1 shares k1 with v1 but is of another
// type, so v1b must receive the video. v2b matches v2 by key, yet its record is inactive, and h3
// has no key at all.
constexpr const char* HandoffGame = R"({"app": {"uuid": "handoff", "default_lang": "en"}, "scenes": [
  {"uuid": "h1", "type": "default", "seq": 0, "elements": [
     {"_cid": "v1", "type": "video", "url": "clip", "handoffKey": "k1"},
     {"_cid": "v2", "type": "video", "url": "clip", "handoffKey": "k2"},
     {"_cid": "m1", "type": "music", "url": "clip", "handoffKey": "k1"}]},
  {"uuid": "h2", "type": "default", "seq": 1, "elements": [
     {"_cid": "v1b", "type": "video", "url": "clip", "handoffKey": "k1"},
     {"_cid": "v2b", "type": "video", "url": "clip", "handoffKey": "k2", "isActive": "false"}]},
  {"uuid": "h3", "type": "default", "seq": 2, "elements": [{"_cid": "b", "type": "box"}]}]})";

TEST_F(StoryTest, AHandedOverVideoPlaysOnAndTheRestEndsWithItsScene)
{
    Start(HandoffGame);
    Frames(2);
    const auto kept = app->currentZoScene->Elements.GetElement("v1");
    ASSERT_TRUE(kept);
    Click();
    Frames(3);
    EXPECT_EQ(Current(), "h2");
    // Comparing pointers proves that the object itself moved; a new video built from the same url
    // would fail here.
    EXPECT_EQ(app->currentZoScene->Elements.GetElement("v1b"), kept) << "adopted with the new record, not made again";
    EXPECT_EQ(app->currentZoScene->Elements.Count(), 1u);
    EXPECT_FALSE(kept->IsDestroyed());
    // The id is built from type, _cid and scene, so adoption has to replace the last two: v1 in h1
    // becomes v1b in h2.
    EXPECT_EQ(kept->GetFormattedId(), "video:v1b:h2");
    EXPECT_EQ(kept->GetGameObject()->Name(), "video:v1b:h2") << "its node carries the new scene's id";
    EXPECT_EQ(Box::destroyed, 1) << "v2 (its record is inactive) ended with h1";
}

TEST_F(StoryTest, HandedOverObjectsNobodyTakesAreDestroyed)
{
    // h2 receives v1 but is superseded before its before-mount step adopts it; h3 has records and
    // none of them matches, so v1 is not passed on and must end with h2.
    std::string game = HandoffGame;
    // The slow job is spliced into h2 by matching its opening text exactly. If the spelling in
    // HandoffGame changes, find returns npos and replace throws std::out_of_range, so the two must
    // be edited together.
    game.replace(game.find(R"({"uuid": "h2", "type": "default", "seq": 1,)"),
                 std::string(R"({"uuid": "h2", "type": "default", "seq": 1,)").size(),
                 R"({"uuid": "h2", "type": "default", "seq": 1, "before_create": [{"type": "slow", "name": "wait"}],)");
    Start(game);
    Frames(2);
    const auto handed = app->currentZoScene->Elements.GetElement("v1");
    Click();
    // After one frame h2 is already current but waits in its before_create list, so v1 has left h1
    // and no record has adopted it yet.
    Frames(1);
    EXPECT_EQ(Current(), "h2");
    // No target is set, so the forced change goes on in story order, from h2 to h3.
    Render::Structs::App::DispatchArgs forced(App::DispatchAction::Next);
    forced.payload.force = true;
    app->Dispatcher(forced);
    Frames(12);
    EXPECT_EQ(Current(), "h3");
    EXPECT_TRUE(handed->IsDestroyed());
}

TEST_F(StoryTest, DestroyWaitsForTheDestroyHooksAndEndsTheAudioObjects)
{
    Start(R"({"app": {"uuid": "teardown", "default_lang": "en"},
      "db": {"base": {"items": {"properties": {"gold": {"type": "integer"}}}, "default": [{"id": 1, "gold": 8}]}},
      "scenes": [{"uuid": "t", "type": "stay", "seq": 0,
        "destroyed": [{"type": "slow", "name": "slow"}, {"type": "peek", "name": "peek", "key": "gold"}]}]})");
    Frames(2);
    Render::Structs::Game::Element record;
    record._cid = "music";
    record.type = "music";
    auto audio = std::make_shared<Box>(*app->currentZoScene, record);
    // The object is in the App's list and was not made from a scene record, so the teardown must
    // reach it through that list.
    App::audios.push_back(audio);
    // The call runs up to its first wait before it returns. The audio objects are gone at once,
    // with no frame in between, while the task is held up by the slow destroyed job.
    Platform::Task<void> destroy = app->Destroy();
    EXPECT_TRUE(audio->IsDestroyed());
    EXPECT_TRUE(App::audios.empty());
    EXPECT_FALSE(destroy.IsDone());
    EXPECT_TRUE(app->model) << "the model stays while the destroy hooks run";
    Frames(10);
    EXPECT_TRUE(destroy.IsDone());
    // peek stands behind the slow job in the list, so it reads gold after the wait. The 8 comes
    // from the default row; a model released when the teardown began could not supply it.
    EXPECT_EQ(Count("t:peek=8"), 1u) << "the database was still there for the destroyed list";
    EXPECT_FALSE(app->model);
}

TEST_F(StoryTest, ATeardownThatEndsAfterTheNextAppStartedLeavesItsGameAlone)
{
    Start(R"({"app": {"uuid": "old", "default_lang": "en"},
      "scenes": [{"uuid": "t", "type": "stay", "seq": 0, "destroyed": [{"type": "slow", "name": "slow"}]}]})");
    Frames(2);
    // This teardown is left waiting in its slow job while the next App starts, so the two overlap
    // on purpose.
    Platform::Task<void> destroy = app->Destroy();
    auto next = std::make_unique<App>(Render::Structs::App::Config(1920, 1080, ""),
                                      *Render::Structs::ReadRoot(R"({"app": {"uuid": "new", "default_lang": "en"},
                                          "scenes": [{"uuid": "n", "type": "stay", "seq": 0}]})"));
    next->Init();
    Frames(10);
    EXPECT_TRUE(destroy.IsDone());
    // The old teardown has finished by now, and its last steps must not have taken the new App's
    // model or scene with them.
    EXPECT_EQ(next->model->FindSceneByUuid("n").uuid, "n");
    EXPECT_EQ(next->currentZoScene->GetId(), "n");
    // The assignment destroys the old App, which is why it comes after its teardown task is done.
    app = std::move(next);
}

TEST_F(StoryTest, ATeardownStepThatThrowsStillEndsAndLetsTheStoryGoOn)
{
    Platform::ConsoleCapture console;
    Start(ThreeScenes);
    Frames(2);
    auto scene = app->currentZoScene;
    // The completion throws inside the teardown. The exception has to be caught and logged there,
    // so the task ends as done and not as failed.
    Platform::Task<void> destroy = scene->Destroy([] { throw std::runtime_error("completion broke"); });
    Frames(10);
    EXPECT_TRUE(destroy.IsDone());
    EXPECT_FALSE(destroy.IsFailed());
    EXPECT_TRUE(console.Contains("destroy completion failed: completion broke"));
    bool exited = false;
    Platform::Task<void> exit = scene->ExitTransition([&] {
        // The flag is set before the throw, so it shows that the callback was entered even though
        // it did not finish.
        exited = true;
        throw std::runtime_error("exit broke");
    });
    EXPECT_TRUE(exit.IsDone());
    EXPECT_TRUE(exited);
    EXPECT_TRUE(scene->IsDestroyed()) << "without exit-transition jobs the scene is recycled at once";
}

TEST_F(StoryTest, AFailingElementUpdateIsLoggedAndTheOthersStillUpdate)
{
    Platform::ConsoleCapture console;
    Start(R"({"app": {"uuid": "updates", "default_lang": "en"}, "scenes": [{"uuid": "u", "type": "stay", "seq": 0,
      "elements": [{"_cid": "a", "type": "animation", "text": "throw"}, {"_cid": "b", "type": "animation"}]}]})");
    Frames(3);
    // The throwing element comes first in the record list, so b gets its updates only if the loop
    // goes on after the exception. One working element over three frames gives 3.
    EXPECT_EQ(Box::updates, 3);
    EXPECT_TRUE(console.Contains("broken element"));
}

TEST_F(StoryTest, TheMountedListRunsOnceEvenWhenItOutlastsAFrame)
{
    Start(R"({"app": {"uuid": "slowmount", "default_lang": "en"}, "scenes": [{"uuid": "m", "type": "stay", "seq": 0,
      "mounted": [{"type": "slow", "name": "mounted"}]}]})");
    // The job is still waiting when the following frames arrive. If the mounted step were entered
    // again in one of them, the begin entry would be counted more than once.
    Frames(20);
    EXPECT_EQ(Count("m:mounted.begin"), 1u);
    EXPECT_EQ(Count("m:mounted.end"), 1u);
    EXPECT_TRUE(app->currentZoScene->IsMounted());
}

TEST_F(StoryTest, ASceneTypeNamingAFolderWithoutARecordStays)
{
    Platform::ConsoleCapture console;
    Start(R"({"app": {"uuid": "folders", "default_lang": "en"}, "scenes": [
      {"uuid": "f", "type": "myfolder", "seq": 0, "mounted": [{"type": "probe", "name": "mounted"}]},
      {"uuid": "g", "type": "myfolder", "seq": 1, "mounted": [{"type": "scene", "for": "myfolder"}]},
      {"uuid": "h", "type": "default", "seq": 2}]})");
    Frames(3);
    // f has a folder type but no scene record for it in its mounted list, so nothing advances the
    // story and its probe runs once.
    EXPECT_EQ(Current(), "f");
    EXPECT_EQ(Count("f:mounted"), 1u);
    EXPECT_FALSE(console.Contains("RunJobs failed"));
    // g has to be reached by a jump because f never leads on. Its record names no event, so it
    // advances without a click, to h as the next in order.
    app->JumpToSpecitySceneUUID("g");
    Frames(3);
    EXPECT_EQ(Current(), "h") << "a record for the folder type advances in story order";
    EXPECT_TRUE(console.Contains("FOLDER should be filtered."));
}

TEST_F(StoryTest, AnAudioObjectOutlivingItsSceneFindsTheSceneGone)
{
    // Audio objects stay in the App's list across scene changes; this kind registers itself there
    // as the audio element does, and is looked up by scene id and element id as it will be.
    Render::Scenes::Helpers::ZoSceneHelper::RegisterKind("music", [](ZoScene& scene, const Render::Structs::Game::Element& record) {
        auto audio = std::make_shared<Box>(scene, record);
        App::audios.push_back(audio);
        return audio;
    });
    const auto find = [](const std::string& sceneId, const std::string& cid) -> App::ElementPtr {
        for (const App::ElementPtr& audio : App::audios) {
            // The scene is fetched once and tested before its id is read, because it is empty when
            // the scene is gone.
            const auto scene = audio->GetScene();
            if (scene && scene->GetId() == sceneId && audio->GetId() == cid)
                return audio;
        }
        return nullptr;
    };
    Start(R"({"app": {"uuid": "audio", "default_lang": "en"}, "scenes": [
      {"uuid": "s1", "type": "default", "seq": 0, "elements": [{"_cid": "m1", "type": "music", "url": "m1.ogg"}]},
      {"uuid": "s2", "type": "default", "seq": 1}]})");
    Frames(2);
    ASSERT_EQ(App::audios.size(), 1u);
    EXPECT_EQ(find("s1", "m1"), App::audios[0]);
    // A weak pointer lets the test see the scene go without keeping it alive. That it expires also
    // shows that the surviving audio object does not own its scene.
    std::weak_ptr<ZoScene> first = app->currentZoScene;
    Click();
    Frames(5);
    ASSERT_EQ(Current(), "s2");
    ASSERT_TRUE(first.expired()) << "the first scene was recycled and dropped";
    ASSERT_EQ(App::audios.size(), 1u) << "the music outlives its scene";
    EXPECT_FALSE(App::audios[0]->GetScene());
    EXPECT_EQ(find("s1", "m1"), nullptr);
    // With no scene left, the last part of the id is empty but the separator stays.
    EXPECT_EQ(App::audios[0]->GetFormattedId(), "music:m1:");
}

TEST_F(StoryTest, ClickBindingsCompileTheirPatternOnceAndAnInvalidOneNeverMatches)
{
    Platform::ConsoleCapture console;
    Start(R"({"app": {"uuid": "bindings", "default_lang": "en"}, "scenes": [
      {"uuid": "a", "type": "default", "seq": 0, "created_bind": [
        {"element": "([", "jobs": [{"type": "plugin"}]},
        {"element": "^menu", "jobs": [{"type": "plugin"}]}]},
      {"uuid": "b", "type": "default", "seq": 1}]})");
    Frames(2);
    // The names stand for element nodes the event system has selected, which a press on the scene's
    // own catcher never is: the catcher is tapped with them directly.
    TapCatcher("menu-button");
    Frames(2);
    EXPECT_EQ(Current(), "a") << "the binding with a plugin job takes the click";
    // These names match neither pattern, so the tap falls through to the scene's normal advance.
    TapCatcher("other");
    TapCatcher("other2");
    Frames(2);
    EXPECT_EQ(Current(), "b");
    // More than one tap has gone through the bindings, yet the message appears once, so the failed
    // pattern is not compiled again for each tap.
    EXPECT_EQ(console.Count("is no valid regular expression"), 1u);
}

} // namespace
} // namespace StoryTesting
