#include "Platform/Video/FfmpegVideoPlayer.h"

#include "Platform/Audio/AudioDevice.h"
#include "Platform/Core/Console.h"
#include "Platform/Core/Engine.h"
#include "VideoClips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

using namespace Platform;
using namespace Platform::Video;

namespace {

[[maybe_unused]] auto* const g_cleanup = ::testing::AddGlobalTestEnvironment(new VideoClips::FolderCleanup);

constexpr double FrameMs = 1000.0 / 60.0;

std::shared_ptr<const Archive::VideoClipAsset> AssetOf(const std::filesystem::path& path, std::string name = "") {
    auto bytes = std::make_shared<const std::vector<uint8_t>>(VideoClips::Read(path));
    return std::make_shared<Archive::VideoClipAsset>(name.empty() ? path.filename().string() : name, bytes);
}

float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (float value : samples)
        peak = std::max(peak, std::abs(value));
    return peak;
}

// An engine, a null audio device advanced with every frame, and a player on both, with two
// decoding threads (the frame threading paths run too).
struct Rig {
    Engine engine;
    Audio::NullAudioDevice device{48000, 2};
    FfmpegVideoPlayer player{engine, &device, {2}};
    float lastPeak = 0;

    Rig() { engine.AddHook(FrameStep::Render, [this] { device.Advance(FrameMs); lastPeak = Peak(device.LastOutput()); }); }

    int Shown() { return VideoClips::ShownNumber(*player.Texture()); }
};

} // namespace

// Exact frames after seeks, forward and back, across key frames, in both containers; the picture
// shown is the frame asked for, not its key frame or a neighbour.
TEST(FfmpegVideoPlayer, SetFrameAndSetTimeShowExactlyThatFrame) {
    for (const auto& clip : {VideoClips::Mp4(), VideoClips::Webm()}) {
        SCOPED_TRACE(clip.filename().string());
        Rig rig;
        rig.player.SetClip(AssetOf(clip));
        rig.player.Prepare();
        ASSERT_TRUE(rig.player.IsPrepared());
        EXPECT_EQ(rig.player.FrameCount(), VideoClips::FrameCount);
        EXPECT_DOUBLE_EQ(rig.player.FrameRate(), VideoClips::FrameRate);
        EXPECT_DOUBLE_EQ(rig.player.Length(), VideoClips::Seconds);
        EXPECT_EQ(rig.Shown(), 0);
        for (int frame : {37, 29, 30, 31, 89, 1, 0, 61, 60, 59, 45, 46, 10}) {
            rig.player.SetFrame(frame);
            EXPECT_EQ(rig.player.Frame(), frame);
            EXPECT_EQ(rig.Shown(), frame) << "asked for frame " << frame;
            EXPECT_NEAR(rig.player.Time(), frame / 30.0, 1e-9);
        }
        struct TimeCase {
            double seconds;
            int frame;
        };
        for (auto [seconds, frame] : {TimeCase{1.5, 45}, {2.999, 89}, {0.0333, 0}, {1.0 / 30, 1}, {0.7, 21},
                                      {-4.0, 0}, {99.0, 89}}) {
            rig.player.SetTime(seconds);
            EXPECT_EQ(rig.Shown(), frame) << "at " << seconds << " s";
            EXPECT_EQ(rig.player.Frame(), frame);
        }
        rig.player.SetFrame(500);
        EXPECT_EQ(rig.Shown(), 89);
        rig.player.SetFrame(-3);
        EXPECT_EQ(rig.Shown(), 0);
    }
}

