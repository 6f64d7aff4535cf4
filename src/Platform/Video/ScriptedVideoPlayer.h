#pragma once
// The headless twin of the video backend, for tests of what plays videos: no file is read and
// nothing is drawn, but a clip has the frame count, frame rate and size its script gives, its
// preparation completes (or fails) when the script says, and it plays by the same rules as the
// real player (VideoPlayer.h): time moves with the frame clock, the frame shown is the frame of the
// time, the end-of-clip event comes at the length.
#include "Platform/Video/VideoPlayer.h"

#include <map>
#include <string>

namespace Platform::Video {

struct ScriptedClip {
    int64_t frameCount = 90;
    double frameRate = 30.0;
    int width = 1920;
    int height = 1080;
    bool hasAudio = true;
    // Frames after Prepare until the preparation ends: 0 ends it inside Prepare, a negative count
    // only when FinishPreparing or FailPreparing is called.
    int prepareFrames = 0;
    // Set: the preparation ends by failing with this reason (an error line, no event).
    std::string failure;
};

class ScriptedVideoPlayer final : public VideoPlayer {
public:
    // `script` serves every clip without a script of its own.
    explicit ScriptedVideoPlayer(Engine& engine, ScriptedClip script = {});
    ~ScriptedVideoPlayer() override;

    // The script of the clip named `clipName` (an asset's entry name or a file path).
    void SetScript(const std::string& clipName, ScriptedClip script);

    [[nodiscard]] bool IsPreparing() const { return m_preparing; }
    // End a waiting preparation now (no-ops when none waits).
    void FinishPreparing();
    void FailPreparing(std::string_view reason);

protected:
    void BeginPrepare(const ClipSource& source) override;
    void CloseClip() override;
    void Present(double seconds, Jump jump) override;
    [[nodiscard]] int64_t ShownFrame() const override;
    void PlaybackChanged(bool) override {}
    void VolumeChanged(float) override {}
    void TextureChanged() override {}
    void FrameTick() override;

private:
    void EndPreparing();

    ScriptedClip m_default;
    std::map<std::string, ScriptedClip> m_scripts;
    ScriptedClip m_clip; // of the clip being prepared or played
    bool m_preparing = false;
    int m_framesLeft = 0;
    double m_shownTime = 0.0;
};

} // namespace Platform::Video
