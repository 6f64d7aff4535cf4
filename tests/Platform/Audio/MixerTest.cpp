#include "Platform/Audio/AudioDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>

using namespace Platform::Audio;

namespace {

constexpr double FrameMs = 1000.0 / 60.0;

// Runs `frames` frames of the frame clock; returns how many of them ended with the source playing.
int RunFrames(NullAudioDevice& device, int frames, const AudioSource& source) {
    int playing = 0;
    for (int i = 0; i < frames; ++i) {
        device.Advance(FrameMs);
        playing += source.IsPlaying() ? 1 : 0;
    }
    return playing;
}

std::shared_ptr<AudioClip> Constant(float value, double seconds, int rate = 48000, int channels = 1) {
    return AudioClip::FromSamples("constant", std::vector<float>(size_t(seconds * rate) * size_t(channels), value),
                                  channels, rate);
}

float Peak(const std::vector<float>& output) {
    float peak = 0;
    for (float value : output)
        peak = std::max(peak, std::abs(value));
    return peak;
}

} // namespace

TEST(Mixer, DelayedPlayCountsAsPlayingAndEndsOnTheFrameClock) {
    NullAudioDevice device(48000, 2);
    auto source = device.CreateSource();
    source->SetClip(Constant(0.5f, 1.0));
    source->PlayDelayed(0.5);
    EXPECT_TRUE(source->IsPlaying());

    // 30 frames = the delay: silent but playing.
    EXPECT_EQ(RunFrames(device, 30, *source), 30);
    EXPECT_EQ(Peak(device.LastOutput()), 0.0f);
    // 59 more frames of the one-second clip keep it playing; the 60th ends it.
    EXPECT_EQ(RunFrames(device, 59, *source), 59);
    EXPECT_FLOAT_EQ(Peak(device.LastOutput()), 0.5f);
    device.Advance(FrameMs);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->Time(), 0.0);

    // A repeat is a new play of the same clip.
    source->Play();
    EXPECT_EQ(RunFrames(device, 59, *source), 59);
    EXPECT_EQ(RunFrames(device, 1, *source), 0);
}

TEST(Mixer, PauseHoldsPositionAndDelayStopRewinds) {
    NullAudioDevice device(48000, 1);
    auto source = device.CreateSource();
    source->SetClip(Constant(0.5f, 1.0));

    source->PlayDelayed(0.25); // 15 frames
    RunFrames(device, 10, *source);
    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(source->IsPaused());
    EXPECT_EQ(RunFrames(device, 100, *source), 0);
    source->UnPause();
    EXPECT_TRUE(source->IsPlaying());
    RunFrames(device, 5, *source); // the rest of the delay
    EXPECT_EQ(source->Time(), 0.0);
    RunFrames(device, 30, *source);
    EXPECT_NEAR(source->Time(), 0.5, 1e-9);

    source->Pause();
    RunFrames(device, 30, *source);
    EXPECT_NEAR(source->Time(), 0.5, 1e-9);
    EXPECT_EQ(Peak(device.LastOutput()), 0.0f);
    source->UnPause();
    RunFrames(device, 1, *source);
    EXPECT_GT(source->Time(), 0.5);

    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->Time(), 0.0);
    source->UnPause(); // a stopped source does not come back
    EXPECT_EQ(RunFrames(device, 5, *source), 0);
}

TEST(Mixer, VolumesSumAndTheOutputIsClamped) {
    NullAudioDevice device(48000, 2);
    auto a = device.CreateSource();
    auto b = device.CreateSource();
    a->SetClip(Constant(0.8f, 1.0));
    b->SetClip(Constant(0.8f, 1.0));
    a->SetVolume(0.25f);
    a->Play();
    device.Advance(FrameMs);
    EXPECT_FLOAT_EQ(Peak(device.LastOutput()), 0.2f);
    b->Play();
    device.Advance(FrameMs);
    EXPECT_FLOAT_EQ(Peak(device.LastOutput()), 1.0f); // 0.2 + 0.8, clamped at 1
    b.reset();                                         // a dropped handle leaves the mix
    device.Advance(FrameMs);
    EXPECT_FLOAT_EQ(Peak(device.LastOutput()), 0.2f);
}

TEST(Mixer, LoopingSourceKeepsPlayingAndWrapsItsTime) {
    NullAudioDevice device(48000, 2);
    auto source = device.CreateSource();
    source->SetClip(Constant(0.5f, 0.5));
    source->SetLoop(Loop::Yes);
    source->Play();
    EXPECT_EQ(RunFrames(device, 45, *source), 45); // 0.75 s of a 0.5 s clip
    EXPECT_NEAR(source->Time(), 0.25, 1e-9);
}

TEST(Mixer, ResamplesAndMapsChannels) {
    // A mono ramp at half the output rate: each clip frame spans two output frames and lands on both
    // output channels, and the clip lasts twice as many output frames.
    std::vector<float> ramp(2400);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i) / 4800.0f;
    NullAudioDevice device(48000, 2);
    auto source = device.CreateSource();
    source->SetClip(AudioClip::FromSamples("ramp", ramp, 1, 24000));
    source->Play();
    device.Advance(FrameMs); // 800 output frames
    const auto& out = device.LastOutput();
    ASSERT_EQ(out.size(), 1600u);
    EXPECT_FLOAT_EQ(out[2 * 10], ramp[5]);
    EXPECT_FLOAT_EQ(out[2 * 11], (ramp[5] + ramp[6]) / 2);
    EXPECT_FLOAT_EQ(out[2 * 11 + 1], out[2 * 11]);
    EXPECT_EQ(RunFrames(device, 4, *source), 4); // the 0.1 s clip lasts 6 frames of the clock
    EXPECT_EQ(RunFrames(device, 1, *source), 0);

    // A stereo clip into a mono device is the mean of its channels.
    NullAudioDevice mono(48000, 1);
    auto both = mono.CreateSource();
    both->SetClip(AudioClip::FromSamples("lr", {0.2f, 0.6f, 0.2f, 0.6f}, 2, 48000));
    both->Play();
    mono.Advance(1.5 * 1000.0 / 48000.0); // one output frame
    ASSERT_EQ(mono.LastOutput().size(), 1u);
    EXPECT_FLOAT_EQ(mono.LastOutput()[0], 0.4f);
}