TEST(FfmpegVideoPlayer, PrepareCompletedArrivesThroughTheMainQueueOnTheMainThread) {
    Rig rig;
    rig.player.SetClipFile(VideoClips::Mp4());
    int calls = 0;
    VideoPlayer* from = nullptr;
    std::thread::id thread;
    uint64_t frame = 0;
    rig.player.PrepareCompleted().Add([&](VideoPlayer& player) {
        ++calls;
        from = &player;
        thread = std::this_thread::get_id();
        frame = rig.engine.GetClock().FrameCount();
    });
    rig.player.Prepare();
    EXPECT_EQ(calls, 0) << "never inside Prepare";
    rig.player.Prepare(); // already prepared: no second event
    rig.engine.RunFrame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(from, &rig.player);
    EXPECT_EQ(thread, std::this_thread::get_id());
    EXPECT_EQ(frame, 1u);
    rig.engine.RunFrames(3);
    EXPECT_EQ(calls, 1);
    // Without a target texture the player shows into one of the clip's size.
    ASSERT_TRUE(rig.player.Texture());
    EXPECT_EQ(rig.player.Texture()->Width(), VideoClips::Width);
    EXPECT_EQ(rig.player.Texture()->Height(), VideoClips::Height);
}

// On the headless clock a 30 fps clip moves one frame every two frames of 1/60 s: the frame
// shown after n frames is n / 2; pausing holds it; the end comes on frame 180 of playing.
TEST(FfmpegVideoPlayer, PlaybackIsPacedByTheFrameClockAndEndsOnce) {
    Rig rig;
    rig.player.SetClip(AssetOf(VideoClips::Mp4()));
    std::vector<uint64_t> ends;
    rig.player.EndReached().Add([&](VideoPlayer& player) {
        EXPECT_EQ(&player, &rig.player);
        ends.push_back(rig.engine.GetClock().FrameCount());
    });
    rig.player.Play(); // prepares first
    ASSERT_TRUE(rig.player.IsPrepared());
    EXPECT_TRUE(rig.player.IsPlaying());
    for (int n = 1; n <= 61; ++n) {
        rig.engine.RunFrame();
        ASSERT_EQ(rig.player.Frame(), n / 2) << "after " << n << " frames";
        ASSERT_EQ(rig.Shown(), n / 2) << "after " << n << " frames";
    }
    EXPECT_NEAR(rig.player.Time(), 61 / 60.0, 1e-9);

    rig.player.Pause();
    EXPECT_FALSE(rig.player.IsPlaying());
    rig.engine.RunFrames(30);
    EXPECT_EQ(rig.Shown(), 30);
    EXPECT_NEAR(rig.player.Time(), 61 / 60.0, 1e-9);

    rig.player.Play();
    rig.engine.RunFrames(118); // 179 frames of playing
    EXPECT_TRUE(rig.player.IsPlaying());
    EXPECT_EQ(rig.Shown(), 89);
    EXPECT_TRUE(ends.empty());
    uint64_t endFrame = rig.engine.GetClock().FrameCount() + 1;
    rig.engine.RunFrame();
    EXPECT_FALSE(rig.player.IsPlaying());
    EXPECT_EQ(ends, std::vector<uint64_t>{endFrame});
    EXPECT_DOUBLE_EQ(rig.player.Time(), 3.0);
    EXPECT_EQ(rig.player.Frame(), 89);
    EXPECT_EQ(rig.Shown(), 89);
    rig.engine.RunFrames(10);
    EXPECT_EQ(ends.size(), 1u);

    // Play at the end starts again from the first frame.
    rig.player.Play();
    EXPECT_EQ(rig.Shown(), 0);
    rig.engine.RunFrames(20);
    EXPECT_EQ(rig.Shown(), 10);
}

