// The video element's playback on scripted players: start times and delays, repeats, A-B repeat
// with its fallbacks, pause, resume and stop, the pending delays, the clip swapped by a re-render,
// the prepare handlers, the volume, destruction and clips that cannot play.
#include "VideoFixture.h"

#include "Render/Models/Db.h"

#include <gtest/gtest.h>

#include <cmath>

namespace VideoTesting {
namespace {

using Events = std::vector<std::string>;

// currentTime is text in milliseconds, and a start other than 0 needs a whole number that is not
// negative: "12000" starts at 12 s, while "12.5", "abc", "-500" and a payload without the key
// start at 0. None of these values keeps the clip from playing.
TEST_F(VideoTest, PlayStartsAtAWholeCurrentTimeOnly)
{
    StartWith("[" + Video("v", "video/long.mp4", R"(, "autoplay": "false")") + "]");
    auto video = Get("v");
    const struct {
        const char* payload;
        double seconds;
    } cases[] = {
        {R"({"currentTime": "12000"})", 12.0},
        {R"({"currentTime": "12.5"})", 0.0},
        {R"({"currentTime": "abc"})", 0.0},
        {R"({"currentTime": "-500"})", 0.0},
        {R"({})", 0.0},
    };
    for (const auto& each : cases) {
        // Moves the player to 30 s before the action, so a result of 0 has to come from the play
        // itself and not from a player that stood at 0 or at the previous case's position.
        video->GetPlayer()->SetTime(30);
        video->Invoke("play", Payload(each.payload));
        EXPECT_DOUBLE_EQ(video->GetPlayer()->Time(), each.seconds) << each.payload;
        EXPECT_TRUE(video->GetPlayer()->IsPlaying()) << each.payload;
    }
}

// A delay of 1000 ms is 60 of the 60-per-second steps that Frames runs. The start event is raised
// at once, the player starts when the delay is over, and at most one start is pending: a new play
// replaces it and a stop drops it.
TEST_F(VideoTest, TheStartDelayHoldsTheStartAndANewPlayOrStopKillsIt)
{
    StartWith("[" + Video("v", "video/long.mp4", R"(, "autoplay": "false", "delay": "1000")") + "]");
    auto video = Get("v");
    EventLog log;
    log.Attach(*video);
    video->Invoke("play", Payload(R"({"currentTime": "12000"})"));
    EXPECT_EQ(log.events, Events{"start"}) << "the start event comes with the action";
    Frames(30);
    EXPECT_FALSE(video->GetPlayer()->IsPlaying());
    video->Invoke("play", {});
    // 75 steps after the first play, past its 60, but 45 after the second, which is still waiting.
    // The 20 steps that follow bring the second to 65, so it has then been playing for about 5
    // steps, far below the limit of 1 s.
    Frames(45); // the first delay would have ended here
    EXPECT_FALSE(video->GetPlayer()->IsPlaying()) << "the first delay was killed by the second play";
    Frames(20);
    EXPECT_TRUE(video->GetPlayer()->IsPlaying());
    EXPECT_LT(video->GetPlayer()->Time(), 1.0) << "the second play starts at 0, not at the first one's 12 s";

    // Starts a third delay and stops it halfway. The 60 steps after the stop reach 90, well past
    // the 60 at which the pending start would have come.
    video->Invoke("play", Payload(R"({"currentTime": "12000"})"));
    Frames(30);
    video->Invoke("stop", {});
    Frames(60);
    EXPECT_FALSE(video->GetPlayer()->IsPlaying()) << "a stop kills the pending start";
    EXPECT_EQ(log.Count("stop"), 1u);
}

// repeat counts the runs after the first, so "2" plays three times and "-1" goes on without end.
// The each event closes every run, the last one included, and complete follows once.
TEST_F(VideoTest, RepeatCountsAdditionalRuns)
{
    const struct {
        const char* repeat;
        size_t runs; // 0: endless
    } cases[] = {{"0", 1}, {"1", 2}, {"2", 3}, {"-1", 0}};
    std::string records = "[";
    for (const auto& each : cases)
        records += std::string(records.size() > 1 ? "," : "") +
                   Video(std::string("r") + each.repeat, "video/short.mp4",
                         std::string(R"(, "autoplay": "false", "repeat": ")") + each.repeat + "\"");
    StartWith(records + "]");
    // Made at full size before the loop, so no log moves in memory after it is attached to its
    // element.
    std::vector<EventLog> logs(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto video = Get(std::string("r") + cases[i].repeat);
        logs[i].Attach(*video);
        video->Invoke("play", {});
    }
    // The longest finite case needs 3 runs, 180 steps, so it has long ended here, and any surplus
    // run or second complete would be in its log. The endless one has finished 5 runs and is in
    // its sixth.
    Frames(330); // five and a half runs of 1 s
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto video = Get(std::string("r") + cases[i].repeat);
        if (cases[i].runs == 0) {
            EXPECT_GE(logs[i].Count("each"), 5u);
            EXPECT_EQ(logs[i].Count("complete"), 0u);
            EXPECT_TRUE(video->IsPlaying());
            continue;
        }
        // For repeat "2" this builds start, each, each, each, complete. The comparison covers the
        // order as well as the counts.
        Events expected{"start"};
        expected.insert(expected.end(), cases[i].runs, "each");
        expected.push_back("complete");
        EXPECT_EQ(logs[i].events, expected) << "repeat " << cases[i].repeat;
        EXPECT_FALSE(video->IsPlaying());
        EXPECT_TRUE(video->IsCompleted());
    }
}

// With repeat 1 the segment from 2 s to 5 s plays twice, then the player pauses back at A and the
// element leaves A-B mode. The end of a run is taken from a frame threshold slightly before B,
// since a step could pass B's exact frame unseen.
TEST_F(VideoTest, ABRepeatLoopsTheSegmentThenPausesAtA)
{
    StartWith("[" + Video("v", "video/long.mp4", R"(, "autoplay": "false", "repeat": "1")") + "]");
    auto video = Get("v");
    EventLog log;
    log.Attach(*video);
    video->Invoke("abRepeat", Payload(R"({"abRepeat": {"a": "2000", "b": "5000"}})"));
    EXPECT_DOUBLE_EQ(video->GetPlayer()->Time(), 2.0);
    // B's threshold is frame 148 (floor(150 x 0.99)), 2.9 s of play after A.
    Frames(170);
    EXPECT_EQ(log.Count("each"), 0u);
    // 170 steps are 2.83 s of play, short of the threshold at about 2.93 s; these 10 make 3.0 s
    // and cross it. The second run is then a few steps old, so its time is just above 2 s.
    Frames(10);
    EXPECT_EQ(log.Count("each"), 1u);
    EXPECT_LT(video->GetPlayer()->Time(), 2.5) << "the second run starts at A";
    // The second run crosses the threshold near step 352, and this brings the total to 360.
    Frames(180);
    EXPECT_EQ(log.events, (Events{"start", "each", "each", "complete"}));
    EXPECT_FALSE(video->GetPlayer()->IsPlaying());
    EXPECT_DOUBLE_EQ(video->GetPlayer()->Time(), 2.0);
    EXPECT_FALSE(video->IsABRepeat());
    // One more second shows that the finished repeat stays finished and does not raise complete
    // again.
    Frames(60);
    EXPECT_EQ(log.Count("complete"), 1u);
}

// The clip is 3 s long. B is in turn empty, past the end at 9 s, before A, and empty together with
// A, which then counts as 0. Each case falls back to the end of the clip as the end of a run,
// still plays two runs and still finishes paused at A.
TEST_F(VideoTest, ASegmentWhoseBCannotBeSeenEndsAtTheEndOfTheClip)
{
    const struct {
        const char* a;
        const char* b;
        double aSeconds;
    } cases[] = {{"1000", "", 1.0}, {"1000", "9000", 1.0}, {"2000", "1000", 2.0}, {"", "", 0.0}};
    std::string records = "[";
    for (size_t i = 0; i < std::size(cases); ++i)
        records += std::string(i ? "," : "") +
                   Video("v" + std::to_string(i), "video/a.mp4", R"(, "autoplay": "false", "repeat": "1")");
    StartWith(records + "]");
    std::vector<EventLog> logs(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto video = Get("v" + std::to_string(i));
        logs[i].Attach(*video);
        video->Invoke("abRepeat", Payload(std::string(R"({"abRepeat": {"a": ")") + cases[i].a + R"(", "b": ")" +
                                          cases[i].b + "\"}}"));
    }
    // The longest case runs the whole 3 s clip twice, 360 steps, so 400 let all four finish.
    Frames(400);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string("a ") + cases[i].a + ", b " + cases[i].b);
        auto video = Get("v" + std::to_string(i));
        EXPECT_EQ(logs[i].events, (Events{"start", "each", "each", "complete"}));
        EXPECT_FALSE(video->GetPlayer()->IsPlaying());
        EXPECT_DOUBLE_EQ(video->GetPlayer()->Time(), cases[i].aSeconds);
    }
}

