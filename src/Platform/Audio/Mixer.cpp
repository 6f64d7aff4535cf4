/*
 * Mixes many sources into one block of interleaved floats. An AudioSource and the mixer share one
 * SourceState, and one mutex guards all states: the source's methods change the state, and Mix
 * reads it and advances it block by block. MixSource handles the delay, then either hands over to
 * the plain copy for clips at the output rate or interpolates between neighbouring frames.
 * Streamed clips pass through a small buffer that moves forward, and any jump back goes through
 * ResetStream.
 */
#include "Platform/Audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace Platform::Audio {

// Pausing is a flag of its own and not a phase, so a paused source resumes in the phase it was in,
// including a half-finished delay.
enum class SourcePhase { Stopped, Delayed, Playing };

// Guarded by the mixer's lock.
struct SourceState {
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;
    bool loop = false;
    SourcePhase phase = SourcePhase::Stopped;
    bool paused = false;
    // Set when the AudioSource is destroyed; the next Mix drops the state.
    bool released = false;
    int64_t delayFrames = 0; // output frames left before a delayed play starts
    double position = 0.0;   // clip frames, fractional

    // Streamed clips: the stream is moved back on the mixing thread before the next read.
    bool rewindStream = false;
    // Holds the clip frames from bufferStart up to bufferStart + bufferFrames, interleaved.
    std::vector<float> buffer;
    int64_t bufferStart = 0;
    int64_t bufferFrames = 0;
    // The clip frame the next read of the stream will deliver.
    int64_t streamNext = 0;
};

namespace {

constexpr int64_t StreamBlockFrames = 1024;

// Only marks the stream; the callback is called later by RefillStream. A control thread can
// therefore ask for a restart without touching the stream itself.
void ResetStream(SourceState& state) {
    state.rewindStream = true;
    state.bufferStart = 0;
    state.bufferFrames = 0;
    state.streamNext = 0;
}

void Restart(SourceState& state) {
    state.position = 0.0;
    state.paused = false;
    ResetStream(state);
}

// Reads the next block of a streamed clip, keeping the last frame of the previous block in front so
// two neighbouring frames are always at hand for the interpolation.
void RefillStream(SourceState& state) {
    const AudioClip& clip = *state.clip;
    auto channels = size_t(clip.Channels());
    if (state.rewindStream) {
        clip.SetPosition(0);
        state.rewindStream = false;
        state.streamNext = 0;
        state.bufferFrames = 0;
    }
    state.buffer.resize(size_t(StreamBlockFrames + 1) * channels);
    // The first refill holds frames 0 to 1023. The second moves frame 1023 to the front and reads
    // 1024 frames behind it, so it holds 1023 to 2047. At a step of 0.5, positions 1023.0 and
    // 1023.5 both need frame 1023 after 1024 has been loaded.
    if (state.bufferFrames > 0) {
        std::copy_n(state.buffer.begin() + ptrdiff_t(size_t(state.bufferFrames - 1) * channels), channels,
                    state.buffer.begin());
        state.bufferStart = state.streamNext - 1;
        state.bufferFrames = 1;
    } else {
        state.bufferStart = state.streamNext;
    }
    clip.Read(state.buffer.data() + size_t(state.bufferFrames) * channels, size_t(StreamBlockFrames) * channels);
    state.bufferFrames += StreamBlockFrames;
    state.streamNext += StreamBlockFrames;
}

// Returns a pointer to one frame of either kind of clip. For a clip in memory the frame must lie
// below the length, as there is no check here. For a streamed clip the pointer holds until the
// next refill.
const float* FrameAt(SourceState& state, int64_t frame) {
    const AudioClip& clip = *state.clip;
    if (clip.Kind() == ClipKind::InMemory)
        return clip.Samples().data() + size_t(frame) * size_t(clip.Channels());
    // A pending rewind forces a refill even if the frame seems to be buffered, since the buffer
    // then belongs to the old position.
    while (state.rewindStream || frame >= state.bufferStart + state.bufferFrames)
        RefillStream(state);
    static const float silence[8] = {};
    if (frame < state.bufferStart)
        return silence; // cannot happen with forward reading; silence rather than a stale frame
    return state.buffer.data() + size_t(frame - state.bufferStart) * size_t(clip.Channels());
}

} // namespace

AudioSource::AudioSource(std::shared_ptr<std::mutex> lock, std::shared_ptr<SourceState> state, int outputRate)
    : m_lock(std::move(lock)), m_state(std::move(state)), m_outputRate(outputRate) {}

// The state is not removed from the mixer's list here, because the list is reached only through
// the mixer. The lock is shared, so a source may outlive its mixer.
AudioSource::~AudioSource() {
    std::lock_guard guard(*m_lock);
    m_state->released = true;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    std::lock_guard guard(*m_lock);
    m_state->clip = std::move(clip);
    m_state->phase = SourcePhase::Stopped;
    Restart(*m_state);
}