TEST(FfmpegVideoPlayer, TrackVolumeReachesTheMixerAndPauseSilencesIt) {
    Rig rig;
    rig.player.SetClip(AssetOf(VideoClips::Mp4()));
    rig.player.Play();
    rig.engine.RunFrames(10);
    EXPECT_NEAR(rig.lastPeak, VideoClips::ToneAmplitude, 0.01);
    rig.player.SetAudioTrackVolume(0, 0.5f);
    rig.engine.RunFrames(10);
    EXPECT_NEAR(rig.lastPeak, VideoClips::ToneAmplitude * 0.5f, 0.006);
    rig.player.SetAudioTrackVolume(1, 0.0f); // another track: not played, no effect
    rig.engine.RunFrames(2);
    EXPECT_NEAR(rig.lastPeak, VideoClips::ToneAmplitude * 0.5f, 0.006);
    rig.player.Pause();
    rig.engine.RunFrame();
    EXPECT_EQ(rig.lastPeak, 0.0f);
    rig.player.Play();
    rig.engine.RunFrames(3);
    EXPECT_NEAR(rig.lastPeak, VideoClips::ToneAmplitude * 0.5f, 0.006);
    // The end stops the sound as well.
    rig.engine.RunUntil([&] { return !rig.player.IsPlaying(); }, 400);
    rig.engine.RunFrame();
    EXPECT_EQ(rig.lastPeak, 0.0f);
}

// The sound follows the picture's time: the clip's tone starts at 1 s, so the mixer is silent
// before that and sounds after, from the start, after a seek forward and after one back.
TEST(FfmpegVideoPlayer, SoundStaysOnThePicturesTimeline) {
    Rig rig;
    rig.player.SetClipFile(VideoClips::LateTone());
    rig.player.Play();
    rig.engine.RunFrames(50); // 0.83 s
    EXPECT_LT(rig.lastPeak, 0.01f);
    rig.engine.RunFrames(20); // 1.17 s
    EXPECT_GT(rig.lastPeak, 0.1f);

    rig.player.SetTime(0.2);
    rig.engine.RunFrames(30); // 0.7 s
    EXPECT_LT(rig.lastPeak, 0.01f);
    rig.player.SetTime(2.0);
    rig.engine.RunFrame();
    EXPECT_GT(rig.lastPeak, 0.1f);
    EXPECT_EQ(rig.Shown(), 60);
}

TEST(FfmpegVideoPlayer, ClipWithoutSoundPlaysSilently) {
    Rig rig;
    rig.player.SetClipFile(VideoClips::Silent());
    rig.player.SetAudioTrackVolume(0, 1.0f);
    rig.player.Play();
    rig.engine.RunFrames(20);
    EXPECT_EQ(rig.Shown(), 10);
    EXPECT_EQ(rig.lastPeak, 0.0f);

    // So does any clip on a player without an audio device.
    Engine engine;
    FfmpegVideoPlayer mute(engine, nullptr, {1});
    mute.SetClipFile(VideoClips::Mp4());
    mute.Play();
    engine.RunFrames(20);
    EXPECT_EQ(VideoClips::ShownNumber(*mute.Texture()), 10);
}

// The picture is fitted into the target keeping its aspect: a square target gets black bars above
// and below the 16:9 picture, which shows the right frame in the middle.
TEST(FfmpegVideoPlayer, TargetTextureGetsTheFittedPicture) {
    Rig rig;
    auto target = Image::MakeBitmap(128, 128);
    target->Fill({255, 0, 0, 255});
    rig.player.SetClipFile(VideoClips::Mp4());
    rig.player.SetTargetTexture(target);
    rig.player.SetFrame(77); // before preparing: applied once prepared
    rig.player.Prepare();
    EXPECT_EQ(rig.player.Texture(), target);
    auto version = target->Version();
    EXPECT_EQ(VideoClips::ShownNumber(*target, 0, 28), 77);
    EXPECT_EQ(target->At(64, 5), (Image::Pixel{0, 0, 0, 255}));
    EXPECT_EQ(target->At(64, 122), (Image::Pixel{0, 0, 0, 255}));
    rig.player.SetFrame(78);
    EXPECT_GT(target->Version(), version) << "the renderer must see the change";
    EXPECT_EQ(VideoClips::ShownNumber(*target, 0, 28), 78);
}

