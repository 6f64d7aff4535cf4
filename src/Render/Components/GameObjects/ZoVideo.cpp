// The video element's playback: construction and render, the clip's arrival, play, A-B repeat,
// pause, resume, stop, the end of a run and destruction. The controls and subtitles are in
// ZoVideoControls.cpp.
//
// Sections: construction and render; clip arrival; play and A-B repeat; end of a run; pause, resume
// and stop; player controls; destruction.
#include "Render/Components/GameObjects/ZoVideo.h"

#include "Render/Components/EventHandlers/PointerHandler.h"
#include "Render/Components/GameObjects/ElementPlacement.h"
#include "Render/Components/GameObjects/ZoAudio.h"
#include "Render/LogLog.h"
#include "Render/Models/Db.h"
#include "Render/Models/Game.h"
#include "Render/Request.h"
#include "Render/Scenes/ZoScene/ZoScene.h"
#include "Render/Utils/Number.h"

#include "Platform/Core/Console.h"
#include "Platform/Core/Engine.h"
#include "Platform/Video/FfmpegVideoPlayer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace Render::Components::GameObjects {

namespace {

using Platform::Scene::Node;
using Structs::Game::IsBlank;

// One slot shared by all video elements; while it is empty, MakePlayer builds the FFmpeg player.
ZoVideo::PlayerFactory& Factory()
{
    static ZoVideo::PlayerFactory factory;
    return factory;
}

std::unique_ptr<Platform::Video::VideoPlayer> MakePlayer(Platform::Engine& engine)
{
    if (Factory())
        return Factory()(engine);
    return std::make_unique<Platform::Video::FfmpegVideoPlayer>(engine, ZoAudio::OutputDevice());
}

// The whole milliseconds of an action's text; none when blank or not a whole number.
std::optional<int> WholeMs(const Structs::Game::Text& text)
{
    // None is kept apart from 0 because the callers differ: a missing start time or A counts as 0,
    // a missing B means that the segment has no end of its own.
    if (!text || IsBlank(*text))
        return std::nullopt;
    return ZoElementConfig::ParseWhole(*text);
}

// The player's voice channel; unset or blank reads as full volume, as the sys commands read it.
float VoiceChannel()
{
    // A null, an object, an array or a failing lookup also reads as 1, so a broken setting doesn't
    // silence the video. A stored 0 does mute it.
    try {
        const std::optional<Models::Json> value = Models::Db::Get("sys.env.voice.1");
        if (!value || value->is_null() || value->is_object() || value->is_array())
            return 1;
        const std::string text = Utils::ScalarText(*value);
        return IsBlank(text) ? 1.0f : Utils::Float::FromString(text);
    } catch (const std::exception&) {
        return 1;
    }
}

} // namespace

// ---- construction and render ----------------------------------------------------------------------

ZoVideo::ZoVideo(Scenes::ZoScene& scene, const Element& record) : ZoGameObject(&scene, record)
{
    ++instanceCount;
    const std::string url = record.url.value_or("");
    // Subtitles are looked up once, by comparing the upload path with the url of the record. The
    // first material with that path ends the search, even if it has no subtitle list.
    if (const auto& materials = Models::Game::staticData.appMaterials)
        for (const Structs::Game::AppMaterial& material : *materials)
            if (material.upload.path && *material.upload.path == url) {
                if (const auto& cues = material.upload.meta.subtitleList)
                    subtitleList = ParseSubtitles(*cues, url);
                break;
            }
    InitAs("video");
    if (Mode() == "video")
        _VideoControlsSetup();
}

ZoVideo::~ZoVideo() = default;

// Returns the previous factory so that a caller can put it back. Players that exist already are
// not affected.
ZoVideo::PlayerFactory ZoVideo::SetPlayerFactory(PlayerFactory factory)
{
    return std::exchange(Factory(), std::move(factory));
}

void ZoVideo::MakeNode()
{
    Node& node = *_container.Get();
    rawImage = &node.AddComponent<Platform::Widgets::RawImage>();
    // An empty texture stands in until a clip is prepared; OnClip or OnPrepared then switches to
    // the render texture.
    if (const SpritePtr empty = Request::GetEmptySprite())
        rawImage->SetTexture(empty->texture);
    if (video) {
        Platform::Console::Warning(fmt::format("A video player already exists on {}; no new one is made", node.Name()));
        return;
    }
    // Without an engine `video` stays null, which is why the playback methods test it or go
    // through CheckCanPlay.
    Platform::Engine* engine = Platform::Engine::Current();
    if (!engine) {
        LogLog::Error(GetFormattedId() + ": a video needs a running engine; it shows nothing");
        return;
    }
    // The player draws into this bitmap and the raw image shows it, so both must be given the same
    // one.
    renderTexture = Platform::Image::MakeBitmap(RenderTextureWidth, RenderTextureHeight);
    video = MakePlayer(*engine);
    video->SetTargetTexture(renderTexture);
    // The end event drives repeats and completion for normal runs, and for A-B segments whose B
    // can't be seen.
    m_endHandler = video->EndReached().Add([this](Platform::Video::VideoPlayer& player) { DefaultOnComplete(player); });
}