// Pause keeps the position for resume, while stop gives it up: after a stop the player moves again
// with a new play only. The events follow the actions and not the player, which is why the log
// holds a second resume that started nothing.
TEST_F(VideoTest, PauseResumeAndStopFollowThePlayFlags)
{
    StartWith("[" + Video("v", "video/long.mp4", R"(, "autoplay": "false")") + "]");
    auto video = Get("v");
    auto* player = video->GetPlayer();
    EventLog log;
    log.Attach(*video);
    video->Invoke("play", {});
    Frames(30);
    video->Invoke("pause", {});
    const double pausedAt = player->Time();
    Frames(30);
    EXPECT_DOUBLE_EQ(player->Time(), pausedAt);
    EXPECT_TRUE(video->IsVideoPaused());
    video->Invoke("resume", {});
    Frames(30);
    EXPECT_GT(player->Time(), pausedAt);
    video->Invoke("stop", {});
    EXPECT_FALSE(player->IsPlaying());
    video->Invoke("resume", {});
    EXPECT_FALSE(player->IsPlaying()) << "a resume after stop raises its event only";
    video->Invoke("play", Payload(R"({"currentTime": "4000"})"));
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_DOUBLE_EQ(player->Time(), 4.0);
    EXPECT_EQ(log.events, (Events{"start", "pause", "resume", "stop", "resume", "start"}));
}

