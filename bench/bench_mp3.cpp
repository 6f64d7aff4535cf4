// MP3 decoding speed of our decoder against the mpg123 program decoding the same file (float
// output) to /dev/null; the program's half is skipped with a message when it is not installed.
// Prints the ratio (target: at most 1.1).
#include "Platform/Audio/Mp3Decoder.h"

#include "BenchFiles.h"
#include "BenchRatio.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace {

using Bench::FixturePath;

std::filesystem::path g_file;

void OurDecoder(benchmark::State& state) {
    std::vector<float> block(8192);
    for (auto _ : state) {
        auto opened = Platform::Audio::Mp3Decoder::OpenFile(g_file);
        if (!opened) {
            state.SkipWithError(opened.Error().c_str());
            return;
        }
        auto& decoder = *opened;
        size_t total = 0;
        while (size_t read = decoder->Read(block.data(), block.size()))
            total += read;
        benchmark::DoNotOptimize(total);
    }
}

bool HasMpg123Program() { return std::system("command -v mpg123 >/dev/null 2>&1") == 0; }

void Mpg123Program(benchmark::State& state) {
    std::string command = "mpg123 -q -e f32 -s '" + g_file.string() + "' > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("mpg123 failed");
            return;
        }
    }
}


} // namespace

int main(int argc, char** argv) {
    // About four minutes of audio: the fixture's frames repeated (MP3 frames stand alone).
    std::ifstream in(FixturePath("tone.mp3"), std::ios::binary);
    std::string frames{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    g_file = Bench::TemporaryPath("mp3", ".mp3");
    {
        std::ofstream out(g_file, std::ios::binary);
        for (int i = 0; i < 400; ++i)
            out << frames;
    }

    benchmark::RegisterBenchmark("OurDecoder", OurDecoder)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();
    bool program = HasMpg123Program();
    if (program)
        benchmark::RegisterBenchmark("Mpg123Program", Mpg123Program)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();
    else
        std::printf("mpg123 is not installed: the program's half is skipped\n");
    Bench::RatioReporter reporter;
    if (!Bench::RunBenchmarks(argc, argv, reporter))
        return 1;
    std::filesystem::remove(g_file);
    reporter.PrintRatio("our decoder / mpg123 program", "OurDecoder", "Mpg123Program", 1.1);
    return 0;
}