void ZoVideo::Render(const PropsT&, bool, bool)
{
    const OwnNode own = EnsureOwnNode(*this, _container, canvasGroup);
    if (own == OwnNode::Ended)
        return;
    // Runs only when the node was just created, so later renders don't add a second player, click
    // handler or set of subtitle nodes.
    if (own == OwnNode::Made) {
        MakeNode();
        if (Mode() == "video") {
            InputEventsEnable();
            OnClick = [this](const Platform::Scene::PointerEventData&) { HandleVideoClick(); };
            if (auto* ref =
                    dynamic_cast<EventHandlers::AdapterRef<EventHandlers::PointerHandler>*>(pointerHandler.get()))
                if (EventHandlers::PointerHandler* adapter = ref->Get())
                    adapter->OnPointerClickHandler.Add(OnClick);
        }
        if (!subtitleList.empty())
            MakeSubtitleNodes();
    }
    // The clip may arrive after this element is gone. The token is tested first because
    // IsDestroyed may only be asked of an object that still exists.
    std::weak_ptr<int> alive = m_alive;
    Request::LoadVideoCallback(elementConfig.url,
                               [this, alive](std::shared_ptr<Platform::Archive::VideoClipAsset> clip) {
                                   if (!alive.expired() && !IsDestroyed())
                                       OnClip(clip);
                               });
    Node* node = _container.Get();
    if (!node)
        return; // ended by what the clip's arrival set off
    canvasGroup->SetBlocksRaycasts(hasClickEvent);
    canvasGroup->SetAlpha(elementConfig.alpha);
    node->Transform().SetSize({elementConfig.width, elementConfig.height});
    node->Transform().SetAnchoredPosition(CalcAnchoredPosition(elementConfig.x, elementConfig.y));
    ApplyAnglePivotFlipsAndVisibility(*this, *node);
    SetVideoControls();
}

// ---- clip arrival ---------------------------------------------------------------------------------

void ZoVideo::OnClip(const std::shared_ptr<Platform::Archive::VideoClipAsset>& clip)
{
    if (!video)
        return;
    // Playing state and position are read before SetClip replaces the clip, so that a clip for
    // another url can go on from the same place.
    const bool wasPlaying = video->IsPlaying();
    const int64_t frame = video->Frame();
    const std::string url = elementConfig.url;
    const bool urlChanged = _currentVideoUrl != url;
    _currentVideoUrl = url;
    video->SetClip(clip);
    // The player has this clip ready already, so there is no completion to wait for, and the
    // autoplay check runs at once.
    if (video->IsPrepared()) {
        RemovePrepareHandler();
        if (Platform::Widgets::RawImage* image = rawImage.Get())
            image->SetTexture(renderTexture);
        CheckVideoIsPreparedAndPlay();
        return;
    }
    // One handler per preparation: the same clip again waits for the handler it has.
    if (m_prepareHandler && m_preparingClip == clip)
        return;
    RemovePrepareHandler();
    // A null clip has still been given to the player, which leaves CheckCanPlay to refuse later
    // starts; there is nothing to prepare.
    if (!clip)
        return;
    m_preparingClip = clip;
    // Registered before Prepare is called, so a completion reported at once is not missed.
    m_prepareHandler =
        video->PrepareCompleted().Add([this, urlChanged, wasPlaying, frame](Platform::Video::VideoPlayer&) {
            // Detached before OnPrepared runs, so that a handler registered by something
            // OnPrepared sets off isn't removed with this one.
            RemovePrepareHandler();
            OnPrepared(urlChanged, wasPlaying, frame);
        });
    video->Prepare();
}

// Forgets the handler and the clip it waited for together, since OnClip compares both to recognise
// a preparation under way. Calling it with no handler is harmless.
void ZoVideo::RemovePrepareHandler()
{
    if (m_prepareHandler && video)
        video->PrepareCompleted().Remove(*m_prepareHandler);
    m_prepareHandler.reset();
    m_preparingClip.reset();
}

