/*
 * Checks a scripted video player by stepping an engine a known number of frames and comparing the
 * player's state, its events and its error output with exact values. A script sets the clip's
 * length, rate, preparation delay and failure, so no media is decoded. Events arrive while the
 * engine runs a frame, so a test must run one after a change before it looks for the event. The
 * expected numbers rest on a clock step of 1/60 s.
 */
#include "Platform/Video/ScriptedVideoPlayer.h"

#include "Platform/Core/Console.h"
#include "Platform/Core/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Platform;
using namespace Platform::Video;

namespace {

// The bytes stay empty, so the name is what ties a clip to its script.
std::shared_ptr<const Archive::VideoClipAsset> Clip(const std::string& name) {
    return std::make_shared<Archive::VideoClipAsset>(name, std::make_shared<const std::vector<uint8_t>>());
}

ScriptedClip Script(int64_t frameCount, double frameRate, int prepareFrames, std::string failure = "") {
    ScriptedClip script;
    script.frameCount = frameCount;
    script.frameRate = frameRate;
    script.prepareFrames = prepareFrames;
    script.failure = std::move(failure);
    return script;
}

// Records the events of a player with the engine frame they came in.
struct Events {
    // The handlers write here through references to this object and the engine, so both must stay
    // alive and in place while frames run.
    std::vector<std::string> log;
    Events(Engine& engine, VideoPlayer& player) {
        player.PrepareCompleted().Add(
            [&](VideoPlayer&) { log.push_back("prepared " + std::to_string(engine.GetClock().FrameCount())); });
        player.EndReached().Add(
            [&](VideoPlayer&) { log.push_back("end " + std::to_string(engine.GetClock().FrameCount())); });
    }
};

} // namespace

TEST(ScriptedVideoPlayer, PreparesAfterItsFramesOrWhenTold) {
    Engine engine;
    ScriptedVideoPlayer player(engine, Script(90, 30, 3));
    // A delay of -1 never runs out by itself; preparation then waits for FinishPreparing. Clips
    // with other names use the constructor's script.
    player.SetScript("waits.mp4", Script(40, 20, -1));
    Events events(engine, player);

    player.SetClip(Clip("a.mp4"));
    player.SetFrame(45); // before preparing: applied once prepared
    player.Play();       // prepares, then plays
    EXPECT_TRUE(player.IsPreparing());
    engine.RunFrames(2);
    EXPECT_FALSE(player.IsPrepared());
    EXPECT_EQ(player.FrameCount(), 0);
    engine.RunFrame();
    EXPECT_TRUE(player.IsPrepared());
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(player.Frame(), 45);
    EXPECT_EQ(events.log, std::vector<std::string>{"prepared 3"});
    // Two frames are 1/30 s, one picture at 30 fps: 45 becomes 46.
    engine.RunFrames(2); // playing from the frame after preparing
    EXPECT_EQ(player.Frame(), 46);

    player.SetClip(Clip("waits.mp4"));
    player.Prepare();
    engine.RunFrames(100);
    EXPECT_FALSE(player.IsPrepared());
    player.FinishPreparing();
    EXPECT_TRUE(player.IsPrepared());
    EXPECT_DOUBLE_EQ(player.Length(), 2.0);
    // The event waits for the next frame: 3 + 2 + 100 have run, so it comes in 106.
    engine.RunFrame();
    EXPECT_EQ(events.log.back(), "prepared 106");
}

TEST(ScriptedVideoPlayer, FailedPreparationLogsAndNeverCompletes) {
    Engine engine;
    ScriptedVideoPlayer player(engine, Script(90, 30, 2, "damaged data"));
    Events events(engine, player);
    ConsoleCapture console;
    player.SetClip(Clip("broken.mp4"));
    player.Play();
    engine.RunFrames(10);
    // Neither call may revive the failed clip or log a second error.
    player.Prepare();
    player.FinishPreparing();
    EXPECT_FALSE(player.IsPrepared());
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_TRUE(events.log.empty());
    EXPECT_EQ(console.Count("broken.mp4' cannot be played: damaged data"), 1u);
}

// Time follows the clock; the end event comes in the frame the time reaches the length, once; Play
// at the end starts again.
TEST(ScriptedVideoPlayer, TimeFollowsTheClockAndTheEndComesAtTheLength) {
    Engine engine;
    ScriptedVideoPlayer player(engine, Script(30, 30, 0));
    Events events(engine, player);
    player.SetClip(Clip("one-second.mp4"));
    player.Prepare();
    player.Play();
    engine.RunFrames(30);
    EXPECT_EQ(player.Frame(), 15);
    player.Pause();
    engine.RunFrames(5);
    EXPECT_NEAR(player.Time(), 0.5, 1e-9);
    player.Play();
    // 30 + 29 played frames are 59/60 s, just short of the end; the five paused ones don't count.
    engine.RunFrames(29);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(player.Frame(), 29);
    engine.RunFrame();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_DOUBLE_EQ(player.Time(), 1.0);
    EXPECT_EQ(player.Frame(), 29);
    engine.RunFrames(3);
    EXPECT_EQ(events.log, (std::vector<std::string>{"prepared 1", "end 65"}));

    player.Play();
    EXPECT_EQ(player.Time(), 0.0);
    // 0.1 s remains, six frames; 68 have run, so the end falls in 74.
    player.SetTime(0.9);
    engine.RunFrames(6);
    EXPECT_EQ(events.log.back(), "end 74");
}