TEST(FfmpegVideoPlayer, SettingTheSameClipAgainKeepsItAndAnotherStartsOver) {
    Rig rig;
    auto clip = AssetOf(VideoClips::Mp4());
    rig.player.SetClip(clip);
    rig.player.Play();
    rig.engine.RunFrames(40);
    rig.player.SetClip(clip);
    EXPECT_TRUE(rig.player.IsPrepared());
    EXPECT_TRUE(rig.player.IsPlaying());
    EXPECT_EQ(rig.Shown(), 20);

    // A replaced clip drops the old one's pending events.
    int ends = 0;
    rig.player.EndReached().Add([&](VideoPlayer&) { ++ends; });
    rig.player.SetTime(3.0);
    rig.engine.RunFrame(); // the end: its event is queued for this frame's drain, and runs
    EXPECT_EQ(ends, 1);
    rig.player.Play();
    rig.player.SetTime(3.0);
    rig.engine.AddHook(FrameStep::Update, [&] { rig.player.SetClip(AssetOf(VideoClips::Silent())); });
    rig.engine.RunFrame(); // ends in the clock step, the clip changes before the drain
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(rig.player.IsPrepared());
    EXPECT_FALSE(rig.player.IsPlaying());
    EXPECT_EQ(rig.player.Time(), 0.0);
    EXPECT_EQ(rig.player.FrameCount(), 0);
}