void ZoVideo::OnPrepared(bool urlChanged, bool wasPlaying, int64_t frame)
{
    if (Platform::Widgets::RawImage* image = rawImage.Get())
        image->SetTexture(renderTexture);
    if (urlChanged && wasPlaying) {
        // A translated clip goes on where the last one was, at most at its own last frame.
        video->SetFrame(std::clamp<int64_t>(frame, 0, std::max<int64_t>(video->FrameCount() - 1, 0)));
        video->Play();
        return;
    }
    if (urlChanged && !elementConfig.autoplay) {
        // Playing and pausing at once leaves the player standing at the first frame instead of
        // running.
        video->SetFrame(0);
        video->Play();
        video->Pause();
    }
    CheckVideoIsPreparedAndPlay();
}

void ZoVideo::CheckVideoIsPreparedAndPlay()
{
    // Limited to the time before mounting, so a later render doesn't start a finished or stopped
    // video again.
    if (_lifecycle == "beforeMount" && elementConfig.autoplay && !_isPlaying)
        Play(0);
    PostRender();
}

// ---- play and A-B repeat --------------------------------------------------------------------------

void ZoVideo::Invoke(const std::string& funcName, const Element& payload)
{
    // "currentTime" counts only as a whole number of milliseconds.
    const int startTime = WholeMs(payload.currentTime).value_or(0);
    // The callbacks stand in the order play, pause, resume, stop. Names that are none of these
    // fall through to the A-B test, and other names do nothing.
    if (InvokeMediaAction(funcName, {[this, startTime] { Play(startTime); }, [this] { Pause(); }, [this] { Resume(); },
                                     [this] { Stop(); }}))
        return;
    if (funcName == "abRepeat")
        ABRepeat(payload.abRepeat.a, payload.abRepeat.b);
}

// Clears only the flags and counters. The timer and the player are left alone, so Play and
// ABRepeat kill the timer themselves first.
void ZoVideo::Reset()
{
    _isABRepeat = false;
    _abRepeat = {};
    _abRepeatNeedSkipCheckComplete = false;
    m_segmentEndReached = false;
    _playCount = 0;
    _isPlaying = _isPause = _isStop = _isCompleted = false;
}

// Asked before a run starts and again after each delay, because the clip or the scene may have
// gone in between.
bool ZoVideo::CheckCanPlay() const
{
    const std::shared_ptr<Scenes::ZoScene> scene = GetScene();
    return video && video->HasClip() && !video->PrepareFailed() && scene && !scene->IsDestroyed();
}

bool ZoVideo::_ShouldRepeat() const
{
    // The callers count the finished run first. With repeat 2 the test holds after runs 1 and 2
    // and fails after run 3, so the video plays three times; 0 plays once and a negative value
    // repeats without end.
    return elementConfig.repeat < 0 || (elementConfig.repeat != 0 && elementConfig.repeat >= _playCount);
}

int64_t ZoVideo::_timeMsToFrame(int timeMs) const
{
    // Rounds down: 1500 ms at 25 frames a second is 37.5, so frame 37. Without a player the result
    // is 0.
    return static_cast<int64_t>(std::floor(timeMs / 1000.0 * (video ? video->FrameRate() : 0.0)));
}

int ZoVideo::AMs() const { return std::max(0, WholeMs(_abRepeat.a).value_or(0)); }

float ZoVideo::GetCalcVolume() const { return std::clamp(VoiceChannel() * elementConfig.volume, 0.0f, 1.0f); }

void ZoVideo::Play(int startTime)
{
    // Drops a delayed start or repeat still waiting; it would otherwise jump back into the new
    // run.
    _seq.Kill();
    Reset();
    if (!CheckCanPlay())
        return;
    // Set before the delay, not after it: _Play refuses to run without this flag, so a Stop during
    // the delay cancels the start. OnStart is likewise called before the delay.
    _isPlaying = true;
    if (OnStart)
        OnStart();
    startTime = std::max(0, startTime);
    if (elementConfig.delay <= 0)
        _Play(startTime);
    else
        _seq.Start(elementConfig.delay, [this, startTime] { _Play(startTime); });
}

