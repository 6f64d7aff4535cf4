#pragma once
// Test clips, made by the ffmpeg tool once per test program into a scratch folder. Every picture
// shows its own frame number in binary: bit i is block i (16 pixels wide, left to right) of a
// 128 x 72 picture, white for 1, black for 0. The sound is a 440 Hz tone at 1/8 of full scale.
#include "Platform/Image/Bitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace VideoClips {

inline constexpr int Width = 128;
inline constexpr int Height = 72;
inline constexpr int FrameRate = 30;
inline constexpr int Seconds = 3;
inline constexpr int FrameCount = FrameRate * Seconds;
inline constexpr float ToneAmplitude = 0.125f;

inline const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("storyplayer-video-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

// Removes the folder when the test program ends.
struct FolderCleanup : ::testing::Environment {
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(Folder(), ignored);
    }
};

// The counting picture, 3 s at 30 fps.
inline std::string CountingPicture() {
    return "-f lavfi -i \"nullsrc=s=128x72:r=30:d=3,format=gray,"
           "geq=lum='if(bitand(N\\,pow(2\\,floor(X/16)))\\,255\\,0)'\"";
}

// Runs ffmpeg with `arguments` into `name` in the folder, once per program; the path.
inline std::filesystem::path Make(const std::string& name, const std::string& arguments) {
    auto path = Folder() / name;
    if (!std::filesystem::exists(path)) {
        std::string command = "ffmpeg -hide_banner -loglevel error -y " + arguments + " '" + path.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << "the ffmpeg tool failed: " << command;
    }
    return path;
}

// H.264 and AAC in MP4, a key frame every 30 frames and B-frames, so seeks have work to do.
inline std::filesystem::path Mp4(const std::string& extra = "", const std::string& name = "counting.mp4") {
    return Make(name, CountingPicture() + " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=3 " +
                          "-c:v libx264 -pix_fmt yuv420p -g 30 -bf 2 -c:a aac " + extra + " -shortest");
}

// VP8 and Vorbis in WebM.
inline std::filesystem::path Webm() {
    return Make("counting.webm", CountingPicture() + " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 " +
                                     "-c:v libvpx -g 30 -deadline realtime -cpu-used 8 -b:v 400k -c:a libvorbis -shortest");
}

// Pictures only.
inline std::filesystem::path Silent() {
    return Make("silent.mp4", CountingPicture() + " -c:v libx264 -pix_fmt yuv420p -g 30");
}

// The tone is silent for its first second, then sounds.
inline std::filesystem::path LateTone() {
    return Make("late-tone.mp4", CountingPicture() +
                                     " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 "
                                     "-af \"volume=enable='lt(t,1)':volume=0\" "
                                     "-c:v libx264 -pix_fmt yuv420p -g 30 -c:a aac -shortest");
}

// Sound only, in an MP4 container.
inline std::filesystem::path SoundOnly() {
    return Make("sound.m4a", "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 -c:a aac");
}

inline std::vector<uint8_t> Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::filesystem::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    auto path = Folder() / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// The first `fraction` of a clip's bytes.
inline std::filesystem::path Truncated(const std::filesystem::path& clip, const std::string& name, double fraction) {
    auto bytes = Read(clip);
    bytes.resize(size_t(double(bytes.size()) * fraction));
    return Write(name, bytes);
}

// The frame number a counting picture shows in `picture` (its 128 x 72 area at `left`, `top`), or
// -1 when a block is neither white nor black.
inline int ShownNumber(const Platform::Image::Bitmap& picture, int left = 0, int top = 0) {
    int number = 0;
    for (int bit = 0; bit < 8; ++bit) {
        auto pixel = picture.At(left + bit * 16 + 8, top + Height / 2);
        if (pixel.r > 200 && pixel.g > 200 && pixel.b > 200)
            number |= 1 << bit;
        else if (pixel.r > 55 || pixel.g > 55 || pixel.b > 55)
            return -1;
    }
    return number;
}

} // namespace VideoClips
