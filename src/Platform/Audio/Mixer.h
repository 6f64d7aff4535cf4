#pragma once
// Our own mixer: any number of sources, each playing one clip at its volume into the device's
// interleaved float output, resampled linearly and mapped to the device's channels (a clip at the
// device's rate is added frame for frame, without resampling).
//
// Sources are handles owned by their callers; the mixer keeps their state and drops it when the
// handle goes. Every source call and every Mix run take the mixer's one lock, so the device thread
// and the main thread never see a source half changed. Time on the mixer is counted in output
// frames: a delayed play, a clip's end and a loop all happen inside Mix, so a device that mixes on
// the frame clock (the null device) makes them exactly repeatable.
#include "Platform/Audio/AudioClip.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform::Audio {

struct SourceState;
class Mixer;

enum class Loop { No, Yes };

class AudioSource {
public:
    ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    // Replacing the clip stops the source.
    void SetClip(std::shared_ptr<AudioClip> clip);
    [[nodiscard]] std::shared_ptr<AudioClip> Clip() const;
    // 0..1 (values outside are clamped).
    void SetVolume(float volume);
    [[nodiscard]] float Volume() const;
    void SetLoop(Loop loop);
    [[nodiscard]] bool IsLooping() const;

    // Starts the clip from its beginning (again, when it already plays).
    void Play();
    // Starts the clip from its beginning after `seconds` of mixed output; IsPlaying is true from
    // this call on.
    void PlayDelayed(double seconds);
    // Keeps the position (and what is left of a delay); IsPlaying is false until UnPause.
    void Pause();
    void UnPause();
    // Back to the beginning, not playing.
    void Stop();

    // True from Play or PlayDelayed until the clip ends or Stop; false while paused.
    [[nodiscard]] bool IsPlaying() const;
    [[nodiscard]] bool IsPaused() const;
    // Seconds into the clip.
    [[nodiscard]] double Time() const;

private:
    friend class Mixer;
    AudioSource(std::shared_ptr<std::mutex> lock, std::shared_ptr<SourceState> state, int outputRate);

    std::shared_ptr<std::mutex> m_lock;
    std::shared_ptr<SourceState> m_state;
    int m_outputRate;
};

class Mixer {
public:
    Mixer(int outputRate, int outputChannels);

    [[nodiscard]] int OutputRate() const { return m_outputRate; }
    [[nodiscard]] int OutputChannels() const { return m_outputChannels; }

    [[nodiscard]] std::unique_ptr<AudioSource> CreateSource();

    // Writes `frames` interleaved frames of the sum of every playing source (clamped to -1..1)
    // and advances every source by that much time.
    void Mix(float* output, size_t frames);

private:
    void MixSource(SourceState& source, float* output, size_t frames);
    void MixSameRate(SourceState& source, float* output, size_t frames);

    int m_outputRate;
    int m_outputChannels;
    std::shared_ptr<std::mutex> m_lock;
    std::vector<std::shared_ptr<SourceState>> m_sources;
};

} // namespace Platform::Audio