TEST(Mixer, StreamedClipIsRewoundAndReadInOrder) {
    // A stream that counts its frames; the mixer must start it at frame 0 and read forwards.
    auto next = std::make_shared<std::atomic<int64_t>>(-1);
    auto positions = std::make_shared<std::vector<int64_t>>();
    auto clip = AudioClip::Streamed(
        "count", 4800, 1, 48000,
        [next](float* samples, size_t count) {
            for (size_t i = 0; i < count; ++i) {
                int64_t frame = (*next)++;
                samples[i] = frame < 4800 ? float(frame) / 48000.0f : 0.0f;
            }
        },
        [next, positions](int64_t frame) {
            positions->push_back(frame);
            *next = frame;
        });
    NullAudioDevice device(48000, 1);
    auto source = device.CreateSource();
    source->SetClip(clip);
    source->Play();
    device.Advance(FrameMs);
    ASSERT_EQ(*positions, std::vector<int64_t>{0});
    for (size_t i = 0; i < device.LastOutput().size(); ++i)
        ASSERT_FLOAT_EQ(device.LastOutput()[i], float(i) / 48000.0f);
    EXPECT_EQ(RunFrames(device, 4, *source), 4);
    EXPECT_EQ(RunFrames(device, 1, *source), 0); // 4800 frames = 6 frames of the clock
    source->Play();
    device.Advance(FrameMs);
    EXPECT_EQ(*positions, (std::vector<int64_t>{0, 0}));
    EXPECT_FLOAT_EQ(device.LastOutput()[1], 1.0f / 48000.0f);
}

TEST(SdlAudioDevice, OpensOnTheDummyDriverAndReportsItsFormat) {
    // The dummy driver runs the callback thread without hardware, which is enough to check that the
    // device opens, takes sources and closes cleanly.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Without a session bus (a virtual display's test run), D-Bus would start one through the X
    // display and keep an allocation it never frees; the dummy driver needs neither.
    std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    auto opened = SdlAudioDevice::Open();
    ASSERT_TRUE(opened) << opened.Error();
    auto device = std::move(opened).Value();
    EXPECT_GT(device->Rate(), 0);
    EXPECT_GE(device->Channels(), 1);
    auto source = device->CreateSource();
    source->SetClip(Constant(0.1f, 10.0, device->Rate()));
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    device.reset();
    unsetenv("SDL_AUDIODRIVER");
    if (!display.empty())
        setenv("DISPLAY", display.c_str(), 1);
}

TEST(Mixer, ClipsAtTheDeviceRateAddFrameForFrameWithTheirGainDelayAndLoop) {
    // Distinct samples, so any frame taken from the wrong place, channel or play shows.
    struct Case {
        const char* name;
        int clipChannels;
        int deviceChannels;
        Loop loop;
        double delaySeconds;
    };
    const Case cases[] = {
        {"stereo into stereo, delayed", 2, 2, Loop::No, 10.0 / 48000.0},
        {"mono into stereo, looping", 1, 2, Loop::Yes, 0.0},
        {"stereo into four channels", 2, 4, Loop::No, 3.0 / 48000.0},
    };
    constexpr size_t ClipFrames = 300;
    constexpr size_t OutFrames = 800; // over the clip's end (and, looping, over two wraps)
    for (const Case& each : cases) {
        std::vector<float> samples(ClipFrames * size_t(each.clipChannels));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = float(i % 977) / 2000.0f - 0.2f;
        NullAudioDevice device(48000, each.deviceChannels);
        auto source = device.CreateSource();
        source->SetClip(AudioClip::FromSamples("ramp", samples, each.clipChannels, 48000));
        source->SetVolume(0.75f);
        source->SetLoop(each.loop);
        source->PlayDelayed(each.delaySeconds);
        std::vector<float> out;
        // Blocks of uneven sizes, as a device asks for them.
        for (size_t done = 0; done < OutFrames;) {
            const size_t frames = std::min<size_t>(OutFrames - done, 37 + done % 101);
            device.Advance(double(frames) * 1000.0 / 48000.0);
            out.insert(out.end(), device.LastOutput().begin(), device.LastOutput().end());
            done += frames;
        }
        ASSERT_EQ(out.size(), OutFrames * size_t(each.deviceChannels)) << each.name;
        const auto delay = size_t(std::llround(each.delaySeconds * 48000));
        for (size_t n = 0; n < OutFrames; ++n)
            for (int c = 0; c < each.deviceChannels; ++c) {
                float expected = 0.0f;
                if (n >= delay) {
                    size_t frame = n - delay;
                    if (each.loop == Loop::Yes)
                        frame %= ClipFrames;
                    if (frame < ClipFrames)
                        expected = samples[frame * size_t(each.clipChannels) + size_t(std::min(c, each.clipChannels - 1))] * 0.75f;
                }
                ASSERT_FLOAT_EQ(out[n * size_t(each.deviceChannels) + size_t(c)], expected)
                    << each.name << " frame " << n << " channel " << c;
            }
        EXPECT_EQ(source->IsPlaying(), each.loop == Loop::Yes) << each.name;
    }
}
