#include "Platform/Audio/DecodeAudio.h"
#include "Platform/Audio/Mp3Decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

using namespace Platform::Audio;

namespace {

std::filesystem::path Fixture(const char* name) { return std::filesystem::path(STORYPLAYER_FIXTURES) / "media" / name; }

std::shared_ptr<const std::vector<uint8_t>> ReadFixture(const char* name) {
    std::ifstream in(Fixture(name), std::ios::binary);
    return std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                         std::istreambuf_iterator<char>());
}

// All frames of a clip, channel 0 only, read through the clip's own interface.
std::vector<float> ChannelZero(const AudioClip& clip) {
    std::vector<float> interleaved;
    if (clip.Kind() == ClipKind::InMemory) {
        interleaved = clip.Samples();
    } else {
        clip.SetPosition(0);
        interleaved.resize(size_t(clip.LengthFrames()) * size_t(clip.Channels()));
        clip.Read(interleaved.data(), interleaved.size());
    }
    std::vector<float> mono;
    for (size_t i = 0; i < interleaved.size(); i += size_t(clip.Channels()))
        mono.push_back(interleaved[i]);
    return mono;
}

// Estimated tone frequency from rising crossings (with hysteresis, so codec noise in the padding
// does not count), between the first and the last: catches a wrong rate or a channel mix-up.
double ToneFrequency(const std::vector<float>& samples, int rate) {
    std::vector<size_t> rising;
    bool low = false;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] < -0.1f)
            low = true;
        else if (low && samples[i] > 0.1f) {
            rising.push_back(i);
            low = false;
        }
    }
    if (rising.size() < 2)
        return 0;
    return double(rising.size() - 1) * rate / double(rising.back() - rising.front());
}

} // namespace

TEST(DecodeAudio, FixturesDecodeByTheirContainerWithTheirFormatAndTone) {
    struct Case {
        const char* file;
        AudioContainer container;
        ClipKind kind;
        int channels;
        int rate;
        double seconds;
        double tone;
        double lengthTolerance; // an MP3 may keep its encoder padding
    };
    const Case cases[] = {
        {"tone.wav", AudioContainer::Wav, ClipKind::InMemory, 1, 22050, 0.25, 440, 0.001},
        {"tone.ogg", AudioContainer::Ogg, ClipKind::InMemory, 1, 22050, 0.3, 880, 0.01},
        {"tone.mp3", AudioContainer::Mp3, ClipKind::Streamed, 2, 22050, 0.5, 440, 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto bytes = ReadFixture(c.file);
        EXPECT_EQ(DetectContainer(*bytes), c.container);
        auto result = DecodeAudio(c.file, bytes);
        ASSERT_TRUE(result.clip) << result.error;
        EXPECT_EQ(result.clip->Kind(), c.kind);
        EXPECT_EQ(result.clip->Channels(), c.channels);
        EXPECT_EQ(result.clip->Frequency(), c.rate);
        EXPECT_NEAR(result.clip->LengthSeconds(), c.seconds, c.lengthTolerance);
        auto samples = ChannelZero(*result.clip);
        EXPECT_NEAR(ToneFrequency(samples, c.rate), c.tone, c.tone * 0.05);
    }
}

TEST(DecodeAudio, UnknownOrBrokenDataGivesAnErrorNotNoise) {
    const std::vector<std::vector<uint8_t>> inputs = {
        {},
        {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'},
        {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm'},
        {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0},
    };
    for (const auto& input : inputs) {
        auto result = DecodeAudio("broken", std::make_shared<const std::vector<uint8_t>>(input));
        EXPECT_FALSE(result.clip);
        EXPECT_FALSE(result.error.empty());
    }
    EXPECT_EQ(DetectContainer(std::vector<uint8_t>{0xFF, 0xFB, 0x50, 0xC4}), AudioContainer::Mp3);
    // Sync bits with a reserved version / bad bit-rate are not an MPEG frame.
    EXPECT_EQ(DetectContainer(std::vector<uint8_t>{0xFF, 0xE9, 0x50, 0xC4}), AudioContainer::None);
    EXPECT_EQ(DetectContainer(std::vector<uint8_t>{0xFF, 0xFB, 0xF0, 0xC4}), AudioContainer::None);
}

TEST(DecodeAudio, StreamedMp3SeeksToTheAskedFrame) {
    auto result = StreamMp3File(Fixture("tone.mp3"));
    ASSERT_TRUE(result.clip) << result.error;
    const AudioClip& clip = *result.clip;
    const auto channels = size_t(clip.Channels());
    std::vector<float> whole(size_t(clip.LengthFrames()) * channels);
    clip.SetPosition(0);
    clip.Read(whole.data(), whole.size());

    const int64_t target = 5000;
    std::vector<float> part(200 * channels);
    clip.SetPosition(target);
    clip.Read(part.data(), part.size());
    for (size_t i = 0; i < part.size(); ++i)
        ASSERT_NEAR(part[i], whole[size_t(target) * channels + i], 1e-4) << "sample " << i;

    std::vector<float> again(200 * channels);
    clip.SetPosition(0);
    clip.Read(again.data(), again.size());
    for (size_t i = 0; i < again.size(); ++i)
        ASSERT_NEAR(again[i], whole[i], 1e-4) << "sample " << i;

    // Past the end the stream gives silence.
    std::vector<float> tail(64 * channels, 1.0f);
    clip.SetPosition(clip.LengthFrames());
    clip.Read(tail.data(), tail.size());
    for (float value : tail)
        ASSERT_EQ(value, 0.0f);
}

TEST(DecodeAudio, Mp3FromBytesMatchesMp3FromFile) {
    auto fromFile = StreamMp3File(Fixture("tone.mp3"));
    auto fromBytes = StreamMp3Bytes("tone", ReadFixture("tone.mp3"));
    ASSERT_TRUE(fromFile.clip && fromBytes.clip);
    EXPECT_EQ(fromFile.clip->LengthFrames(), fromBytes.clip->LengthFrames());
    EXPECT_EQ(ChannelZero(*fromFile.clip), ChannelZero(*fromBytes.clip));
}

TEST(DecodeAudio, MissingMp3FileNamesThePath) {
    auto result = StreamMp3File("/nonexistent/dir/x.mp3");
    EXPECT_FALSE(result.clip);
    EXPECT_NE(result.error.find("/nonexistent/dir/x.mp3"), std::string::npos) << result.error;
}

TEST(DecodeAudio, RawPcm16IgnoresATrailingOddByte) {
    const std::vector<uint8_t> bytes = {0xFF, 0x7F, 0x00, 0x80, 0x12};
    auto clip = ClipFromPcm16("raw", bytes, 1, 44100);
    ASSERT_EQ(clip->LengthFrames(), 2);
    EXPECT_FLOAT_EQ(clip->Samples()[0], 1.0f);
    EXPECT_FLOAT_EQ(clip->Samples()[1], -32768.0f / 32767.0f);
    EXPECT_EQ(clip->Frequency(), 44100);
}