// Bad input is one error line naming the clip and why; the prepare event never comes, nothing
// plays and nothing is drawn.
TEST(FfmpegVideoPlayer, BadInputIsAnErrorLineAndNeverPrepares) {
    auto mp4 = VideoClips::Mp4();
    struct Case {
        std::string label;
        std::filesystem::path file;
        std::shared_ptr<const Archive::VideoClipAsset> asset;
        std::string why;
    };
    auto released = std::make_shared<Archive::VideoClipAsset>("released.mp4", std::make_shared<const std::vector<uint8_t>>(VideoClips::Read(mp4)));
    released->Release();
    std::vector<Case> cases = {
        {"empty file", VideoClips::Write("empty.mp4", {}), nullptr, "empty"},
        {"text", VideoClips::Write("text.mp4", std::vector<uint8_t>(300, 'x')), nullptr, "not a video clip"},
        {"picture", std::filesystem::path(STORYPLAYER_FIXTURES) / "media" / "picture.png", nullptr,
         "not a video container"},
        {"sound only", VideoClips::SoundOnly(), nullptr, "no video stream"},
        {"truncated, index at the end", VideoClips::Truncated(mp4, "half.mp4", 0.5), nullptr, "not a video clip"},
        {"cut to its first bytes", VideoClips::Truncated(mp4, "head.mp4", 0.01), nullptr, ""},
        {"missing file", VideoClips::Folder() / "nowhere.mp4", nullptr, "cannot be opened"},
        {"web address", "https://127.0.0.1:9/clip.mp4", nullptr, "web addresses"},
        {"empty asset", {}, std::make_shared<Archive::VideoClipAsset>("empty.webm", std::make_shared<const std::vector<uint8_t>>()), "no data"},
        {"released asset", {}, released, "no data"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        Rig rig;
        auto target = Image::MakeBitmap(16, 16);
        rig.player.SetTargetTexture(target);
        int prepared = 0;
        rig.player.PrepareCompleted().Add([&](VideoPlayer&) { ++prepared; });
        ConsoleCapture console;
        if (item.asset)
            rig.player.SetClip(item.asset);
        else
            rig.player.SetClipFile(item.file);
        ASSERT_TRUE(rig.player.HasClip());
        rig.player.Prepare();
        rig.player.Play();
        rig.player.SetFrame(10);
        rig.player.Prepare(); // tried once: no second line
        rig.engine.RunFrames(5);
        EXPECT_EQ(prepared, 0);
        EXPECT_FALSE(rig.player.IsPrepared());
        EXPECT_FALSE(rig.player.IsPlaying());
        EXPECT_EQ(rig.player.FrameCount(), 0);
        EXPECT_EQ(rig.player.Time(), 0.0);
        EXPECT_EQ(target->Version(), 1u) << "nothing drawn";
        ASSERT_EQ(console.Lines().size(), 1u);
        EXPECT_EQ(console.Lines()[0].level, LogLevel::Error);
        EXPECT_TRUE(console.Contains(rig.player.ClipName())) << console.Lines()[0].text;
        EXPECT_TRUE(console.Contains(item.why)) << console.Lines()[0].text;
    }
}

// A clip whose index is in front but whose data was cut plays the pictures it has, holds the last
// one and ends at its length.
TEST(FfmpegVideoPlayer, ClipCutShortPlaysWhatItHasAndEnds) {
    auto whole = VideoClips::Mp4("-movflags +faststart", "faststart.mp4");
    auto cut = VideoClips::Truncated(whole, "faststart-cut.mp4", 0.5);
    Rig rig;
    rig.player.SetClipFile(cut);
    int ends = 0;
    rig.player.EndReached().Add([&](VideoPlayer&) { ++ends; });
    rig.player.Play();
    ASSERT_TRUE(rig.player.IsPrepared());
    rig.engine.RunFrames(20);
    EXPECT_EQ(rig.Shown(), 10);
    // Past the data (the index names key frames whose bytes were cut): the last picture there is.
    rig.player.SetFrame(85);
    int last = rig.Shown();
    EXPECT_GT(last, 30) << "half the clip's bytes hold more than its first key frame group";
    EXPECT_LT(last, 85);
    EXPECT_EQ(rig.player.Frame(), last);
    EXPECT_TRUE(rig.engine.RunUntil([&] { return ends == 1; }, 400));
    EXPECT_EQ(rig.Shown(), last);
    EXPECT_DOUBLE_EQ(rig.player.Time(), 3.0);
}

// A handler may destroy the player; events of a player that is gone are never delivered.
TEST(FfmpegVideoPlayer, DestroyingThePlayerFromItsEventsIsSafe) {
    Engine engine;
    Audio::NullAudioDevice device;
    auto player = std::make_unique<FfmpegVideoPlayer>(engine, &device, FfmpegVideoOptions{1});
    player->SetClipFile(VideoClips::Mp4());
    player->EndReached().Add([&](VideoPlayer&) { player.reset(); });
    player->Play();
    player->SetTime(2.99);
    engine.RunFrames(2);
    EXPECT_FALSE(player);
    engine.RunFrames(2);
    device.Advance(FrameMs);

    int prepared = 0;
    auto second = std::make_unique<FfmpegVideoPlayer>(engine, &device, FfmpegVideoOptions{1});
    second->SetClipFile(VideoClips::Mp4());
    second->PrepareCompleted().Add([&](VideoPlayer&) { ++prepared; });
    second->Prepare();
    second.reset();
    engine.RunFrames(2);
    EXPECT_EQ(prepared, 0);
}

// Damaged bytes inside the pictures and the sound are decoded around: the clip plays on to its end
// and seeks still land.
TEST(FfmpegVideoPlayer, DamagedDataIsPlayedThrough) {
    for (const auto& clip : {VideoClips::Mp4("-movflags +faststart", "faststart.mp4"), VideoClips::Webm()}) {
        SCOPED_TRACE(clip.filename().string());
        auto bytes = VideoClips::Read(clip);
        for (size_t at = bytes.size() / 3; at < bytes.size() / 3 + 3000 && at < bytes.size(); ++at)
            bytes[at] = uint8_t(at * 37);
        Rig rig;
        rig.player.SetClipFile(VideoClips::Write("damaged-" + clip.filename().string(), bytes));
        int ends = 0;
        rig.player.EndReached().Add([&](VideoPlayer&) { ++ends; });
        rig.player.Play();
        ASSERT_TRUE(rig.player.IsPrepared());
        EXPECT_TRUE(rig.engine.RunUntil([&] { return ends == 1; }, 400));
        rig.player.SetFrame(5);
        EXPECT_EQ(rig.Shown(), 5);
    }
}
