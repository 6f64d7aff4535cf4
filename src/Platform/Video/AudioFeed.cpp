#include "Platform/Video/AudioFeed.h"

#include <algorithm>
#include <limits>

namespace Platform::Video {

AudioFeed::AudioFeed(int rate, int channels) : m_rate(std::max(rate, 1)), m_channels(std::clamp(channels, 1, 8)) {}

int64_t AudioFeed::HeldFrames() const { return int64_t((m_samples.size() - m_head) / size_t(m_channels)); }

void AudioFeed::Reset(int64_t frame) {
    std::lock_guard guard(m_mutex);
    m_samples.clear();
    m_head = 0;
    m_bufferStart = frame;
    m_readFrame = frame;
    m_placed = false;
}

void AudioFeed::Push(int64_t startFrame, const float* samples, size_t frames) {
    if (frames == 0)
        return;
    std::lock_guard guard(m_mutex);
    if (!m_placed) {
        m_bufferStart = startFrame;
        m_placed = true;
    }
    // What the reader has already passed goes at once, so a feed that is not read (a paused video
    // is read neither) only holds what is still to come.
    if (m_head > 0 && m_head * 2 >= m_samples.size()) {
        m_samples.erase(m_samples.begin(), m_samples.begin() + ptrdiff_t(m_head));
        m_head = 0;
    }
    m_samples.insert(m_samples.end(), samples, samples + frames * size_t(m_channels));
    const int64_t excess = HeldFrames() - int64_t(MaxHeldSeconds) * m_rate;
    if (excess > 0) {
        m_head += size_t(excess) * size_t(m_channels);
        m_bufferStart += excess;
    }
}

int64_t AudioFeed::EndFrame() const {
    std::lock_guard guard(m_mutex);
    return m_placed ? m_bufferStart + HeldFrames() : m_readFrame;
}

void AudioFeed::Read(float* samples, size_t count) {
    std::lock_guard guard(m_mutex);
    const auto channels = size_t(m_channels);
    const auto wanted = int64_t(count / channels);
    int64_t done = 0;
    if (m_placed) {
        // Samples the reader is past (they came late) are dropped.
        if (m_bufferStart < m_readFrame) {
            int64_t drop = std::min(HeldFrames(), m_readFrame - m_bufferStart);
            m_head += size_t(drop) * channels;
            m_bufferStart += drop;
        }
        // Silence up to the first held frame, when the buffer starts later.
        if (m_bufferStart > m_readFrame) {
            done = std::min(wanted, m_bufferStart - m_readFrame);
            std::fill_n(samples, size_t(done) * channels, 0.0f);
        }
        if (m_bufferStart <= m_readFrame + done) {
            int64_t copy = std::min(wanted - done, HeldFrames());
            std::copy_n(m_samples.begin() + ptrdiff_t(m_head), size_t(copy) * channels,
                        samples + size_t(done) * channels);
            m_head += size_t(copy) * channels;
            m_bufferStart += copy;
            done += copy;
        }
    }
    std::fill(samples + size_t(done) * channels, samples + count, 0.0f);
    m_readFrame += wanted;
}

std::shared_ptr<Audio::AudioClip> AudioFeed::MakeClip(const std::shared_ptr<AudioFeed>& feed, std::string name) {
    // Long enough never to end: the player pauses and stops the source itself.
    constexpr int64_t Endless = std::numeric_limits<int64_t>::max() / 4;
    return Audio::AudioClip::Streamed(
        std::move(name), Endless, feed->Channels(), feed->Rate(),
        [feed](float* samples, size_t count) { feed->Read(samples, count); }, [](int64_t) {});
}

} // namespace Platform::Video