// The clip ends at step 180 and its repeat would be due about 60 steps later, near step 240. The
// new play comes at step 190, so the old repeat would fall into the middle of it unless the play
// cancels it.
TEST_F(VideoTest, APlayAfterTheEndKillsThePendingRepeat)
{
    StartWith("[" + Video("v", "video/a.mp4", R"(, "autoplay": "false", "repeatDelay": "1000")") + "]");
    auto video = Get("v");
    video->Invoke("play", {});
    Frames(190); // the end at 3 s, the repeat waits its delay
    EXPECT_FALSE(video->GetPlayer()->IsPlaying());
    video->Invoke("play", {});
    Frames(70);
    // At step 260 the new play is 70 steps old, about 1.17 s. Had the old repeat restarted the
    // clip near step 240, the time would be about 0.33 s, far outside the tolerance.
    EXPECT_NEAR(video->GetPlayer()->Time(), 70 / 60.0, 0.05) << "the old repeat did not restart the clip";
}

// When a re-render swaps the clip, playback carries its frame number over to the new one. The
// number is limited to the new clip's last frame: a clip of 20 frames ends at 19, as frames count
// from 0.
TEST_F(VideoTest, ATranslatedClipGoesOnAtTheFrameReachedAtMostItsLast)
{
    StartWith("[" + Video("v", "video/a.mp4") + "," + Video("w", "video/a.mp4") + "]");
    auto video = Get("v");
    auto other = Get("w");
    Frames(60);
    const int64_t frame = video->GetPlayer()->Frame();
    // The position must lie beyond the short clip's 20 frames, or the second element would never
    // reach the limit that the test is about.
    ASSERT_GT(frame, 25);
    RenderWithUrl(*video, "video/tr.mp4");
    RenderWithUrl(*other, "video/tr_short.mp4");
    Frames(1);
    EXPECT_EQ(video->GetPlayer()->Frame(), frame);
    EXPECT_TRUE(video->GetPlayer()->IsPlaying());
    EXPECT_EQ(other->GetPlayer()->Frame(), 19) << "the last frame of a clip of 20";
}

// The handler that mounts and starts the element is added once for each clip being prepared. It
// leaves when it fires, so a later render of the ready clip must not add it again.
TEST_F(VideoTest, EachPreparationHasOnePrepareHandler)
{
    StartWith("[" + Video("v", "video/slow.mp4") + "]");
    auto video = Get("v");
    auto* player = dynamic_cast<ScriptedVideoPlayer*>(video->GetPlayer());
    ASSERT_TRUE(player);
    EXPECT_EQ(player->PrepareCompleted().Count(), 1u);
    // These renders come while the clip is still preparing. If each added a handler there would be
    // 4, and all of them would run when the clip became ready.
    for (int i = 0; i < 3; ++i)
        video->Render(std::nullopt, false, false);
    EXPECT_EQ(player->PrepareCompleted().Count(), 1u) << "the same clip again adds none";
    RenderWithUrl(*video, "video/a.mp4");
    EXPECT_EQ(player->PrepareCompleted().Count(), 1u) << "a new clip replaces it";
    Frames(1);
    EXPECT_EQ(player->PrepareCompleted().Count(), 0u) << "it goes when it fires";
    EXPECT_EQ(video->Lifecycle(), "mounted");
    EXPECT_TRUE(player->IsPlaying()) << "autoplay";
    video->Render(std::nullopt, false, false);
    EXPECT_EQ(player->PrepareCompleted().Count(), 0u);
}

