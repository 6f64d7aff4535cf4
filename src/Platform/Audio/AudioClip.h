#pragma once
// Audio clips: interleaved 32-bit float sample frames, either held in memory or streamed through a
// read and a set-position callback.
//
// A clip in memory is immutable once made and may be shared by any number of sources; each source
// keeps its own read position. A streamed clip has one position of its own (the callbacks keep it):
// the mixer calls SetPosition before a source starts and then Read, both from the audio thread; a
// streamed clip plays through one source at a time.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Platform::Audio {

enum class ClipKind { InMemory, Streamed };

class AudioClip {
public:
    // Fills `count` floats (count = frames * channels); what the stream cannot supply must be
    // written as silence by the callback.
    using ReadCallback = std::function<void(float* samples, size_t count)>;
    // Moves the stream to the sample frame `frame` (0 restarts).
    using PositionCallback = std::function<void(int64_t frame)>;

    // A clip of `samples` (interleaved, samples.size() / channels frames). Channels and frequency
    // below 1 are raised to 1 so a clip made from bad data is silent instead of invalid.
    [[nodiscard]] static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> samples,
                                                                int channels, int frequency);
    [[nodiscard]] static std::shared_ptr<AudioClip> Streamed(std::string name, int64_t lengthFrames, int channels,
                                                             int frequency, ReadCallback read,
                                                             PositionCallback setPosition);

    [[nodiscard]] const std::string& Name() const { return m_name; }
    [[nodiscard]] int Channels() const { return m_channels; }
    [[nodiscard]] int Frequency() const { return m_frequency; }
    // Length in sample frames (samples per channel).
    [[nodiscard]] int64_t LengthFrames() const { return m_lengthFrames; }
    [[nodiscard]] double LengthSeconds() const { return double(m_lengthFrames) / m_frequency; }
    [[nodiscard]] ClipKind Kind() const { return m_kind; }

    // In-memory clips only: the interleaved samples.
    [[nodiscard]] const std::vector<float>& Samples() const { return m_samples; }

    // Streamed clips only (no-ops on clips in memory).
    void Read(float* samples, size_t count) const;
    void SetPosition(int64_t frame) const;

private:
    AudioClip() = default;

    std::string m_name;
    int m_channels = 1;
    int m_frequency = 44100;
    int64_t m_lengthFrames = 0;
    ClipKind m_kind = ClipKind::InMemory;
    std::vector<float> m_samples;
    ReadCallback m_read;
    PositionCallback m_setPosition;
};

} // namespace Platform::Audio
