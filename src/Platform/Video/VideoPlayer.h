#pragma once
// Video playback: one clip at a time, prepared, played and paused on the frame clock, its pictures
// shown in a texture and its first audio track played through the mixer.
//
// `VideoPlayer` is the interface the player's code uses, and it keeps the playback rules every
// backend shares; a backend (FfmpegVideoPlayer, ScriptedVideoPlayer) opens the clip and shows the
// frame of a time. Everything runs on the main thread.
//
// - Clip: an asset of an archive (its bytes are shared, not copied) or a file. Setting the clip it
//   already has does nothing; another clip (or none) drops the old one: not prepared, not playing,
//   time 0.
// - Prepare: opens the clip. The prepare-completed event follows on the main thread through the
//   engine's main queue (never inside the call). A clip that cannot be played is logged as one
//   error line naming it and why; the event never comes and nothing is shown. Preparing again
//   while preparing, prepared or failed does nothing.
// - Play: plays from the current time; before preparation it prepares and starts once prepared; at
//   the end of the clip it starts again from 0. Pause keeps the time.
// - Time: while playing it moves by the frame clock's unscaled delta in the engine's first frame
//   step, so on the headless clock the frame shown after n frames is known exactly. When it
//   reaches the length the player stops there (last frame shown, time = length) and the
//   end-of-clip event follows through the main queue, carrying the player.
// - Time and frame can be set at any time (before preparation they apply once prepared); a set
//   frame is exact. Values outside the clip are clamped to it.
// - Frame count, frame rate and length (frame count / frame rate) are 0 until prepared.
// - Texture: the target texture, when one is set; the picture is fitted into it keeping its
//   aspect (black bars). Without one the player shows into a texture of the clip's own size,
//   made when it is prepared.
// - Audio track 0 plays through the mixer at its volume (0..1, default 1); a clip without sound
//   plays silently.
//
// Events are lists of handlers called with the player, in the order added; a handler that throws
// is logged and the others still run. Handlers may destroy the player: an event is never delivered
// by a player that is gone, nor for a clip that was replaced in the meantime.
#include "Platform/Archive/Asset.h"
#include "Platform/Core/Engine.h"
#include "Platform/Image/Bitmap.h"
#include "Platform/Widgets/Listeners.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Platform::Video {

// What a backend knows of a prepared clip.
struct ClipInfo {
    int64_t frameCount = 0;
    double frameRate = 0.0; // frames per second
    int width = 0;          // of the picture, in pixels
    int height = 0;
    bool hasAudio = false;
};

// Where a clip comes from: exactly one of asset and file is set.
struct ClipSource {
    std::shared_ptr<const Archive::VideoClipAsset> asset;
    std::filesystem::path file;
    std::string name; // for messages: the asset's entry name or the file path

    [[nodiscard]] bool Empty() const { return !asset && file.empty(); }
    friend bool operator==(const ClipSource& a, const ClipSource& b) { return a.asset == b.asset && a.file == b.file; }
};

// How a backend reaches a time: Seek for a jump (set time, set frame, a restart), Continue while
// playing on from the frame shown.
enum class Jump { Seek, Continue };

class VideoPlayer {
public:
    using Event = Widgets::Listeners<VideoPlayer&>;

    virtual ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // A null asset or an empty path leaves the player without a clip.
    void SetClip(std::shared_ptr<const Archive::VideoClipAsset> clip);
    void SetClipFile(const std::filesystem::path& path);
    [[nodiscard]] bool HasClip() const { return !m_source.Empty(); }
    [[nodiscard]] const std::string& ClipName() const { return m_source.name; }

    void Prepare();
    [[nodiscard]] bool IsPrepared() const { return m_state == State::Prepared; }
    // The clip could not be played (its error line was written); it stays so until another clip.
    [[nodiscard]] bool PrepareFailed() const { return m_state == State::Failed; }
    [[nodiscard]] Event& PrepareCompleted() { return m_prepareCompleted; }

    void Play();
    void Pause();
    [[nodiscard]] bool IsPlaying() const { return m_playing; }

    // Seconds into the clip.
    [[nodiscard]] double Time() const { return m_time; }
    void SetTime(double seconds);
    // The index of the frame shown (0 before one is).
    [[nodiscard]] int64_t Frame() const;
    void SetFrame(int64_t frame);

    [[nodiscard]] int64_t FrameCount() const { return IsPrepared() ? m_info.frameCount : 0; }
    [[nodiscard]] double FrameRate() const { return IsPrepared() ? m_info.frameRate : 0.0; }
    // Seconds: frame count / frame rate.
    [[nodiscard]] double Length() const;
    // The picture's size in pixels (0 until prepared).
    [[nodiscard]] int Width() const { return IsPrepared() ? m_info.width : 0; }
    [[nodiscard]] int Height() const { return IsPrepared() ? m_info.height : 0; }

    // Only track 0 is played: other tracks are ignored (their volume reads 0).
    void SetAudioTrackVolume(int track, float volume);
    [[nodiscard]] float AudioTrackVolume(int track) const;

    void SetTargetTexture(Image::BitmapPtr texture);
    // The target texture, or the player's own one (null until prepared when no target is set).
    [[nodiscard]] Image::BitmapPtr Texture() const { return m_target ? m_target : m_ownTexture; }

    [[nodiscard]] Event& EndReached() { return m_endReached; }

protected:
    // The engine must outlive the player: its clock paces playback and its main queue carries the
    // events.
    explicit VideoPlayer(Engine& engine);

    // Starts opening `source`; calls CompletePrepare or FailPrepare, inside the call or on a later
    // frame.
    virtual void BeginPrepare(const ClipSource& source) = 0;
    // Drops the open clip (also one still preparing).
    virtual void CloseClip() = 0;
    // Shows the frame of `seconds` (0..length) in Texture().
    virtual void Present(double seconds, Jump jump) = 0;
    // The index of the frame shown.
    [[nodiscard]] virtual int64_t ShownFrame() const = 0;
    // Playback started or stopped (for the sound); Time() is the current time.
    virtual void PlaybackChanged(bool playing) = 0;
    // The volume of track 0 changed.
    virtual void VolumeChanged(float volume) = 0;
    // Texture() is another texture now.
    virtual void TextureChanged() = 0;
    // Once every frame, before the time moves.
    virtual void FrameTick() {}

    void CompletePrepare(const ClipInfo& info);
    void FailPrepare(std::string_view reason);

private:
    enum class State { Idle, Preparing, Prepared, Failed };

    void Replace(ClipSource source);
    void Tick();
    void StartPlaying();
    void StopPlaying();
    void PostEvent(Event VideoPlayer::*event);
    void ApplyPosition(double seconds);
    [[nodiscard]] double TimeOfFrame(int64_t frame) const;

    Engine& m_engine;
    Engine::HookId m_hook;
    std::shared_ptr<int> m_alive; // events posted hold it weakly
    ClipSource m_source;
    uint64_t m_generation = 0; // counts clip changes, so an event of an old clip is dropped
    State m_state = State::Idle;
    ClipInfo m_info;
    bool m_playing = false;
    bool m_playWhenPrepared = false;
    double m_time = 0.0;
    // A time or frame set before preparation, applied once prepared.
    std::optional<double> m_pendingTime;
    std::optional<int64_t> m_pendingFrame;
    float m_volume = 1.0f;
    Image::BitmapPtr m_target;
    Image::BitmapPtr m_ownTexture;
    Event m_prepareCompleted;
    Event m_endReached;
};

} // namespace Platform::Video
