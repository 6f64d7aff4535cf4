/*
 * Moves one clip through idle, preparing, prepared or failed, and turns elapsed frame time into
 * requests for a picture. Prepare hands the source to BeginPrepare, whose answer comes back
 * through CompletePrepare or FailPrepare; from then on Play, the position setters and Tick work on
 * m_time and pass it to Present. Positions and a play request made too early wait in fields that
 * CompletePrepare consumes. Events go through the engine's main queue, tied to the clip generation
 * they were posted under.
 */
#include "Platform/Video/VideoPlayer.h"

#include "Platform/Core/Console.h"

#include <algorithm>
#include <cmath>

namespace Platform::Video {

namespace {

// A time within this of the end counts as the end: the frame clock's steps add up with rounding,
// and 180 steps of 1/60 s must end a clip of 3 s.
constexpr double EndTolerance = 1e-6;

} // namespace

VideoPlayer::VideoPlayer(Engine& engine)
    : m_engine(engine), m_hook(engine.AddHook(FrameStep::AdvanceClock, [this] { Tick(); })),
      m_alive(std::make_shared<int>(0)) {}

VideoPlayer::~VideoPlayer() { m_engine.RemoveHook(m_hook); }

void VideoPlayer::SetClip(std::shared_ptr<const Archive::VideoClipAsset> clip) {
    // The name is copied out first, because the next line moves `clip` away and leaves it null.
    std::string name = clip ? clip->Name() : std::string();
    Replace({std::move(clip), {}, std::move(name)});
}

void VideoPlayer::SetClipFile(const std::filesystem::path& path) { Replace({nullptr, path, path.string()}); }

void VideoPlayer::Replace(ClipSource source) {
    if (source == m_source)
        return;
    // The backend lets go of the old clip while m_source still describes it; the new generation
    // then silences events already queued for that clip. Target texture and volume survive the
    // change.
    CloseClip();
    m_source = std::move(source);
    ++m_generation;
    m_state = State::Idle;
    m_info = {};
    m_playing = false;
    m_playWhenPrepared = false;
    m_time = 0.0;
    m_pendingTime.reset();
    m_pendingFrame.reset();
    m_ownTexture.reset();
}

void VideoPlayer::Prepare() {
    if (!HasClip() || m_state != State::Idle)
        return;
    m_state = State::Preparing;
    BeginPrepare(m_source);
}

void VideoPlayer::CompletePrepare(const ClipInfo& info) {
    if (m_state != State::Preparing)
        return;
    // Written as !(rate > 0) so that a NaN rate fails too; later divisions by the rate and the
    // clamp to frameCount - 1 rely on this check.
    if (info.frameCount <= 0 || !(info.frameRate > 0) || info.width <= 0 || info.height <= 0) {
        FailPrepare("it has no pictures");
        return;
    }
    m_info = info;
    // Must precede the start position below: Length() is 0 until the state is Prepared, so a
    // pending time of 2.5 would be clamped to 0.
    m_state = State::Prepared;
    if (!m_target)
        m_ownTexture = Image::MakeBitmap(info.width, info.height);
    double start = 0.0;
    if (m_pendingFrame)
        start = TimeOfFrame(*m_pendingFrame);
    else if (m_pendingTime)
        start = std::clamp(*m_pendingTime, 0.0, Length());
    m_pendingFrame.reset();
    m_pendingTime.reset();
    m_time = start;
    Present(start, Jump::Seek);
    PostEvent(&VideoPlayer::m_prepareCompleted);
    if (std::exchange(m_playWhenPrepared, false))
        Play();
}

void VideoPlayer::FailPrepare(std::string_view reason) {
    if (m_state != State::Preparing)
        return;
    m_state = State::Failed;
    m_playWhenPrepared = false;
    Console::Error("Video '" + m_source.name + "' cannot be played: " + std::string(reason));
}

void VideoPlayer::Play() {
    if (!HasClip() || m_state == State::Failed || m_playing)
        return;
    if (m_state != State::Prepared) {
        // Set before Prepare, since a backend may complete inside that call and CompletePrepare
        // then reads the flag to start playing.
        m_playWhenPrepared = true;
        Prepare();
        return;
    }
    if (m_time + EndTolerance >= Length()) {
        m_time = 0.0;
        Present(0.0, Jump::Seek);
    }
    m_playing = true;
    PlaybackChanged(true);
}

void VideoPlayer::Pause() {
    m_playWhenPrepared = false;
    if (!m_playing)
        return;
    m_playing = false;
    PlaybackChanged(false);
}

void VideoPlayer::SetTime(double seconds) {
    if (!HasClip() || !std::isfinite(seconds) || m_state == State::Failed)
        return;
    if (!IsPrepared()) {
        // The length is unknown here, so CompletePrepare applies the upper bound later. Time and
        // frame displace each other: the last one set wins.
        m_pendingTime = std::max(seconds, 0.0);
        m_pendingFrame.reset();
        return;
    }
    ApplyPosition(std::clamp(seconds, 0.0, Length()));
}

void VideoPlayer::SetFrame(int64_t frame) {
    if (!HasClip() || m_state == State::Failed)
        return;
    if (!IsPrepared()) {
        m_pendingFrame = frame;
        m_pendingTime.reset();
        return;
    }
    ApplyPosition(TimeOfFrame(frame));
}

void VideoPlayer::ApplyPosition(double seconds) {
    m_time = seconds;
    Present(seconds, Jump::Seek);
}

int64_t VideoPlayer::Frame() const { return IsPrepared() ? ShownFrame() : 0; }

double VideoPlayer::TimeOfFrame(int64_t frame) const {
    // At 30 frames per second and 300 frames, frame 45 gives 1.5 s and frame 500 becomes 299,
    // about 9.967 s.
    return double(std::clamp<int64_t>(frame, 0, m_info.frameCount - 1)) / m_info.frameRate;
}

double VideoPlayer::Length() const { return IsPrepared() ? double(m_info.frameCount) / m_info.frameRate : 0.0; }

void VideoPlayer::SetAudioTrackVolume(int track, float volume) {
    if (track != 0)
        return;
    // std::clamp would pass NaN through, so a volume that is not finite becomes silence.
    m_volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    VolumeChanged(m_volume);
}

float VideoPlayer::AudioTrackVolume(int track) const { return track == 0 ? m_volume : 0.0f; }

void VideoPlayer::SetTargetTexture(Image::BitmapPtr texture) {
    if (texture == m_target)
        return;
    m_target = std::move(texture);
    if (!IsPrepared())
        return;
    if (!m_target && !m_ownTexture)
        m_ownTexture = Image::MakeBitmap(m_info.width, m_info.height);
    TextureChanged();
}

void VideoPlayer::Tick() {
    if (m_playing) {
        double delta = m_engine.GetClock().UnscaledDeltaMs() / 1000.0;
        if (std::isfinite(delta) && delta > 0) {
            m_time += delta;
            const double length = Length();
            if (m_time + EndTolerance >= length) {
                // Drops the overshoot, so Time() equals Length() exactly and the next Play
                // restarts from 0.
                m_time = length;
                Present(length, Jump::Continue);
                m_playing = false;
                PlaybackChanged(false);
                PostEvent(&VideoPlayer::m_endReached);
            } else {
                Present(m_time, Jump::Continue);
            }
        }
    }
    // After the time step: a preparation that completes here starts from 0 on the next frame, as
    // one completed inside Prepare does.
    FrameTick();
}

void VideoPlayer::PostEvent(Event VideoPlayer::*event) {
    std::weak_ptr<int> alive = m_alive;
    uint64_t generation = m_generation;
    m_engine.GetMainQueue().Post([this, alive, generation, event] {
        // The order matters: `this` may be dangling, so m_generation is read only once m_alive is
        // known to exist.
        if (alive.expired() || generation != m_generation)
            return;
        (this->*event).Invoke(*this);
    });
}

} // namespace Platform::Video
