/*
 * Connects a decoder to the target texture and to a mixer source. BeginPrepare opens the decoder
 * and, when it has a sound feed, a source that pulls from it; each Present then moves the decoder
 * to the given time, tops up the sound while playing and redraws if the picture changed. Without a
 * source the sound steps are skipped.
 */
#include "Platform/Video/FfmpegVideoPlayer.h"

#include "Platform/Video/AudioFeed.h"
#include "Platform/Video/VideoDecoder.h"

namespace Platform::Video {

namespace {

// How far the sound is decoded ahead of the picture while playing: more than the mixer and the
// device read ahead (about 1024 frames each).
constexpr double AudioLeadSeconds = 0.3;

} // namespace

FfmpegVideoPlayer::FfmpegVideoPlayer(Engine& engine, Audio::AudioDevice* audio, FfmpegVideoOptions options)
    : VideoPlayer(engine), m_audio(audio), m_options(options) {}

FfmpegVideoPlayer::~FfmpegVideoPlayer() { CloseClip(); }

void FfmpegVideoPlayer::BeginPrepare(const ClipSource& source) {
    DecoderOptions options{m_options.decodeThreads, m_audio ? m_audio->Rate() : 0, m_audio ? m_audio->Channels() : 2};
    auto decoder = VideoDecoder::Open(source, options);
    if (!decoder) {
        FailPrepare(decoder.Error());
        return;
    }
    m_decoder = std::move(*decoder);
    if (m_decoder->Feed()) {
        m_feed = m_decoder->Feed();
        m_source = m_audio->CreateSource();
        m_source->SetClip(AudioFeed::MakeClip(m_feed, source.name));
        // VolumeChanged does nothing while no source exists, so the volume is applied to the new
        // one here.
        m_source->SetVolume(AudioTrackVolume(0));
    }
    m_drawn = false;
    CompletePrepare(m_decoder->Info());
}

void FfmpegVideoPlayer::CloseClip() {
    m_source.reset();
    m_feed.reset();
    m_decoder.reset();
    m_drawn = false;
}

void FfmpegVideoPlayer::Present(double seconds, Jump jump) {
    if (!m_decoder)
        return;
    ShowResult shown = m_decoder->Show(seconds, jump);
    if (m_source && shown.soundRestarted)
        m_source->Stop();
    if (m_source && IsPlaying()) {
        // Filled before Play so that the source starts with samples waiting; at 2.0 seconds, sound
        // is requested up to 2.3.
        m_decoder->FillAudio(seconds + AudioLeadSeconds);
        if (shown.soundRestarted)
            m_source->Play();
    }
    // A false m_drawn forces the clip's first picture out even when Show reports no change.
    if (shown.pictureChanged || !m_drawn)
        Draw();
}

int64_t FfmpegVideoPlayer::ShownFrame() const { return m_decoder ? m_decoder->ShownFrame() : 0; }

void FfmpegVideoPlayer::PlaybackChanged(bool playing) {
    if (!m_source)
        return;
    if (!playing) {
        m_source->Pause();
        return;
    }
    m_decoder->FillAudio(Time() + AudioLeadSeconds);
    if (m_source->IsPaused())
        m_source->UnPause();
    else
        m_source->Play();
}

void FfmpegVideoPlayer::VolumeChanged(float volume) {
    if (m_source)
        m_source->SetVolume(volume);
}

void FfmpegVideoPlayer::TextureChanged() { Draw(); }

void FfmpegVideoPlayer::Draw() {
    // For a new clip without a texture m_drawn stays false, so the next Present tries again.
    Image::BitmapPtr texture = Texture();
    if (!m_decoder || !texture)
        return;
    m_decoder->Draw(*texture);
    texture->MarkChanged();
    m_drawn = true;
}

} // namespace Platform::Video
