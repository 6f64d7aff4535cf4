// The director's frame: play time and its watchers, the frame's updates where one fails, the
// language change and the window's screen mode.
#include "Render/App/DirectorHarness.h"

#include <gtest/gtest.h>

namespace StoryTesting {
namespace {

using Json = Render::Models::Json;

// The scene stays, so nothing but time changes. One watcher follows whole seconds and the other
// milliseconds, and each logs under its own name so their runs can be counted apart.
constexpr const char* PlayTimeGame = R"({"app": {"uuid": "director-playtime", "default_lang": "en"}, "scenes": [
  {"uuid": "clock", "type": "stay", "seq": 0,
   "watch": [{"_cid": "s", "type": "element", "name": "second", "payload": {"text": "${sys.env.playtime}"}},
             {"_cid": "m", "type": "element", "name": "tick", "payload": {"text": "${sys.env.playtimeMs}"}}]}]})";

// A missing or non-numeric value gives -1, which no play time in these tests can equal.
std::int64_t Stored(const char* key)
{
    const std::optional<Json> value = Render::Models::Db::Get(key);
    return value && value->is_number() ? value->get<std::int64_t>() : -1;
}

TEST_F(DirectorTest, PlayTimeFollowsTheClockAndItsWatchersRunWhenTheirValueChanges)
{
    StartWithSettings(PlayTimeGame, {{"sys.env.playtimeMs.1", 500}, {"sys.env.playtime.1", 0}});
    Frames(3);
    // The start is read after a few frames and the log is emptied next, so start-up runs of the
    // watchers are not counted.
    const std::int64_t start = Stored("sys.env.playtimeMs.1");
    Log().clear();
    Frames(120);
    // Two seconds of frames: the fraction each frame leaves over is counted with the next one.
    EXPECT_NEAR(static_cast<double>(Stored("sys.env.playtimeMs.1") - start), 2000.0, 1.0);
    EXPECT_EQ(Stored("sys.env.playtime.1"), Stored("sys.env.playtimeMs.1") / 1000);
    EXPECT_EQ(Count("clock:tick"), 120u) << "every frame";
    // The count starts near 550 ms and ends near 2550 ms, so it passes 1000 and 2000: two changes
    // of the whole second.
    EXPECT_EQ(Count("clock:second"), 2u) << "only when the whole seconds change";
}

TEST_F(DirectorTest, PlayTimeCountsBeyondThirtyTwoBits)
{
    // The seed lies just above 2^32, which is 4,294,967,296. Sixty frames add about 1000 ms and
    // give about 4,294,968,500, so a 32-bit value anywhere on the way would wrap to a small
    // number.
    StartWithSettings(PlayTimeGame, {{"sys.env.playtimeMs.1", 4'294'967'500LL}, {"sys.env.playtime.1", 4'294'967}});
    Frames(60);
    EXPECT_GT(Stored("sys.env.playtimeMs.1"), 4'294'968'400LL);
    EXPECT_EQ(Stored("sys.env.playtime.1"), 4'294'968);
}

TEST_F(DirectorTest, AFailingObjectIsLoggedAndTheRestOfTheFrameStillUpdates)
{
    Platform::ConsoleCapture console;
    StartPlugins();
    Frames(2);
    Render::Structs::Game::Element broken, working;
    broken._cid = "broken";
    broken.text = "throw";
    working._cid = "working";
    // The broken object goes in first, so the working one is updated only if the loop survives the
    // exception.
    App::audios.push_back(std::make_shared<Box>(*app->sceneCanvas, broken));
    App::audios.push_back(std::make_shared<Box>(*app->sceneCanvas, working));
    RaisePlugin("menu", "open");
    Frames(5);
    EXPECT_EQ(Box::updates, 5);
    EXPECT_GE(console.Count("broken element"), 5u);
    EXPECT_EQ(Count("menu:mounted"), 1u) << "plugins still update in the frames an audio object fails";
    // The list is static and outlasts this test, so its objects are ended and removed here.
    for (const auto& audio : App::audios)
        audio->Destroy();
    App::audios.clear();
}

TEST_F(DirectorTest, ALanguageChangeStoresTheChoiceAndAsksForRerenders)
{
    // Unlike StartPlugins, this start stores no chosen language, which is what opens the chooser.
    Start(DirectorFixture("plugins.json"));
    Frames(2);
    EXPECT_EQ(OpenPlugins(), (std::vector<std::string>{"language"})) << "no language chosen yet";
    app->sceneCanvas->Model().Language("pick", "fr");
    EXPECT_EQ(Render::Models::Db::GetLanguage(), "en") << "only \"change\" changes it";
    // The request comes from the plugin's model, yet the plugin and the scene must both be marked
    // for a new render.
    app->plugins[0]->Model().Language("change", "ja");
    EXPECT_EQ(Render::Models::Db::GetLanguage(), "ja");
    EXPECT_EQ(Render::Models::Db::Get("sys.env.selectLanguage.1"), Json("ja"));
    EXPECT_TRUE(app->plugins[0]->needRenderAll);
    EXPECT_TRUE(app->sceneCanvas->needRenderAll);
    // The check runs again: the sign-in popup is asked in the chosen language.
    ASSERT_FALSE(signin.shown.empty());
    EXPECT_EQ(signin.shown.back(), (std::pair<bool, std::string>{false, "ja"}));
    EXPECT_EQ(signin.scene, app->currentZoScene);
}

TEST_F(DirectorTest, AFullScreenWindowIsAskedBySettingOrByAScene)
{
    using Platform::Device::ScriptedScreenMode;
    using Platform::Device::WindowMode;
    StartWithSettings(PlayTimeGame, {{"sys.env.resolutionType.1", 2}});
    const ScriptedScreenMode::Change fullScreen{{2560, 1440}, WindowMode::FullScreenWindow};
    EXPECT_EQ(screen.Changes(), std::vector{fullScreen});
    // The size passed along plays no part: type 1 is ignored, and type 2 below uses the display's
    // 2560 by 1440 instead of 800 by 600.
    app->sceneCanvas->Model().Screen(1, 800, 600);
    EXPECT_EQ(screen.Changes().size(), 1u) << "only type 2 changes the mode";
    app->sceneCanvas->Model().Screen(2, 800, 600);
    // The second request equals the first and is still recorded, so repeated requests are passed
    // on to the device.
    EXPECT_EQ(screen.Changes(), (std::vector{fullScreen, fullScreen})) << "at the display's own size";
}

} // namespace
} // namespace StoryTesting
