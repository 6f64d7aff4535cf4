#pragma once
// The sound of a playing video on its way to the mixer. The player pushes decoded samples, already
// in the mixer's rate and channel count and stamped with their place on the clip's timeline; the
// mixer pulls them on the audio thread through a streamed clip that never ends by itself.
//
// The reader's place moves on by every frame it asks for, whether the samples are there or not:
// when decoding falls behind, the gap is heard as silence and the samples that arrive late are
// dropped, so the sound stays in step with the picture instead of drifting behind it.
#include "Platform/Audio/AudioClip.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Platform::Video {

class AudioFeed {
public:
    static constexpr int MaxHeldSeconds = 10;

    AudioFeed(int rate, int channels);

    [[nodiscard]] int Rate() const { return m_rate; }
    [[nodiscard]] int Channels() const { return m_channels; }

    // Main thread. Drops what is held; the next read is the clip's sample frame `frame`, and the
    // next push is placed by its stamp.
    void Reset(int64_t frame);
    // Main thread. `frames` interleaved frames. `startFrame` places the first push after a Reset;
    // later pushes follow on from it whatever their stamp (stamps jitter by a few samples, and
    // following on keeps the wave whole). At most MaxHeldSeconds are held: a feed nobody reads
    // (a device that is not advanced) drops its oldest samples instead of growing.
    void Push(int64_t startFrame, const float* samples, size_t frames);
    // The clip frame just past what is held (the reader's place when nothing is).
    [[nodiscard]] int64_t EndFrame() const;

    // Audio thread: `count` floats (a whole number of frames), silence where nothing is held.
    void Read(float* samples, size_t count);

    // A streamed clip over `feed` for one mixer source. Setting its position is ignored: the feed
    // keeps the place.
    [[nodiscard]] static std::shared_ptr<Audio::AudioClip> MakeClip(const std::shared_ptr<AudioFeed>& feed,
                                                                    std::string name);

private:
    [[nodiscard]] int64_t HeldFrames() const;

    const int m_rate;
    const int m_channels;
    mutable std::mutex m_mutex;
    std::vector<float> m_samples; // held frames start at m_head
    size_t m_head = 0;
    int64_t m_bufferStart = 0; // clip frame of the first held frame
    int64_t m_readFrame = 0;   // clip frame the next read starts at
    bool m_placed = false;     // a push has placed the buffer since the last Reset
};

} // namespace Platform::Video