TEST_F(VideoTest, TheVolumeIsTheVoiceChannelTimesTheElementsVolume)
{
    StartWith("[" + Video("v", "video/a.mp4", R"(, "autoplay": "false", "volume": "0.8")") + "]");
    auto video = Get("v");
    const struct {
        Json voice;
        float volume;
    } cases[] = {{0.5, 0.4f}, {"0.25", 0.2f}, {2, 1.0f}, {0, 0.0f}, {"", 0.8f}};
    for (const auto& each : cases) {
        ASSERT_TRUE(Render::Models::Db::Set("sys.env.voice.1", each.voice));
        video->Invoke("play", {});
        EXPECT_NEAR(video->GetPlayer()->AudioTrackVolume(0), each.volume, 1e-6) << each.voice.dump();
    }
}

// Destroying an element lowers the shared instance count, logs the new count and lets go of the
// player and the texture.
TEST_F(VideoTest, DestructionCountsDownAndReleasesTheRenderTexture)
{
    StartWith("[" + Video("v", "video/a.mp4") + "," + Video("w", "video/a.mp4") + "]");
    auto first = Get("v");
    auto second = Get("w");
    // A weak pointer, because a shared one held by the test would itself keep the texture alive
    // and the check for its release could not succeed.
    std::weak_ptr<Platform::Image::Bitmap> texture = first->RenderTexture();
    ASSERT_FALSE(texture.expired());
    EXPECT_EQ(texture.lock()->Width(), 1920);
    EXPECT_EQ(texture.lock()->Height(), 1080);
    // Read here and not assumed to be 2, so elements alive outside this test do not upset the
    // expected messages. From a count of 2 they would name 1 and then 0.
    const int before = ZoVideo::InstanceCount();
    Platform::ConsoleCapture console;
    first->Destroy();
    second->Destroy();
    EXPECT_EQ(console.Count("Destroying ZoVideo instance. Current count: " + std::to_string(before - 1)), 1u);
    EXPECT_EQ(console.Count("Destroying ZoVideo instance. Current count: " + std::to_string(before - 2)), 1u);
    Frames(2);
    EXPECT_TRUE(texture.expired()) << "the 1920 x 1080 texture goes with the element";
    EXPECT_FALSE(first->GetPlayer());
}

// A web address, a missing file and a bad file all leave the element unmounted with the empty
// texture. Every action on it is then without effect, the start event included, which otherwise
// comes with the action itself.
TEST_F(VideoTest, ClipsThatCannotPlayShowNothingAndRaiseNoEvent)
{
    const std::vector<std::string> urls = {"https://example.com/clip.mp4", "video/missing.mp4", "video/bad.mp4"};
    Platform::ConsoleCapture console;
    std::string records = "[";
    for (size_t i = 0; i < urls.size(); ++i)
        records += std::string(i ? "," : "") + Video("v" + std::to_string(i), urls[i], R"(, "mode": "video")");
    StartWith(records + "]");
    std::vector<EventLog> logs(urls.size());
    for (size_t i = 0; i < urls.size(); ++i) {
        auto video = Get("v" + std::to_string(i));
        logs[i].Attach(*video);
        for (const char* action : {"play", "abRepeat", "pause", "resume", "stop"})
            video->Invoke(action, Payload(R"({"abRepeat": {"a": "0", "b": "500"}})"));
    }
    Frames(30);
    for (size_t i = 0; i < urls.size(); ++i) {
        SCOPED_TRACE(urls[i]);
        auto video = Get("v" + std::to_string(i));
        EXPECT_TRUE(logs[i].events.empty());
        EXPECT_EQ(video->Lifecycle(), "beforeMount");
        ASSERT_TRUE(video->GetRawImage());
        EXPECT_EQ(video->GetRawImage()->Texture(), Render::Request::GetEmptySprite()->texture);
    }
    // One of the three clips draws this message, and a single time although five actions were
    // invoked on it.
    EXPECT_EQ(console.Count("it is not a video"), 1u);
}

} // namespace
} // namespace VideoTesting