std::shared_ptr<AudioClip> AudioSource::Clip() const {
    std::lock_guard guard(*m_lock);
    return m_state->clip;
}

void AudioSource::SetVolume(float volume) {
    std::lock_guard guard(*m_lock);
    // Infinity and NaN both become 0; clamp alone would let NaN through into the mix.
    m_state->volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

float AudioSource::Volume() const {
    std::lock_guard guard(*m_lock);
    return m_state->volume;
}

void AudioSource::SetLoop(Loop loop) {
    std::lock_guard guard(*m_lock);
    m_state->loop = loop == Loop::Yes;
}

bool AudioSource::IsLooping() const {
    std::lock_guard guard(*m_lock);
    return m_state->loop;
}

void AudioSource::Play() { PlayDelayed(0.0); }

void AudioSource::PlayDelayed(double seconds) {
    std::lock_guard guard(*m_lock);
    // Without a clip the call changes nothing.
    if (!m_state->clip)
        return;
    Restart(*m_state);
    // Counted in output frames, not clip frames: 0.5 s at 48000 Hz is 24000. A negative or
    // non-finite delay starts at once.
    int64_t delay = std::isfinite(seconds) && seconds > 0 ? int64_t(std::llround(seconds * m_outputRate)) : 0;
    m_state->delayFrames = delay;
    m_state->phase = delay > 0 ? SourcePhase::Delayed : SourcePhase::Playing;
}

void AudioSource::Pause() {
    std::lock_guard guard(*m_lock);
    // A stopped source cannot be paused, so IsPaused does not report true for one that has nothing
    // to resume.
    if (m_state->phase != SourcePhase::Stopped)
        m_state->paused = true;
}

void AudioSource::UnPause() {
    std::lock_guard guard(*m_lock);
    m_state->paused = false;
}

void AudioSource::Stop() {
    std::lock_guard guard(*m_lock);
    m_state->phase = SourcePhase::Stopped;
    m_state->delayFrames = 0;
    Restart(*m_state);
}

bool AudioSource::IsPlaying() const {
    std::lock_guard guard(*m_lock);
    return m_state->phase != SourcePhase::Stopped && !m_state->paused;
}

bool AudioSource::IsPaused() const {
    std::lock_guard guard(*m_lock);
    return m_state->paused;
}

double AudioSource::Time() const {
    std::lock_guard guard(*m_lock);
    // The position counts clip frames, so the clip's own rate turns it into seconds. It moves on
    // by whole mixed blocks, because Mix holds the lock for the entire block.
    return m_state->clip ? m_state->position / m_state->clip->Frequency() : 0.0;
}

Mixer::Mixer(int outputRate, int outputChannels)
    : m_outputRate(std::max(outputRate, 1)), m_outputChannels(std::clamp(outputChannels, 1, 8)),
      m_lock(std::make_shared<std::mutex>()) {}

std::unique_ptr<AudioSource> Mixer::CreateSource() {
    auto state = std::make_shared<SourceState>();
    {
        std::lock_guard guard(*m_lock);
        m_sources.push_back(state);
    }
    return std::unique_ptr<AudioSource>(new AudioSource(m_lock, std::move(state), m_outputRate));
}

void Mixer::Mix(float* output, size_t frames) {
    std::fill(output, output + frames * size_t(m_outputChannels), 0.0f);
    // Held for the whole block, so callbacks of streamed clips run under it. The mutex is not
    // recursive: a callback that calls a method of a source of this mixer would block forever.
    std::lock_guard guard(*m_lock);
    std::erase_if(m_sources, [](const auto& source) { return source->released; });
    for (auto& source : m_sources)
        MixSource(*source, output, frames);
    // Clamped after all sources are added: two at 0.8 sum to 1.6 and come out as 1.0. Clamping
    // earlier would change sums in which sources cancel each other.
    for (size_t i = 0; i < frames * size_t(m_outputChannels); ++i)
        output[i] = std::clamp(output[i], -1.0f, 1.0f);
}

void Mixer::MixSource(SourceState& source, float* output, size_t frames) {
    // A paused source returns before its delay is counted, so pausing also freezes the delay.
    if (source.phase == SourcePhase::Stopped || source.paused || !source.clip)
        return;
    size_t start = 0;
    if (source.phase == SourcePhase::Delayed) {
        // A delay of 3000 frames with blocks of 1024 uses up two blocks and 952 frames of the
        // third, where the clip then starts at frame 952 of the block.
        auto wait = size_t(std::min<int64_t>(source.delayFrames, int64_t(frames)));
        source.delayFrames -= int64_t(wait);
        start = wait;
        if (source.delayFrames > 0)
            return;
        source.phase = SourcePhase::Playing;
    }
    const AudioClip& clip = *source.clip;
    // The plain copy needs equal rates, samples in memory and a whole position. Mixing several
    // channels down to one stays below, because it averages them.
    if (clip.Frequency() == m_outputRate && clip.Kind() == ClipKind::InMemory && !(m_outputChannels == 1 && clip.Channels() > 1) &&
        source.position == std::floor(source.position)) {
        MixSameRate(source, output + start * size_t(m_outputChannels), frames - start);
        return;
    }
    const int64_t length = clip.LengthFrames();
    const int clipChannels = clip.Channels();
    // Clip frames per output frame: 44100 Hz on a 48000 Hz device gives 0.91875.
    const double step = double(clip.Frequency()) / m_outputRate;
    for (size_t n = start; n < frames; ++n) {
        if (source.position >= double(length)) {
            // An empty clip stops even when looping, as there is no length to wrap by.
            if (!source.loop || length == 0) {
                source.phase = SourcePhase::Stopped;
                Restart(source);
                return;
            }
            // The part beyond the end is kept: with a length of 1000, position 1000.4 becomes 0.4,
            // so loops do not drift. The stream has to be reset as well, since its buffer moves
            // only forward.
            source.position = std::fmod(source.position, double(length));
            ResetStream(source);
        }
        auto frame = int64_t(source.position);
        double fraction = source.position - double(frame);
        const float* first = FrameAt(source, frame);
        // Copy before the next lookup: a stream refill may move the buffer.
        float a[8];
        std::copy_n(first, std::min(clipChannels, 8), a);
        // The last frame has no successor, so it is blended with itself and held.
        const float* second = frame + 1 < length ? FrameAt(source, frame + 1) : a;
        float* out = output + n * size_t(m_outputChannels);
        auto sample = [&](int channel) {
            return float(a[channel] + (second[channel] - a[channel]) * fraction);
        };
        if (m_outputChannels == 1 && clipChannels > 1) {
            float sum = 0.0f;
            for (int c = 0; c < std::min(clipChannels, 8); ++c)
                sum += sample(c);
            // The average keeps the level in range: 0.6 and 0.2 give 0.4.
            out[0] += sum / float(std::min(clipChannels, 8)) * source.volume;
        } else {
            for (int c = 0; c < m_outputChannels; ++c)
                out[c] += sample(std::min({c, clipChannels - 1, 7})) * source.volume;
        }
        source.position += step;
    }
    // A clip that ended on the last frame of this block stops now, not one block later.
    if (source.position >= double(length) && !source.loop) {
        source.phase = SourcePhase::Stopped;
        Restart(source);
    }
}

// The common case: the clip has the device's rate, so every output frame is one clip frame and the
// mix is a plain gain-and-add over runs of frames (the same result as the interpolating loop with
// a fraction of 0).
void Mixer::MixSameRate(SourceState& source, float* output, size_t frames) {
    const AudioClip& clip = *source.clip;
    const int64_t length = clip.LengthFrames();
    const auto clipChannels = size_t(clip.Channels());
    const auto outChannels = size_t(m_outputChannels);
    const float volume = source.volume;
    const float* samples = clip.Samples().data();
    size_t done = 0;
    while (done < frames) {
        auto position = int64_t(source.position);
        if (position >= length) {
            if (!source.loop || length == 0) {
                source.phase = SourcePhase::Stopped;
                Restart(source);
                return;
            }
            position %= length;
        }
        // A run ends at the end of the block or of the clip, whichever comes first. With a looping
        // clip of 1000 frames at position 900 and a block of 1024, the runs are 100 and 924
        // frames. The position lies below the length here, so each run has at least one frame and
        // the loop moves on.
        const auto count = size_t(std::min<int64_t>(int64_t(frames - done), length - position));
        const float* in = samples + size_t(position) * clipChannels;
        float* out = output + done * outChannels;
        if (clipChannels == outChannels) {
            const size_t values = count * outChannels;
            for (size_t i = 0; i < values; ++i)
                out[i] += in[i] * volume;
        } else if (clipChannels == 1) {
            for (size_t n = 0; n < count; ++n) {
                const float sample = in[n] * volume;
                for (size_t c = 0; c < outChannels; ++c)
                    out[n * outChannels + c] += sample;
            }
        } else {
            for (size_t n = 0; n < count; ++n)
                for (size_t c = 0; c < outChannels; ++c)
                    out[n * outChannels + c] += in[n * clipChannels + std::min({c, clipChannels - 1, size_t(7)})] * volume;
        }
        done += count;
        source.position = double(position + int64_t(count));
    }
    // A looping clip may be left exactly at its length; the next call wraps it.
    if (source.position >= double(length) && !source.loop) {
        source.phase = SourcePhase::Stopped;
        Restart(source);
    }
}

} // namespace Platform::Audio
