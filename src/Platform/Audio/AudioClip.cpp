/*
 * Builds clips of both kinds and forwards stream calls to their callbacks. Both factories raise
 * the channel count and the frequency to at least 1, so later divisions by them are defined. Read
 * and SetPosition check the kind first and leave a clip in memory untouched.
 */
#include "Platform/Audio/AudioClip.h"

#include <algorithm>

namespace Platform::Audio {

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> samples, int channels,
                                                  int frequency) {
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->m_name = std::move(name);
    clip->m_channels = std::max(channels, 1);
    clip->m_frequency = std::max(frequency, 1);
    // A trailing partial frame is dropped so every frame has all its channels.
    samples.resize(samples.size() - samples.size() % size_t(clip->m_channels));
    // The division is exact after the trim: 7 samples in 2 channels are cut to 6, which gives 3
    // frames. It must come before the move below, which takes the contents of `samples`.
    clip->m_lengthFrames = int64_t(samples.size() / size_t(clip->m_channels));
    clip->m_samples = std::move(samples);
    clip->m_kind = ClipKind::InMemory;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Streamed(std::string name, int64_t lengthFrames, int channels, int frequency,
                                               ReadCallback read, PositionCallback setPosition) {
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->m_name = std::move(name);
    clip->m_channels = std::max(channels, 1);
    clip->m_frequency = std::max(frequency, 1);
    clip->m_lengthFrames = std::max<int64_t>(lengthFrames, 0);
    clip->m_kind = ClipKind::Streamed;
    clip->m_read = std::move(read);
    clip->m_setPosition = std::move(setPosition);
    return clip;
}

void AudioClip::Read(float* samples, size_t count) const {
    if (m_kind != ClipKind::Streamed)
        return;
    // A streamed clip without a read callback gives silence, so the buffer does not keep what it
    // held before.
    if (m_read)
        m_read(samples, count);
    else
        std::fill(samples, samples + count, 0.0f);
}

void AudioClip::SetPosition(int64_t frame) const {
    if (m_kind == ClipKind::Streamed && m_setPosition)
        m_setPosition(frame);
}

} // namespace Platform::Audio
