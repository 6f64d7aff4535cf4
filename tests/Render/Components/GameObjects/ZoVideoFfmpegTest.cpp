// The video element on the FFmpeg backend, with clips the ffmpeg tool makes at test time (each
// picture shows its frame number in binary, see tests/Platform/Video/VideoClips.h): what the render
// texture shows through play, seek, pause, A-B repeat and the end, and files that are no clip.
#include "VideoFixture.h"

#include "Platform/Video/VideoClips.h"

#include <gtest/gtest.h>

namespace VideoTesting {
namespace {

[[maybe_unused]] auto* const g_cleanup = ::testing::AddGlobalTestEnvironment(new VideoClips::FolderCleanup);

using Events = std::vector<std::string>;

// The frame number the counting picture shows in the element's 1920 x 1080 texture (the 128 x 72
// picture fills it at 15 times its size), or -1.
int ShownNumber(const ZoVideo& video)
{
    const Platform::Image::BitmapPtr texture = video.RenderTexture();
    if (!texture)
        return -1;
    constexpr int Scale = ZoVideo::RenderTextureWidth / VideoClips::Width;
    int number = 0;
    for (int bit = 0; bit < 8; ++bit) {
        const auto pixel = texture->At((bit * 16 + 8) * Scale, ZoVideo::RenderTextureHeight / 2);
        if (pixel.r > 200 && pixel.g > 200 && pixel.b > 200)
            number |= 1 << bit;
        else if (pixel.r > 55 || pixel.g > 55 || pixel.b > 55)
            return -1;
    }
    return number;
}

class VideoFfmpegTest : public VideoTest {
protected:
    void SetUp() override
    {
        VideoTest::SetUp();
        ZoVideo::SetPlayerFactory({});
        const auto counting = VideoClips::Mp4();
        PackArchive({
            {TestFiles::Root + "video/count.mp4", VideoClips::Read(counting)},
            {TestFiles::Root + "video/silent.mp4", VideoClips::Read(VideoClips::Silent())},
            {TestFiles::Root + "video/broken.mp4", VideoClips::Read(VideoClips::Truncated(counting, "cut.mp4", 0.2))},
            {TestFiles::Root + "video/empty.mp4", {}},
            {TestFiles::Root + "video/text.mp4", TestFiles::Bytes("this is no video at all")},
        });
    }

    void WaitPrepared(const ZoVideo& video)
    {
        ASSERT_TRUE(engine.RunUntil([&] { return video.GetPlayer()->IsPrepared(); }, 120));
        Frames(1);
    }
};

TEST_F(VideoFfmpegTest, PlaysSeeksPausesRepeatsABAndEnds)
{
    StartWith("[" + Video("v", "video/count.mp4", R"(, "autoplay": "false", "repeat": "1")") + "]");
    auto video = Get("v");
    WaitPrepared(*video);
    EXPECT_EQ(video->Lifecycle(), "mounted");
    EXPECT_EQ(ShownNumber(*video), 0) << "without autoplay the first frame shows";
    EventLog log;
    log.Attach(*video);

    video->Invoke("play", Payload(R"({"currentTime": "1000"})"));
    EXPECT_EQ(ShownNumber(*video), 30);
    Frames(30); // half a second: 15 frames on
    EXPECT_EQ(ShownNumber(*video), 45);
    video->Invoke("pause", {});
    Frames(20);
    EXPECT_EQ(ShownNumber(*video), 45);
    video->Invoke("resume", {});

    // Two runs of the whole clip from 1.5 s: the rest of the first, then all of the second.
    Frames(90 + 180 + 20);
    EXPECT_EQ(log.events, (Events{"start", "pause", "resume", "each", "each", "complete"}));
    EXPECT_EQ(ShownNumber(*video), VideoClips::FrameCount - 1) << "the end holds the last frame";

    log.events.clear();
    video->Invoke("abRepeat", Payload(R"({"abRepeat": {"a": "500", "b": "1500"}})"));
    EXPECT_EQ(ShownNumber(*video), 15);
    Frames(2 * 60 + 20);
    EXPECT_EQ(log.events, (Events{"start", "each", "each", "complete"}));
    EXPECT_FALSE(video->GetPlayer()->IsPlaying());
    EXPECT_EQ(ShownNumber(*video), 15) << "paused at A";
}

TEST_F(VideoFfmpegTest, FilesThatAreNoClipShowNothingAndAClipWithoutSoundPlays)
{
    Platform::ConsoleCapture console;
    const std::vector<std::string> bad = {"video/broken.mp4", "video/empty.mp4", "video/text.mp4"};
    std::string records = "[" + Video("silent", "video/silent.mp4", R"(, "autoplay": "false", "repeat": "0")");
    for (size_t i = 0; i < bad.size(); ++i)
        records += "," + Video("b" + std::to_string(i), bad[i]);
    StartWith(records + "]");
    auto silent = Get("silent");
    WaitPrepared(*silent);
    Frames(10);
    EventLog log;
    log.Attach(*silent);
    silent->Invoke("play", {});
    Frames(200);
    EXPECT_EQ(log.events, (Events{"start", "each", "complete"}));
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(bad[i]);
        auto video = Get("b" + std::to_string(i));
        EventLog none;
        none.Attach(*video);
        video->Invoke("play", {});
        Frames(2);
        EXPECT_TRUE(none.events.empty());
        EXPECT_EQ(video->Lifecycle(), "beforeMount");
        EXPECT_EQ(video->GetRawImage()->Texture(), Render::Request::GetEmptySprite()->texture);
    }
    size_t errors = 0;
    for (const auto& line : console.Lines())
        errors += line.level == Platform::LogLevel::Error ? 1 : 0;
    EXPECT_GE(errors, bad.size()) << "each file that is no clip is named in an error line";
}

} // namespace
} // namespace VideoTesting
