#pragma once
// The decoding half of the video backend, over libavformat, libavcodec, libswscale and
// libswresample: opens a clip, shows the frame of a time (decoding forward, or seeking to the key
// frame before it and decoding forward to it), converts the frame shown to RGBA and decodes the
// first audio track into an AudioFeed in the feed's rate and channels. Not thread-safe: one owner
// calls it (the player, on the main thread). See FfmpegVideoPlayer.h for what is supported.
#include "Platform/Core/Result.h"
#include "Platform/Image/Bitmap.h"
#include "Platform/Video/AudioFeed.h"
#include "Platform/Video/VideoPlayer.h"

#include <cstdint>
#include <memory>

namespace Platform::Video {

struct DecoderOptions {
    // Threads of the picture decoder; 0 lets the codec choose by the machine.
    int threads = 0;
    // The mixer's rate and channels for the first audio track; a rate of 0: sound is not decoded.
    // A track with fewer channels keeps its own count (the mixer spreads mono to every channel at
    // full level); one with more is mixed down.
    int audioRate = 0;
    int audioChannels = 2;
};

// What Show did.
struct ShowResult {
    bool pictureChanged = false; // another frame is shown
    bool soundRestarted = false; // the feed was reset to the new time (a seek)
};

class VideoDecoder {
public:
    // Opens the clip and decodes its first frame; an error text says why a clip cannot be played.
    [[nodiscard]] static Result<std::unique_ptr<VideoDecoder>> Open(const ClipSource& source, DecoderOptions options);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    [[nodiscard]] const ClipInfo& Info() const;
    // Where the sound goes, for a mixer source to read (null for a clip without sound).
    [[nodiscard]] const std::shared_ptr<AudioFeed>& Feed() const;

    // Makes the frame of `seconds` (the last one whose time is not after it) the frame shown.
    ShowResult Show(double seconds, Jump jump);
    // The index of the frame shown.
    [[nodiscard]] int64_t ShownFrame() const;
    // Converts the frame shown into `target` (RGBA), fitted keeping its aspect, black bars around.
    // Does not mark the bitmap changed.
    void Draw(Image::Bitmap& target);

    // Reads on until the sound in the feed reaches `seconds` (or the clip ends).
    void FillAudio(double seconds);

private:
    struct State;
    explicit VideoDecoder(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace Platform::Video
