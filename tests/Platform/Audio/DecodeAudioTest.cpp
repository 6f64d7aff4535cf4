#include "Platform/Audio/DecodeAudio.h"
#include "Platform/Audio/Mp3Decoder.h"
#include "Platform/Archive/Archive.h"
#include "Platform/Archive/ArchivePacker.h"
#include "Platform/Archive/TestFiles.h"
#include "Platform/LargestAllocation.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The checksum of an Ogg page (computed with its checksum field zeroed).
uint32_t OggPageCrc(const uint8_t* page, size_t size) {
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc ^= uint32_t(page[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// tone.ogg with the vendor text of its comment header claiming `length` bytes, its page checksum
// mended so that only the header's own check can catch it.
// Where the vendor text's length (32 bits, little-endian) sits in an Ogg Vorbis file.
size_t VendorLengthOffset(const std::vector<uint8_t>& bytes) {
    static const uint8_t comment[] = {3, 'v', 'o', 'r', 'b', 'i', 's'};
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(comment), std::end(comment));
    EXPECT_NE(at, bytes.end());
    return size_t(at - bytes.begin()) + sizeof comment;
}

std::vector<uint8_t> OggWithVendorLength(uint32_t length) {
    std::vector<uint8_t> bytes = *ReadFixture("tone.ogg");
    auto at = bytes.begin() + ptrdiff_t(VendorLengthOffset(bytes));
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(length >> (8 * i));
    static const uint8_t capture[] = {'O', 'g', 'g', 'S'};
    auto page = std::find_end(bytes.begin(), at, std::begin(capture), std::end(capture));
    size_t segments = page[26];
    size_t size = 27 + segments;
    for (size_t i = 0; i < segments; ++i)
        size += page[27 + ptrdiff_t(i)];
    std::fill(page + 22, page + 26, 0);
    uint32_t crc = OggPageCrc(&*page, size);
    for (int i = 0; i < 4; ++i)
        page[22 + i] = uint8_t(crc >> (8 * i));
    return bytes;
}

} // namespace

TEST(DecodeAudio, OggHeaderLengthsAreCheckedAgainstTheData) {
    // Claims 763 MB of vendor text in a file of a few kilobytes.
    const auto claiming = OggWithVendorLength(0x2D800000u);
    Testing::LargestAllocation largest;
    auto result = DecodeOgg("claims", claiming);
    EXPECT_LT(largest.Bytes(), 16u << 20);
    EXPECT_FALSE(result);
    EXPECT_NE(result.Error().find("OGG decoding failed"), std::string::npos) << result.Error();
    // The same file with its true length still decodes, so the patch itself is sound.
    auto fixture = *ReadFixture("tone.ogg");
    auto at = fixture.begin() + ptrdiff_t(VendorLengthOffset(fixture));
    uint32_t trueLength = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
    auto same = DecodeOgg("same", OggWithVendorLength(trueLength));
    EXPECT_TRUE(same) << same.Error();
}

TEST(DecodeAudio, WavChunkLengthsBeyondTheDataAreCutToIt) {
    // tone.wav with its data chunk claiming almost 4 GiB: a file cut short plays what it holds.
    auto original = *ReadFixture("tone.wav");
    auto claiming = original;
    static const uint8_t data[] = {'d', 'a', 't', 'a'};
    auto at = std::search(claiming.begin(), claiming.end(), std::begin(data), std::end(data));
    ASSERT_NE(at, claiming.end());
    for (int i = 0; i < 4; ++i)
        at[4 + i] = uint8_t(0xFFFFD4F0u >> (8 * i));
    Testing::LargestAllocation largest;
    auto cut = DecodeWav("claims", claiming);
    EXPECT_LT(largest.Bytes(), 16u << 20);
    ASSERT_TRUE(cut) << cut.Error();
    auto whole = DecodeWav("whole", original);
    ASSERT_TRUE(whole) << whole.Error();
    EXPECT_EQ((*cut)->Samples(), (*whole)->Samples());

}

TEST(DecodeAudio, WavFilesTheFuzzerFoundLoadThroughAnArchiveWithinBounds) {
    // Each input: one byte choosing ".wav", then the file, loaded through an archive as a game would.
    for (const char* input : {"oom-wav-data-length",   // a data chunk claiming 4 GiB
                              "crash-wav-empty-data"}) { // no whole sample frame at all
        SCOPED_TRACE(input);
        TestFiles::TempDir dir;
        auto found = TestFiles::ReadFile(std::filesystem::path(STORYPLAYER_FIXTURES) / "fuzz/archive" / input);
        ASSERT_GT(found.size(), 1u);
        const std::string name = TestFiles::Root + "a.wav";
        ASSERT_TRUE(Platform::Archive::PackEntries({{name, {found.begin() + 1, found.end()}}}, dir / "a.ab"));
        auto archive = Platform::Archive::Archive::OpenFile(dir / "a.ab");
        ASSERT_TRUE(archive) << archive.Error();
        Testing::LargestAllocation loading;
        (void)(*archive)->LoadAudioClip(name);
        EXPECT_LT(loading.Bytes(), 16u << 20);
    }
}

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
        ASSERT_TRUE(result) << result.Error();
        EXPECT_EQ((*result)->Kind(), c.kind);
        EXPECT_EQ((*result)->Channels(), c.channels);
        EXPECT_EQ((*result)->Frequency(), c.rate);
        EXPECT_NEAR((*result)->LengthSeconds(), c.seconds, c.lengthTolerance);
        auto samples = ChannelZero(**result);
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
        EXPECT_FALSE(result);
        EXPECT_FALSE(result.Error().empty());
    }
    EXPECT_EQ(DetectContainer(std::vector<uint8_t>{0xFF, 0xFB, 0x50, 0xC4}), AudioContainer::Mp3);
    // Sync bits with a reserved version / bad bit-rate are not an MPEG frame.
    EXPECT_EQ(DetectContainer(std::vector<uint8_t>{0xFF, 0xE9, 0x50, 0xC4}), AudioContainer::None);
    EXPECT_EQ(DetectContainer(std::vector<uint8_t>{0xFF, 0xFB, 0xF0, 0xC4}), AudioContainer::None);
}

TEST(DecodeAudio, StreamedMp3SeeksToTheAskedFrame) {
    auto result = StreamMp3File(Fixture("tone.mp3"));
    ASSERT_TRUE(result) << result.Error();
    const AudioClip& clip = **result;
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
    ASSERT_TRUE(fromFile && fromBytes);
    EXPECT_EQ((*fromFile)->LengthFrames(), (*fromBytes)->LengthFrames());
    EXPECT_EQ(ChannelZero(**fromFile), ChannelZero(**fromBytes));
}

TEST(DecodeAudio, MissingMp3FileNamesThePath) {
    auto result = StreamMp3File("/nonexistent/dir/x.mp3");
    EXPECT_FALSE(result);
    EXPECT_NE(result.Error().find("/nonexistent/dir/x.mp3"), std::string::npos) << result.Error();
}

TEST(DecodeAudio, RawPcm16IgnoresATrailingOddByte) {
    const std::vector<uint8_t> bytes = {0xFF, 0x7F, 0x00, 0x80, 0x12};
    auto clip = ClipFromPcm16("raw", bytes, 1, 44100);
    ASSERT_EQ(clip->LengthFrames(), 2);
    EXPECT_FLOAT_EQ(clip->Samples()[0], 1.0f);
    EXPECT_FLOAT_EQ(clip->Samples()[1], -32768.0f / 32767.0f);
    EXPECT_EQ(clip->Frequency(), 44100);
}
