/*
 * BeginPrepare picks a clip's script and sets a countdown, which FrameTick runs down. At zero,
 * EndPreparing chooses success or failure from the script and reports it through the base class.
 * Present only records a time, from which ShownFrame computes the frame.
 */
#include "Platform/Video/ScriptedVideoPlayer.h"

#include <algorithm>
#include <cmath>

namespace Platform::Video {

ScriptedVideoPlayer::ScriptedVideoPlayer(Engine& engine, ScriptedClip script)
    : VideoPlayer(engine), m_default(std::move(script)) {}

ScriptedVideoPlayer::~ScriptedVideoPlayer() = default;

void ScriptedVideoPlayer::SetScript(const std::string& clipName, ScriptedClip script) {
    m_scripts[clipName] = std::move(script);
}

void ScriptedVideoPlayer::BeginPrepare(const ClipSource& source) {
    auto found = m_scripts.find(source.name);
    // A copy, so a later SetScript does not alter the clip in use.
    m_clip = found != m_scripts.end() ? found->second : m_default;
    // Set before the zero-count case below, since FinishPreparing and FailPreparing return early
    // without it.
    m_preparing = true;
    m_framesLeft = m_clip.prepareFrames;
    if (m_framesLeft == 0)
        EndPreparing();
}

void ScriptedVideoPlayer::FrameTick() {
    // With a count of 2, the second tick ends the preparation; a negative count is never
    // decremented.
    if (m_preparing && m_framesLeft > 0 && --m_framesLeft == 0)
        EndPreparing();
}

void ScriptedVideoPlayer::EndPreparing() {
    if (!m_clip.failure.empty())
        FailPreparing(m_clip.failure);
    else
        FinishPreparing();
}

void ScriptedVideoPlayer::FinishPreparing() {
    // Clearing the flag before reporting makes a repeated or nested call do nothing.
    if (!std::exchange(m_preparing, false))
        return;
    CompletePrepare({m_clip.frameCount, m_clip.frameRate, m_clip.width, m_clip.height, m_clip.hasAudio});
}

void ScriptedVideoPlayer::FailPreparing(std::string_view reason) {
    if (!std::exchange(m_preparing, false))
        return;
    FailPrepare(reason);
}

void ScriptedVideoPlayer::CloseClip() {
    // Stops later ticks from completing a closed clip.
    m_preparing = false;
    m_shownTime = 0.0;
}

void ScriptedVideoPlayer::Present(double seconds, Jump) { m_shownTime = seconds; }

int64_t ScriptedVideoPlayer::ShownFrame() const {
    // The same rounding allowance as the real player: 2 steps of 1/60 s show frame 1 at 30 fps.
    auto frame = int64_t(std::floor(m_shownTime * m_clip.frameRate + 1e-6));
    // 90 frames give 0 to 89; the inner max keeps the upper bound from falling below 0 when the
    // count is 0.
    return std::clamp<int64_t>(frame, 0, std::max<int64_t>(m_clip.frameCount - 1, 0));
}

} // namespace Platform::Video
