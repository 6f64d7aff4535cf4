// Typed picture loads from an asset archive against reading the same entries with libzip alone;
// both sides decode every picture. Prints the ratio (target: at most 1.2).
#include "Platform/Archive/Archive.h"
#include "Platform/Archive/ArchivePacker.h"

#include "BenchFiles.h"
#include "BenchRatio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fmt/format.h>
#include <stb_image.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace {

using Bench::FixturePath;

// One iteration of either benchmark opens the archive once and decodes this many pictures, so the
// cost of opening is spread over 1,000 entries on both sides.
constexpr int PictureCount = 1000;
std::filesystem::path g_archivePath;
std::vector<std::string> g_names;

// The decoder is asked for 4 channels whatever the file holds, so both sides produce the same kind
// of pixels. DoNotOptimize keeps the result in use, and stbi_image_free accepts the null pointer
// that a failed decode returns.
void Decode(const uint8_t* data, size_t size) {
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(data, int(size), &width, &height, &channels, 4);
    benchmark::DoNotOptimize(pixels);
    stbi_image_free(pixels);
}

void TypedLoads(benchmark::State& state) {
    for (auto _ : state) {
        auto archive = Platform::Archive::Archive::OpenFile(g_archivePath).Value();
        for (const auto& name : g_names) {
            auto picture = archive->LoadPicture(name);
            Decode(picture->Data().data(), picture->Data().size());
        }
        // Part of the timed work, as zip_discard is on the other side.
        archive->Unload(Platform::Archive::UnloadObjects::Yes);
    }
}

void LibzipAlone(benchmark::State& state) {
    // Declared outside the loop so that its capacity is reused: once it has held the largest
    // entry, resize allocates nothing more.
    std::vector<uint8_t> buffer;
    for (auto _ : state) {
        int code = 0;
        zip_t* archive = zip_open(g_archivePath.c_str(), ZIP_RDONLY, &code);
        for (const auto& name : g_names) {
            zip_stat_t stat;
            // The uncompressed size from the entry's record sizes the buffer, which lets a single
            // zip_fread ask for the whole picture.
            zip_stat(archive, name.c_str(), 0, &stat);
            zip_file_t* file = zip_fopen(archive, name.c_str(), 0);
            buffer.resize(size_t(stat.size));
            zip_fread(file, buffer.data(), buffer.size());
            zip_fclose(file);
            Decode(buffer.data(), buffer.size());
        }
        zip_discard(archive);
    }
}

} // namespace

int main(int argc, char** argv) {
    auto folder = Bench::TemporaryPath("archive");
    std::filesystem::create_directories(folder);
    std::ifstream in(FixturePath("picture.png"), std::ios::binary);
    std::vector<uint8_t> png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<Platform::Archive::PackEntry> entries;
    for (int i = 0; i < PictureCount; ++i) {
        // The index is padded to four digits, so 7 gives "0007.png". The same names go into the
        // archive and into g_names, which both benchmarks look up.
        g_names.push_back(fmt::format("Assets/AssetBundleResources/img/{:04}.png", i));
        entries.push_back({g_names.back(), png});
    }
    g_archivePath = folder / "pictures.ab";
    auto packed = Platform::Archive::PackEntries(entries, g_archivePath);
    if (!packed) {
        std::fprintf(stderr, "bench_archive: %s\n", packed.Error().c_str());
        return 1;
    }

    // The names given here are the keys by which PrintRatio finds the two results below; rename
    // them in both places.
    benchmark::RegisterBenchmark("TypedLoads", TypedLoads)->Unit(benchmark::kMillisecond)->Repetitions(5);
    benchmark::RegisterBenchmark("LibzipAlone", LibzipAlone)->Unit(benchmark::kMillisecond)->Repetitions(5);
    Bench::RatioReporter reporter;
    if (!Bench::RunBenchmarks(argc, argv, reporter))
        return 1;
    std::filesystem::remove_all(folder);
    reporter.PrintRatio("typed loads / libzip alone", "TypedLoads", "LibzipAlone", 1.2);
    return 0;
}
