#pragma once
// The video backend over FFmpeg's libraries (libavformat, libavcodec, libswscale, libswresample).
//
// Supports:
// - clips from archive assets (read from the shared bytes through our own reader, never copied)
//   and from files;
// - the containers MP4 / MOV / M4V, Matroska / WebM and Ogg, with any picture and sound codec the
//   installed libraries decode (H.264, VP8, VP9, AV1, Theora, AAC, Vorbis, Opus, MP3, ...);
// - exact frame seeks (to the key frame before, then decoding forward), also on containers whose
//   index is sparse;
// - pictures converted to RGBA and fitted into the target texture keeping their aspect (black bars),
//   in BT.709 or BT.601 colour as the clip says (BT.709 for unlabelled pictures from 720 lines up);
// - audio track 0 resampled to the mixer's rate and channels and played through a mixer source,
//   kept in step with the pictures (late sound is dropped, never played behind the picture);
// - decoding on the main thread, paced by the frame clock; the picture decoder may use threads of
//   its own (the thread count is a setting).
//
// Does not support:
// - web addresses (the asset loader serves those) and nested resources a container may name
//   (playlists, reference movies): they are refused, only the clip's own bytes are read;
// - other containers (AVI, MPEG transport streams, raw streams, pictures);
// - audio tracks other than the first, subtitle tracks, alpha channels, hardware decoding;
// - variable frame rates beyond what the frame index shows: the index of a frame is its time
//   times the container's frame rate, rounded;
// - playing faster or slower than the clock, looping (the caller restarts on the end event).
#include "Platform/Audio/AudioDevice.h"
#include "Platform/Video/VideoPlayer.h"

#include <memory>

namespace Platform::Video {

class AudioFeed;
class VideoDecoder;

struct FfmpegVideoOptions {
    // Threads of the picture decoder; 0 lets the codec choose by the machine.
    int decodeThreads = 0;
};

class FfmpegVideoPlayer final : public VideoPlayer {
public:
    // `audio` may be null: clips then play silently. The engine and the device must outlive the
    // player.
    FfmpegVideoPlayer(Engine& engine, Audio::AudioDevice* audio, FfmpegVideoOptions options = {});
    ~FfmpegVideoPlayer() override;

protected:
    void BeginPrepare(const ClipSource& source) override;
    void CloseClip() override;
    void Present(double seconds, Jump jump) override;
    [[nodiscard]] int64_t ShownFrame() const override;
    void PlaybackChanged(bool playing) override;
    void VolumeChanged(float volume) override;
    void TextureChanged() override;

private:
    void Draw();

    Audio::AudioDevice* m_audio;
    FfmpegVideoOptions m_options;
    std::unique_ptr<VideoDecoder> m_decoder;
    std::shared_ptr<AudioFeed> m_feed;
    std::unique_ptr<Audio::AudioSource> m_source;
    bool m_drawn = false; // a picture of this clip is in the texture
};

} // namespace Platform::Video
