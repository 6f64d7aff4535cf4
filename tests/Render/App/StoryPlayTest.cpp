// Whole stories played headless, frame by frame, with scripted clicks.
#include "Render/App/StoryHarness.h"

#include <gtest/gtest.h>

namespace StoryTesting {
namespace {

TEST_F(StoryTest, PlaysFromTheFirstSceneThroughFoldersAndBranchesToGameOver)
{
    // Capturing starts before the story, as the game over is looked for at its very end.
    Platform::ConsoleCapture console;
    Start(Fixture("story.json"));
    Frames(2);
    EXPECT_EQ(Current(), "opening");
    Click();
    Frames(2);
    EXPECT_EQ(Current(), "inner") << "a folder inside a folder is entered down to its first scene";
    Click();
    Frames(2);
    EXPECT_EQ(Current(), "jump");
    Click();
    Frames(2);
    EXPECT_EQ(Current(), "choice") << "a \"to\" target skips the scenes in between";
    // The branch is chosen when the player clicks, with the values of that moment.
    ASSERT_TRUE(Render::Models::Db::Set("gold", 5));
    Click();
    Frames(2);
    EXPECT_EQ(Current(), "rich");
    // With sixty frames a second, the 82 frames since the click are about 1370 ms, short of the
    // 1500; the 15 more bring it to about 1620 ms.
    Frames(80);
    EXPECT_EQ(Current(), "rich") << "the automatic advance waits its 1500 ms";
    Frames(15);
    EXPECT_EQ(Current(), "end");
    Click();
    Frames(2);
    EXPECT_EQ(Current(), "end") << "the last scene stays on screen";
    EXPECT_FALSE(app->dispatching);
    EXPECT_TRUE(console.Contains("GAME OVER"));
    EXPECT_EQ(app->scenes.size(), 1u) << "older scenes were recycled";
}

TEST_F(StoryTest, TheBacklogGetsOneRowPerSceneWithATitle)
{
    Start(Fixture("story.json"));
    Frames(2);
    // Only the opening has been entered by now, so its row must be the only one.
    const Json rows = Render::Models::Db::GetDao("sys", "game_log")->Get();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["uuid"], "opening");
    EXPECT_EQ(rows[0]["name"], "Opening");
    EXPECT_EQ(rows[0]["title"], "Chapter one");
    EXPECT_EQ(rows[0]["content"], "");
}

TEST_F(StoryTest, LifeCycleListsRunInTheirOrder)
{
    Start(Fixture("lifecycle.json"));
    Frames(3);
    // The jobs carry the names of their lists, so the log reads as the order in which the lists
    // ran. "a:mounted" stands there twice because that one job is also merged into before_mount.
    const std::vector<std::string> start(Log().begin(), Log().begin() + 7);
    EXPECT_EQ(start, (std::vector<std::string> {"a:before_create", "a:created", "a:mounted", "a:before_mount",
                                                "a:created_bind", "a:mounted", "a:before_update"}))
        << "the mounted job asked to run first in before_mount too";
    EXPECT_EQ(Log()[7], "a:updated");
    EXPECT_GE(Count("a:before_update"), 2u) << "the update lists run every frame";
    // Emptied so that what follows belongs to the click and the frames after it.
    Log().clear();
    Click();
    Frames(2);
    // The frame of the press still updates the scene; the release leaves it.
    const auto leave = std::find(Log().begin(), Log().end(), "a:before_destroy");
    // Checked before the three entries are copied; if "a:before_destroy" was never logged, the
    // distance is 0 and the test ends here.
    ASSERT_GE(std::distance(leave, Log().end()), 3);
    EXPECT_EQ(std::vector<std::string>(leave, leave + 3),
              (std::vector<std::string> {"a:before_destroy", "a:destroyed", "b:before_create"}));
    EXPECT_EQ(std::count(leave, Log().end(), "a:before_update"), 0) << "the scene left is recycled once the next one mounted";
}

TEST_F(StoryTest, EnteringASceneAgainDoesNotMergeItsJobsTwice)
{
    Start(Fixture("lifecycle.json"));
    Frames(2);
    app->JumpToSpecitySceneUUID("a");
    Frames(3);
    EXPECT_EQ(Current(), "a");
    // Two lists times two visits give 4. If the second visit merged the job into before_mount once
    // more, the count would be higher.
    EXPECT_EQ(Count("a:mounted"), 4u) << "two visits, each with the job in before_mount and in mounted";
}

TEST_F(StoryTest, AutoplayAdvancesOnceTheTypewritersAreDone)
{
    StartWithSettings(Fixture("autoplay.json"), {{"sys.env.autoplay.1", 1}, {"sys.env.autoplayByType.1", "typewriting"},
                                                   {"sys.env.autoplayAdditionalDelay.1", 0}});
    Frames(10);
    EXPECT_EQ(Current(), "one") << "the typewriter of the first scene is still typing";
    // The scene's "type" job put this typewriter there. It does not finish by itself, so the test
    // sets it to completed and then expects the advance within a single frame.
    auto typewriter = std::dynamic_pointer_cast<Typewriter>(app->currentZoScene->animations.at(0));
    typewriter->completed = true;
    Frames(1);
    EXPECT_EQ(Current(), "two");
    Frames(3);
    EXPECT_EQ(Current(), "three");
}

TEST_F(StoryTest, CustomAutoplayWaitsItsAdditionalDelayOnce)
{
    StartWithSettings(Fixture("autoplay.json"), {{"sys.env.autoplay.1", 1}, {"sys.env.autoplayByType.1", "custom"},
                                                   {"sys.env.autoplayAdditionalDelay.1", 500}});
    // 20 frames are about 333 ms, less than the delay of 500. 40 frames are about 667 ms, which is
    // past one delay but short of two, so a delay waited twice would fail the second check.
    Frames(20);
    EXPECT_EQ(Current(), "one");
    Frames(20);
    EXPECT_EQ(Current(), "two");
}

TEST_F(StoryTest, WatchersRunWhenTheirDatabaseValueIsWritten)
{
    Start(Fixture("watch.json"));
    Frames(3);
    EXPECT_EQ(Count("w:score changed"), 1u) << "the element record runs once per write, however often it names the key";
    EXPECT_EQ(Count("w:never"), 0u) << "only element, condition and plugin records are watched";
    // Each of the two calls adds one run to the one already counted, hence 3 below. The count is
    // read after a frame, which lets the fired records run.
    app->WatchHandler("db.base.score.1");
    app->WatchHandler("score");
    Frames(1);
    EXPECT_EQ(Count("w:score changed"), 3u) << "the short and the full key are the same";
    app->WatchHandler("sys.env.language.1");
    Frames(1);
    EXPECT_EQ(Count("w:language"), 1u) << "a language change also fires the watchers of the chosen language";
    // The table is keyed by the full database key, even where a record names the short one.
    const auto& table = app->currentZoScene->Watch();
    EXPECT_TRUE(table.contains("db.base.score.1"));
    EXPECT_FALSE(table.contains("db.base.never.1"));
}

TEST_F(StoryTest, ACgReplayPlaysItsScenesAndGivesThePlayersStateBack)
{
    Start(Fixture("cg.json"));
    Frames(2);
    // The player's own value before the replay; the post-CG job must see this 3 again.
    EXPECT_EQ(Render::Models::Db::Get("gold"), Json(3));
    app->CgPlayback("1");
    Frames(2);
    EXPECT_TRUE(app->isCgPlaying);
    EXPECT_EQ(Current(), "c1");
    // The replay runs on a state of its own: the scene reads 99 where the player's state has
    // something else.
    EXPECT_EQ(Count("c1:in=99"), 1u);
    Click();
    Frames(2);
    EXPECT_EQ(Current(), "c2") << "a scene inside the CG's tree is played";
    Click();
    // The end of a replay starts no further scene: "c2" stays current while its post-CG jobs run.
    Frames(2);
    EXPECT_FALSE(app->isCgPlaying) << "the next scene lies outside the CG";
    EXPECT_EQ(Count("c2:post=3"), 1u) << "the post-CG jobs see the player's own state, not the replayed one";
    EXPECT_EQ(Current(), "c2");
}

TEST_F(StoryTest, ACgThatIsItselfTheTargetCountsAsInsideIt)
{
    Start(Fixture("cg.json"));
    Frames(2);
    app->CgPlayback("C2-placeholder");
    EXPECT_FALSE(app->isCgPlaying) << "neither a uuid nor a number";
    // Numbers count the CG entries from 1. This one's target is the scene "c2" itself, not a tree
    // around it.
    app->CgPlayback("2");
    Frames(2);
    EXPECT_TRUE(app->isCgPlaying);
    EXPECT_EQ(Current(), "c2");
}

// IsUUID is static, so no fixture or App is needed. The version digit may be 4 or 7, and 8 or 9
// pass as the first digit of the fourth group, where "c" fails. The hyphens are required.
TEST(AppKeys, UuidsAreRecognisedInAnyCaseAndVersion)
{
    const std::vector<std::pair<std::string, bool>> cases = {
        {"0b4e7c1a-3f2d-4a5b-8c9d-0e1f2a3b4c5d", true},
        {"0B4E7C1A-3F2D-4A5B-8C9D-0E1F2A3B4C5D", true},
        {"0b4e7c1a-3f2d-7a5b-9c9d-0e1f2a3b4c5d", true},
        {"0b4e7c1a-3f2d-4a5b-cc9d-0e1f2a3b4c5d", false},
        {"0b4e7c1a3f2d4a5b8c9d0e1f2a3b4c5d", false},
        {"12", false},
    };
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(App::IsUUID(key), expected) << key;
}

TEST_F(StoryTest, CgKeysAreMatchedIgnoringCaseAndNumbersOnlyWhenWhole)
{
    Start(R"({"app": {"uuid": "cgkeys", "default_lang": "en"},
              "scenes": [{"uuid": "home", "type": "default", "seq": 0},
                         {"uuid": "0b4e7c1a-3f2d-4a5b-8c9d-0e1f2a3b4c5d", "type": "default", "seq": 1}],
              "cg": [{"uuid": "0b4e7c1a-3f2d-4a5b-8c9d-0e1f2a3b4c5d"}]})");
    Frames(2);
    // "1.5" and " 1x" contain the one valid number, 1, and would pass if only the leading digits
    // were read. "0" and "2" lie on either side of the range of a single CG, and the last key is a
    // well-formed uuid that no CG has.
    for (const std::string key : {"1.5", " 1x", "0", "2", "ffffffff-3f2d-4a5b-8c9d-0e1f2a3b4c5d"}) {
        app->CgPlayback(key);
        EXPECT_FALSE(app->isCgPlaying) << key;
    }
    // Only the comparison ignores case; the scene keeps its id as written in the description.
    app->CgPlayback("0B4E7C1A-3F2D-4A5B-8C9D-0E1F2A3B4C5D");
    Frames(2);
    EXPECT_TRUE(app->isCgPlaying);
    EXPECT_EQ(Current(), "0b4e7c1a-3f2d-4a5b-8c9d-0e1f2a3b4c5d");
}

} // namespace
} // namespace StoryTesting

namespace StoryTesting {
namespace {

TEST_F(StoryTest, TheShellsHooksOpenAndCloseInitAndMountedRunsOncePerApp)
{
    // Init is held back so that the hooks are set before it calls them.
    Start(Fixture("story.json"), false);
    std::vector<std::string> calls;
    app->BeforeInit = [&] { calls.push_back("before init"); };
    app->AfterInit = [&] { calls.push_back("after init"); };
    app->Mounted = [&] { calls.push_back("mounted"); };
    app->Init();
    Frames(2);
    Click();
    Frames(2);
    EXPECT_EQ(Current(), "inner");
    // By now a second scene has been entered, yet "mounted" is in the list once.
    EXPECT_EQ(calls, (std::vector<std::string> {"before init", "mounted", "after init"}))
        << "the first scene reaches its before-mount step inside Init";
    // The home scene stays the first one, although "inner" is current.
    EXPECT_EQ(app->_homeSceneUuid, "opening");
}

} // namespace
} // namespace StoryTesting