void ZoVideo::_Play(int startTimeMs)
{
    if (!CheckCanPlay() || !_isPlaying || _isStop)
        return;
    // Repeat passes 0 for every kind of run; in A-B mode that is replaced by A here.
    if (_isABRepeat && _abRepeat.a && !IsBlank(*_abRepeat.a))
        startTimeMs = AMs();
    // Cleared for each run, so that the end of the clip can close the next segment as well.
    m_segmentEndReached = false;
    video->SetTime(std::max(0, startTimeMs) / 1000.0);
    // The volume is read again at each start, so a changed voice channel counts from the next run
    // or repeat.
    video->SetAudioTrackVolume(0, GetCalcVolume());
    RunPlayer(true);
}

void ZoVideo::ABRepeat(const Structs::Game::Text& a, const Structs::Game::Text& b)
{
    _seq.Kill();
    Reset();
    if (!CheckCanPlay())
        return;
    // Has to follow Reset, which would clear the segment and its flags again.
    _abRepeat = {a, b};
    _isPlaying = true;
    _isABRepeat = true;
    _abRepeatNeedSkipCheckComplete = true;
    // The player is held at A while a start delay runs.
    video->Pause();
    video->SetTime(AMs() / 1000.0);
    if (OnStart)
        OnStart();
    if (elementConfig.delay <= 0)
        _Play(0);
    else
        _seq.Start(elementConfig.delay, [this] { _Play(0); });
}

void ZoVideo::Repeat()
{
    // The wait uses the same timer as the start delay, so Play, ABRepeat, Stop and destruction all
    // cancel a pending repeat.
    if (CheckCanPlay())
        _seq.Start(elementConfig.repeatDelay, [this] { _Play(0); });
}

// ---- end of a run ---------------------------------------------------------------------------------

void ZoVideo::Update()
{
    try {
        UpdateProgressBarAndTimeText();
        UpdateSubtitle();
    } catch (const std::exception& error) {
        LogLog::Error(std::string("Error updating video: ") + error.what());
    }
    // The B test runs whatever the overlays did.
    try {
        if (_isABRepeat)
            CheckABRepeatComplete();
    } catch (const std::exception& error) {
        LogLog::Error(std::string("Error updating video: ") + error.what());
    }
}

bool ZoVideo::SegmentEndsAtClipEnd() const
{
    const std::optional<int> b = WholeMs(_abRepeat.b);
    if (!b)
        return true;
    // Must match the threshold in CheckABRepeatComplete, since this decides whether that check can
    // succeed. A threshold beyond the last frame, or a B not after A, leaves the end of the clip
    // to finish the segment.
    const int64_t threshold = static_cast<int64_t>(std::floor(static_cast<double>(_timeMsToFrame(*b)) * 0.99));
    return threshold > video->FrameCount() - 1 || AMs() >= *b;
}

void ZoVideo::CheckABRepeatComplete()
{
    if (!CheckCanPlay())
        return;
    const std::optional<int> b = WholeMs(_abRepeat.b);
    // Example: B at 10000 ms with 25 frames a second is frame 250, and 99 percent of it rounds
    // down to 247, so B counts as reached from frame 246. Without B the threshold is 0, the wait
    // flag set at the start never clears, and the segment ends in DefaultOnComplete.
    const int64_t threshold = b ? static_cast<int64_t>(std::floor(static_cast<double>(_timeMsToFrame(*b)) * 0.99)) : 0;
    const int64_t current = video->Frame();
    // After a jump to A the player may still report a frame past B: wait until it has been seen
    // before the threshold.
    if (_abRepeatNeedSkipCheckComplete)
        _abRepeatNeedSkipCheckComplete = current + 1 >= threshold;
    if (current + 1 < threshold || _abRepeatNeedSkipCheckComplete)
        return;
    ReachB();
}

void ZoVideo::ReachB()
{
    // The player may run on to the end of the clip during the repeat delay; this flag keeps
    // DefaultOnComplete from counting the same run twice.
    m_segmentEndReached = true;
    ++_playCount;
    if (OnEachComplete)
        OnEachComplete();
    // The callback may have destroyed the element, so this is tested again after each one before
    // members are used.
    if (IsDestroyed())
        return;
    if (_ShouldRepeat()) {
        // The player runs on past B until the repeat delay has passed.
        _abRepeatNeedSkipCheckComplete = true;
        Repeat();
        return;
    }
    if (OnComplete)
        OnComplete();
    if (IsDestroyed() || !video)
        return;
    const int a = AMs();
    _isPlaying = false;
    _isABRepeat = false;
    _isCompleted = true;
    // A finished segment is left paused at A, not at B.
    video->Pause();
    video->SetTime(a / 1000.0);
    ShowPausedInModeVideo();
}

void ZoVideo::ShowPausedInModeVideo()
{
    if (Mode() != "video")
        return;
    isVideoPaused = true;
    UpdateUIVisibility();
}

