#pragma once
// The "music", "sound" and "voice" elements: one clip played on an audio source that lives outside
// every scene, so that music goes on across scene changes.
//
// Ownership: every audio element is kept by `Render::App::audios` (the scene that made it does not
// keep it) until `_Stop` ends it while its scene is no longer current, a later element of the same
// scene and id replaces it, or `App::Init` destroys them all. `App::UrlZoAudioDic` names one living
// element per URL. Elements of one URL share one output (a node "ZoAudio:" + kind + "-" + id and
// its source), which goes with the last of them.
//
// Sharing: the element that last started the shared clip is its starter. `Play` stops the other
// sharers without events and without touching the source, so only the starter's repeats, fades,
// events, pause, resume, stop and volume follow the clip, and a sharer never started leaves
// another's play alone.
//
// Timing: the start delay is the source's own delayed play, which keeps one pending delay per
// source (a new play replaces it, a stop ends it, a pause freezes it); the source reads as playing
// from the request on. Every frame `Update` posts one `HandlerUpdete` step to the main queue, which
// runs after the update pass; the end of a play is seen there through the source's playing flag.
//
// Output: sources come from the process-wide audio device given to `SetOutputDevice`; without one
// every element stays silent (no clip can play, no event).
#include "Render/Scenes/Jobs/Sys/IAudioChannel.h"
#include "Render/Components/GameObjects/ZoGameObject.h"

#include "Platform/Audio/AudioDevice.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Render::Components::GameObjects {

struct ZoAudioConfig {
    std::string url;
    float volume = 1;
    float newVolume = 1;
    float delay = 0; // seconds
    int repeat = 1;  // total plays; 0 one play, negative endless
    float repeatDelay = 0;
    bool autoplay = false;
    bool isPlaying = false;
    bool fadeInIsActive = false;
    float fadeInDuration = 0; // seconds
    bool fadeOutIsActive = false;
    float fadeOutDuration = 0; // seconds
    Structs::Game::List<std::string> stopTypeList, stopList, resumeList, pauseList;

    [[nodiscard]] static ZoAudioConfig From(const Structs::Game::Element& record);
};

class ZoAudio : public ZoGameObject,
                public Scenes::Jobs::Sys::IAudioChannel,
                public std::enable_shared_from_this<ZoAudio> {
public:
    using ElementPtr = std::shared_ptr<ZoGameObject>;

    // The factory's maker: null for a record with a blank `url`. Registers the element, then
    // renders it (which may autoplay).
    [[nodiscard]] static ElementPtr Create(Scenes::ZoScene& scene, const Element& record);
    // Not registered and not rendered: use Create.
    ZoAudio(Scenes::ZoScene& scene, const Element& record);
    ~ZoAudio() override;

    static void SetOutputDevice(Platform::Audio::AudioDevice* device);
    [[nodiscard]] static Platform::Audio::AudioDevice* OutputDevice();

    [[nodiscard]] static std::shared_ptr<ZoAudio> GetZoAudioBySceneIdAndCid(const std::string& sceneId,
                                                                           const std::string& cid);
    [[nodiscard]] static std::shared_ptr<ZoAudio> GetZoAudioByUrl(const std::string& url);
    // Destroys the first registered element of that scene and id and unregisters it.
    static void RemoveFromApp(const std::string& sceneId, const std::string& cid);

    void SetConfig() override;
    void Render(const PropsT& propsT, bool forTranslate, bool stopAllAnimations) override;
    void Update() override;
    void OnDestroyed() override;
    void Invoke(const std::string& funcName, const Element& payload) override;
    void PatchConfig(const Element& newConfig) override;
    // A clip that could not be loaded never plays, so it counts as done (autoplay's voice test).
    [[nodiscard]] bool IsCompleted() const override;

    void Play();
    void Pause();
    void Resume();
    void Stop();
    void _Stop();
    // The current volume of the source while this element is its starter (limited to 0..1);
    // newVolume is unchanged.
    void SetVolume(float volume) override;
    // The clip sounds and this element started it (the one a save keeps as playing).
    [[nodiscard]] bool IsSourcePlaying() const override;
    void TryPlay();
    [[nodiscard]] bool CheckCanPlay() const;
    void Reset();
    // One frame step (what Update posts).
    void HandlerUpdete();

    [[nodiscard]] const ZoAudioConfig& AudioConfig() const { return _audioConfig; }
    [[nodiscard]] bool IsPlaying() const { return _isPlaying; }
    [[nodiscard]] bool IsPaused() const { return _isPause; }
    [[nodiscard]] bool IsStopped() const { return _isStop; }
    [[nodiscard]] int PlayCount() const { return _playCount; }
    // The shared source; null before the first render, when no device is set, and once destroyed.
    [[nodiscard]] Platform::Audio::AudioSource* GetAudioSource() const;
    // This element started the shared clip last.
    [[nodiscard]] bool IsStarter() const;

private:
    struct Output;

    void Register();
    // The first living registered element that holds this output.
    [[nodiscard]] static std::shared_ptr<ZoAudio> HolderOf(const Output& output);
    void TakeOver();
    void _Play(float delay);
    void DefaultOnComplete();
    // The record's pause, resume, stop-type and stop lists, in that order, each as an audio job on
    // the other registered audio objects.
    void RunLists();
    // The source while this element is its starter, else null.
    [[nodiscard]] Platform::Audio::AudioSource* OwnSource() const;
    void SetSourceVolume(float volume);

    float _fadeInElapsedTime = 0;
    float _fadeOutElapsedTime = 0;
    ZoAudioConfig _audioConfig;
    std::shared_ptr<Output> output;
    bool _isZoAudioNotDestory = false;
    bool loadFailed = false;
    std::string sceneId; // kept: the scene may be gone while the element still plays
};

} // namespace Render::Components::GameObjects
