/*
 * Gives the tests their input: TempDir owns a folder, and PackGame sends GameEntries through the
 * real packer into it, so archive tests read what the packer writes. The media come from the
 * folder named by STORYPLAYER_FIXTURES, which the build must define.
 */
#pragma once
// Files for the archive, cache and network tests: a scratch folder removed at the end of the test,
// the committed media fixtures, and a small packed archive of them.
#include "Platform/Archive/ArchivePacker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace TestFiles {

// Declare it before anything that keeps files open in it, so that the folder is removed last.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        // Process id and counter keep parallel runs and several folders in one test apart: the
        // second folder of process 4242 ends in "4242-1".
        m_path = std::filesystem::temp_directory_path() /
                 ("storyplayer-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // A killed run may have left a folder under the same process id.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        // The overload without an error code could throw, and an exception leaving a destructor
        // ends the program.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const std::filesystem::path& Path() const { return m_path; }
    [[nodiscard]] std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// A file that cannot be opened reads as empty, without an error.
inline std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // Replaces existing content; the stream is closed at the end of the statement, so the file is
    // complete on return.
    std::ofstream(path, std::ios::binary) << text;
}

inline std::vector<uint8_t> Media(const char* name) {
    return ReadFile(std::filesystem::path(STORYPLAYER_FIXTURES) / "media" / name);
}

// Zero bytes survive only if the string was built with a length, as for hero.bytes below.
inline std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

inline const std::string Root = "Assets/AssetBundleResources/";

// A game archive: its description, a nested picture with mixed-case names, the other media and
// a skeleton's files.
inline std::vector<Platform::Archive::PackEntry> GameEntries() {
    return {
        {Root + "game.json", Bytes("{\"name\":\"demo\"}")},
        {Root + "Img/Hero.png", Media("picture.png")},
        {Root + "img/back.jpg", Media("picture.jpg")},
        {Root + "img/broken.png", Bytes("not a picture")},
        {Root + "audio/theme.mp3", Media("tone.mp3")},
        {Root + "audio/click.wav", Media("tone.wav")},
        {Root + "audio/rain.ogg", Media("tone.ogg")},
        {Root + "audio/broken.wav", Bytes(std::string("RIFF\x04\x00\x00\x00WAVE", 12))},
        {Root + "video/intro.mp4", Bytes("not really a video")},
        {Root + "spine/hero.json", Bytes("{\"skeleton\":{}}")},
        {Root + "spine/hero.txt", Bytes("hero.png\nsize: 16,8\n")},
        {Root + "spine/hero.bytes", Bytes(std::string("\x00\x01\x02", 3))},
    };
}

inline std::filesystem::path PackGame(const TempDir& dir, const std::string& name = "game.ab") {
    auto path = dir / name;
    auto result = Platform::Archive::PackEntries(GameEntries(), path);
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(result) << result.Error();
    return path;
}

} // namespace TestFiles
