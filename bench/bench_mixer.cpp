// The mixer with 32 sources over one second of 48 kHz stereo output, in device-sized blocks, each
// source at its own volume and start delay, against a plain loop that adds the same float buffers
// with the same gains and offsets. Target: at most 1.5 times the plain loop.
#include "Platform/Audio/AudioClip.h"
#include "Platform/Audio/Mixer.h"

#include "BenchRatio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int Rate = 48000;
constexpr int Channels = 2;
constexpr int SourceCount = 32;
// One second is not a whole number of blocks: 46 full ones and a last one of 896 frames, which is
// why both benchmarks clip the frame count with std::min.
constexpr size_t BlockFrames = 1024;
constexpr size_t TotalFrames = Rate; // one second

struct Voice {
    std::vector<float> samples; // interleaved stereo
    float volume;
    size_t delayFrames;
};

const std::vector<Voice>& Voices()
{
    // Built once from a fixed seed, so both benchmarks mix identical samples and runs can be
    // compared.
    static const std::vector<Voice> voices = [] {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> level(-0.5f, 0.5f);
        std::vector<Voice> made;
        for (int i = 0; i < SourceCount; ++i) {
            Voice voice;
            // 115200 floats, or 57600 frames. Even the voice without delay outlasts the 48000
            // frames measured, so no source runs out midway.
            voice.samples.resize(size_t(Rate) * Channels * 12 / 10); // 1.2 s
            for (float& sample : voice.samples)
                sample = level(random);
            voice.volume = 0.1f + 0.025f * float(i);
            voice.delayFrames = size_t(i) * 480; // 0 to 310 ms
            made.push_back(std::move(voice));
        }
        return made;
    }();
    return voices;
}

void ThroughTheMixer(benchmark::State& state)
{
    // Declared before the sources, so it is destroyed after them.
    Platform::Audio::Mixer mixer(Rate, Channels);
    std::vector<std::unique_ptr<Platform::Audio::AudioSource>> sources;
    for (const Voice& voice : Voices()) {
        auto source = mixer.CreateSource();
        source->SetClip(Platform::Audio::AudioClip::FromSamples("bench", voice.samples, Channels, Rate));
        source->SetVolume(voice.volume);
        sources.push_back(std::move(source));
    }
    std::vector<float> block(BlockFrames * Channels);
    for (auto _ : state) {
        // The sources are started again for each pass, with the delays PlainLoop uses. PlayDelayed
        // takes seconds: voice 3 waits 1440 frames, or 0.03 s.
        for (size_t i = 0; i < sources.size(); ++i)
            sources[i]->PlayDelayed(double(Voices()[i].delayFrames) / Rate);
        for (size_t done = 0; done < TotalFrames; done += BlockFrames) {
            const size_t frames = std::min(BlockFrames, TotalFrames - done);
            mixer.Mix(block.data(), frames);
            benchmark::DoNotOptimize(block.data());
        }
    }
}
BENCHMARK(ThroughTheMixer)->Unit(benchmark::kMillisecond)->Repetitions(5);

void PlainLoop(benchmark::State& state)
{
    std::vector<float> block(BlockFrames * Channels);
    for (auto _ : state) {
        for (size_t done = 0; done < TotalFrames; done += BlockFrames) {
            const size_t frames = std::min(BlockFrames, TotalFrames - done);
            std::fill(block.begin(), block.end(), 0.0f);
            for (const Voice& voice : Voices()) {
                // Clips the voice to this block, in frames from the start of the second. For voice
                // 3 in the block from 1024 to 2048, first is 1440 and end 2048: 608 frames are
                // read from the voice's start and added from frame 416 of the block.
                const size_t first = std::max(done, voice.delayFrames);
                const size_t end = std::min(done + frames, voice.delayFrames + voice.samples.size() / Channels);
                // A voice that has not started yet is skipped, as voice 31 is for the first 14
                // blocks. Without this check the unsigned end - first would wrap to a huge count.
                if (first >= end)
                    continue;
                const float* in = voice.samples.data() + (first - voice.delayFrames) * Channels;
                float* out = block.data() + (first - done) * Channels;
                for (size_t i = 0; i < (end - first) * Channels; ++i)
                    out[i] += in[i] * voice.volume;
            }
            // Clamped after all voices are added, since clamping partial sums would change the
            // result. The volumes add up to 15.6, so samples of 0.5 could reach 7.8.
            for (size_t i = 0; i < frames * Channels; ++i)
                block[i] = std::clamp(block[i], -1.0f, 1.0f);
            benchmark::DoNotOptimize(block.data());
        }
    }
}
BENCHMARK(PlainLoop)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    Bench::RatioReporter reporter;
    if (!Bench::RunBenchmarks(argc, argv, reporter))
        return 1;
    // The names are those BENCHMARK registers from the functions, so renaming a function means
    // changing them here.
    reporter.PrintRatio("32 sources through the mixer vs a plain gain-and-add loop", "ThroughTheMixer", "PlainLoop", 1.5);
    return 0;
}
