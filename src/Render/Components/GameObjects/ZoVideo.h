#pragma once
// The "video" element: one clip played into a render texture of 1920 x 1080 pixels that a raw image
// on the element's own node ("video:<id>:<scene id>", with a canvas group) shows.
//
// Playback (ZoVideo.cpp): the clip of the record's `url` is loaded on every render and handed to the
// engine's video player; it plays from a given time after the start delay, repeats after the repeat
// delay (`repeat` n >= 1: n + 1 runs, 0: one run, negative: endless), loops between an A and a B
// point (A-B repeat), pauses, resumes and stops, and takes its volume from the player's "voice"
// channel when a run starts. A re-render that brings another URL (a translated clip) goes on at the
// frame it had reached. Start, pause, resume, stop, each-complete and complete reach the bind jobs
// through the base's event actions.
//
// Controls and subtitles (ZoVideoControls.cpp): in mode "video" the element carries player controls
// (progress bar, time text, play, pause, rewind and skip buttons) laid out on a 1920 x 1080 design
// frame scaled with the element, shown and hidden by a tap on the video; any video whose material
// has subtitle cues shows the cue lines of the current time in a dark box above its bottom edge.
//
// Ownership: the element owns its player, its render texture and its nodes; destruction releases
// them all. The player comes from the factory set with SetPlayerFactory (by default the FFmpeg
// backend over ZoAudio's output device). Clips that are not delivered (web addresses, missing
// entries) or do not prepare (not a video, truncated, empty) leave the element without a playable
// clip: every action does nothing, no event is raised and nothing is shown. Main thread only.
#include "Render/Components/GameObjects/MediaTimer.h"
#include "Render/Components/GameObjects/ZoGameObject.h"
#include "Render/Structs/Game/Material.h"

#include "Platform/Image/Bitmap.h"
#include "Platform/Render/Color.h"
#include "Platform/Video/VideoPlayer.h"
#include "Platform/Widgets/CanvasGroup.h"
#include "Platform/Widgets/Graphic.h"
#include "Platform/Widgets/Listeners.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform {
class Engine;
}

namespace Render::Components::GameObjects {

class ZoVideo : public ZoGameObject {
public:
    using PlayerFactory = std::function<std::unique_ptr<Platform::Video::VideoPlayer>(Platform::Engine&)>;

    // One row of the controls' layout table, in design pixels of the 1920 x 1080 frame from its top
    // left. Only left, top, width and height are applied; the rest records what the controls are
    // made with.
    struct ControlsUIElement {
        float left = 0;
        float top = 0;
        float width = 0;
        float height = 0;
        int fontSize = 0;
        int backgroundColor = 0; // 0xRRGGBB
        std::string color;
        std::string url;
    };

    // A parsed subtitle cue: seconds into the clip and the lines shown under each locale.
    struct SubtitleCue {
        double start = 0;
        double end = 0;
        std::vector<std::string> lines;
        // Per locale (lower case, "_" for "-"): line index -> replacement.
        std::map<std::string, std::map<size_t, std::string>> translations;
    };

    // Design constants of the subtitles, multiplied by the element's scale.
    static constexpr int baseSubtitleFontSize = 40;
    static constexpr int baseSubtitleBottomSpacing = 40;
    static constexpr int baseSubtitleTxtAndBgSpacing = 16;
    static constexpr int RenderTextureWidth = 1920;
    static constexpr int RenderTextureHeight = 1080;

    ZoVideo(Scenes::ZoScene& scene, const Element& record);
    ~ZoVideo() override;

    // Replaces the maker of the players of later elements (an empty one restores the FFmpeg
    // backend); the previous maker.
    static PlayerFactory SetPlayerFactory(PlayerFactory factory);
    [[nodiscard]] static int InstanceCount() { return instanceCount; }

    void Render(const PropsT& propsT, bool forTranslate, bool stopAllAnimations) override;
    void Update() override;
    void OnDestroyed() override;
    void Invoke(const std::string& funcName, const Element& payload) override;

    // ---- playback (ZoVideo.cpp)
    // Milliseconds into the clip (negative: 0).
    void Play(int startTime);
    // Whole milliseconds as the action passes them; a blank or negative A is 0.
    void ABRepeat(const Structs::Game::Text& a, const Structs::Game::Text& b);
    void Pause();
    void Resume();
    void Stop();
    // Clears the A-B state, the play count and the play flags.
    void Reset();
    // A player with a clip that has not failed to prepare, and a scene that still lives.
    [[nodiscard]] bool CheckCanPlay() const;
    // (first number of "sys.env.voice.1", 1 when unset) x the element's volume, limited to 0..1.
    [[nodiscard]] float GetCalcVolume() const;
    // "hh:mm:ss" of whole seconds.
    [[nodiscard]] static std::string FormatTime(double seconds);

    // The player-control actions: they act on the player alone (no play flags, no events).
    void PlayVideo();
    void PauseVideo();
    void RewindVideo();
    void SkipVideo();
    void HandleVideoClick();
    void UpdateUIVisibility();

