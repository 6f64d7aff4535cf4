#pragma once
// Shared by the benchmark programs that read the tests' media files or make and write their own.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Bench {

// The media fixtures of the tests, found from this file's place in the source tree.
inline std::filesystem::path FixturePath(const char* name)
{
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "tests" / "fixtures" / "media" / name;
}

// A path of this process in the temporary folder, "storyplayer-bench-<name>-<pid>" (plus `extension`),
// so that programs running at the same time keep apart. Nothing is created.
inline std::filesystem::path TemporaryPath(const std::string& name, const std::string& extension = "")
{
    return std::filesystem::temp_directory_path() /
           ("storyplayer-bench-" + name + "-" + std::to_string(::getpid()) + extension);
}

// A WAV file of a 220 Hz tone, 16-bit mono at 22050 Hz, `seconds` long.
inline std::vector<std::uint8_t> ToneWave(double seconds)
{
    const int rate = 22050;
    const auto samples = static_cast<std::uint32_t>(seconds * rate);
    std::vector<std::uint8_t> bytes;
    auto put32 = [&](std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    auto put16 = [&](std::uint16_t value) {
        bytes.push_back(static_cast<std::uint8_t>(value));
        bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    };
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    put32(36 + samples * 2);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    put32(samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i)
        put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 2 * M_PI * 220.0 / rate))));
    return bytes;
}

} // namespace Bench