void ZoVideo::DefaultOnComplete(Platform::Video::VideoPlayer& player)
{
    // Ignores an end reported by a player this element doesn't hold.
    if (&player != video.get())
        return;
    if (_isABRepeat) {
        // A segment whose B can never be seen (blank, past the end, not after A) ends at the end of
        // the clip, once per run, so that it repeats and completes instead of standing there.
        if (!m_segmentEndReached && SegmentEndsAtClipEnd())
            ReachB();
        return;
    }
    ++_playCount;
    // Remembered before the callbacks, so OnComplete goes by the state at the end of the clip even
    // if OnEachComplete changes it.
    const bool playing = _isPlaying;
    if (playing && OnEachComplete)
        OnEachComplete();
    if (IsDestroyed())
        return;
    // The repeat is scheduled even when the element wasn't playing, but _Play then turns it down.
    if (_ShouldRepeat()) {
        Repeat();
        return;
    }
    if (playing && OnComplete)
        OnComplete();
    if (IsDestroyed())
        return;
    _isPlaying = false;
    _isCompleted = true;
    ShowPausedInModeVideo();
}

// ---- pause, resume and stop -----------------------------------------------------------------------

void ZoVideo::Pause()
{
    PauseOrResumeMedia(CheckCanPlay(), Pausing::Pause, [this] { RunPlayer(false); });
}

void ZoVideo::Resume()
{
    PauseOrResumeMedia(CheckCanPlay(), Pausing::Resume, [this] { RunPlayer(true); });
}

void ZoVideo::Stop()
{
    // The timer and flags are cleared before the playability test, so a waiting start is cancelled
    // even when there is no clip. OnStop is called only when the player could play.
    _seq.Kill();
    _isABRepeat = false;
    _abRepeat = {};
    _abRepeatNeedSkipCheckComplete = false;
    _playCount = 0;
    _isPlaying = _isPause = _isCompleted = false;
    _isStop = true;
    if (!CheckCanPlay())
        return;
    if (OnStop)
        OnStop();
    // Stopping pauses the player where it is; the position isn't set back.
    RunPlayer(false);
}

// ---- player controls ------------------------------------------------------------------------------

void ZoVideo::RunPlayer(bool playing)
{
    if (!video)
        return;
    if (playing)
        video->Play();
    else
        video->Pause();
    isVideoPaused = !playing;
    UpdateUIVisibility();
}

// Acts on the player alone: `_isPlaying` and the other run flags stay as they are.
void ZoVideo::PlayVideo() { RunPlayer(true); }

void ZoVideo::PauseVideo() { RunPlayer(false); }

void ZoVideo::RewindVideo()
{
    if (video)
        video->SetTime(std::max(0.0, video->Time() - 5.0));
}

void ZoVideo::SkipVideo()
{
    if (video)
        video->SetTime(std::min(video->Length(), video->Time() + 5.0));
}

void ZoVideo::HandleVideoClick()
{
    if (Mode() == "video" && videoControlsUI.Get())
        SetUIVisibility(!ControlsShown());
}

void ZoVideo::UpdateUIVisibility()
{
    if (_container.Get() && progressBarBackground.Get())
        SetUIVisibility(ControlsShown());
}

std::string ZoVideo::FormatTime(double seconds)
{
    // Example: 3725.9 seconds becomes 3725, shown as 01:02:05. Negative values and NaN show as
    // 00:00:00.
    const auto whole = static_cast<int64_t>(std::max(0.0, std::floor(seconds)));
    return fmt::format("{:02}:{:02}:{:02}", whole / 3600, whole / 60 % 60, whole % 60);
}

// ---- destruction ----------------------------------------------------------------------------------

void ZoVideo::OnDestroyed()
{
    // Balances the count raised in the constructor.
    --instanceCount;
    LogLog::Debug(fmt::format("Destroying ZoVideo instance. Current count: {}", instanceCount));
    ZoGameObject::OnDestroyed();
    _controlsUIElementsConfig.clear();
    subtitleList.clear();
    Node::Destroy(videoControlsUI);
    for (auto& [name, node] : _controlsUIElements)
        Node::Destroy(node);
    _controlsUIElements.clear();
    if (Node* node = _container.Get())
        node->Destroy();
    // Has to come before the player is released, because the handler is removed through it.
    RemovePrepareHandler();
    video.reset();
    renderTexture.reset();
    // A waiting start or repeat holds a pointer to this element, so it must not fire any more.
    _seq.Kill();
}

} // namespace Render::Components::GameObjects