    // ---- controls and subtitles (ZoVideoControls.cpp)
    void SetUIVisibility(bool visible);
    void SetVideoControls();
    void UpdateProgressBarAndTimeText();
    void UpdateSubtitle();
    void AdjustSubtitleTxtAndBg();
    // min(width / 1920, height / 1080) of the element.
    [[nodiscard]] float CalculateScale() const;
    // The exact form "hh:mm:ss,fff"; none for any other text.
    [[nodiscard]] static std::optional<double> TimeStringToSeconds(std::string_view text);
    // The cues of a material's list; a cue with a time of another form is skipped with an error
    // line naming it.
    [[nodiscard]] static std::vector<SubtitleCue>
    ParseSubtitles(const std::vector<Structs::Game::AppMaterialUploadMetaSubtitleList>& list, const std::string& url);
    [[nodiscard]] static Platform::Color ColorFromInt(int rgb);

    // ---- state, for callers and tests
    [[nodiscard]] Platform::Video::VideoPlayer* GetPlayer() const { return video.get(); }
    [[nodiscard]] bool IsPlaying() const { return _isPlaying; }
    [[nodiscard]] bool IsPaused() const { return _isPause; }
    [[nodiscard]] bool IsVideoPaused() const { return isVideoPaused; }
    [[nodiscard]] bool IsABRepeat() const { return _isABRepeat; }
    [[nodiscard]] int PlayCount() const { return _playCount; }
    [[nodiscard]] const std::vector<SubtitleCue>& Subtitles() const { return subtitleList; }
    [[nodiscard]] Platform::Image::BitmapPtr RenderTexture() const { return renderTexture; }
    [[nodiscard]] Platform::Widgets::RawImage* GetRawImage() const { return rawImage.Get(); }
    // Null when the element has no such control (mode other than "video", or destroyed).
    [[nodiscard]] Platform::Scene::Node* Control(const std::string& name) const;
    [[nodiscard]] Platform::Scene::Node* SubtitleBox() const { return subtitleBgGameObject.Get(); }
    [[nodiscard]] Platform::Scene::Node* SubtitleText() const { return subtitleTxtGameObject.Get(); }

private:
    void MakeNode();
    void OnClip(const std::shared_ptr<Platform::Archive::VideoClipAsset>& clip);
    void OnPrepared(bool urlChanged, bool wasPlaying, int64_t frame);
    void RemovePrepareHandler();
    void CheckVideoIsPreparedAndPlay();
    void _Play(int startTimeMs);
    void Repeat();
    void DefaultOnComplete(Platform::Video::VideoPlayer& player);
    void CheckABRepeatComplete();
    // The player plays or pauses, and the controls follow.
    void RunPlayer(bool playing);
    void ShowPausedInModeVideo();
    void ReachB();
    // A and B in milliseconds; A is 0 when blank or negative.
    [[nodiscard]] int AMs() const;
    [[nodiscard]] int64_t _timeMsToFrame(int timeMs) const;
    // The B test can never fire in this segment, so the end of the clip stands for B.
    [[nodiscard]] bool SegmentEndsAtClipEnd() const;
    [[nodiscard]] bool _ShouldRepeat() const;

    void _VideoControlsSetup();
    void MakeSubtitleNodes();
    Platform::Scene::Node* CreateUIElement(const std::string& name, Platform::Color color);
    Platform::Scene::Node* CreateTextElement(const std::string& name, const std::string& text, int fontSize,
                                             Platform::Color color);
    Platform::Scene::Node* CreateButton(const std::string& name, const std::string& resource, Action onClick);
    void _VideoControlsBindDefaultPointerHandler(Platform::Scene::Node& node);
    [[nodiscard]] bool ControlsShown() const;

    MediaTimer _seq;
    Platform::Scene::ComponentRef<Platform::Widgets::RawImage> rawImage;
    Platform::Scene::ComponentRef<Platform::Widgets::CanvasGroup> canvasGroup;
    std::unique_ptr<Platform::Video::VideoPlayer> video;
    Platform::Image::BitmapPtr renderTexture;
    Platform::Scene::NodeHandle subtitleBgGameObject;
    Platform::Scene::NodeHandle subtitleTxtGameObject;
    std::vector<SubtitleCue> subtitleList;
    static inline int instanceCount = 0;
    bool _isABRepeat = false;
    Structs::Game::ABRepeat _abRepeat;
    bool _abRepeatNeedSkipCheckComplete = false;
    // B (or the end of the clip standing for it) was reached in the current run of the segment.
    bool m_segmentEndReached = false;
    std::string _currentVideoUrl;
    // The prepare-completed handler of the clip being prepared, and that clip.
    std::optional<Platform::Widgets::ListenerId> m_prepareHandler;
    std::shared_ptr<Platform::Archive::VideoClipAsset> m_preparingClip;
    Platform::Widgets::ListenerId m_endHandler = 0;
    Platform::Scene::NodeHandle videoControlsUI;
    std::vector<std::pair<std::string, ControlsUIElement>> _controlsUIElementsConfig;
    std::map<std::string, Platform::Scene::NodeHandle> _controlsUIElements;
    Platform::Scene::NodeHandle progressBarBackground, progressBar, timeText, playButton, pauseButton, rewindButton,
        skipButton;
    bool isVideoPaused = true;
    // Read by the loader's callback, which may come after the element is gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace Render::Components::GameObjects
