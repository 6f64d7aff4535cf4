#pragma once
// The "spine" element: a skeletal animation drawn by the skeleton runtime's graphic on the child
// node "spine" of the element's own node ("spine:<id>:<scene id>", with a canvas group).
//
// The record lists one animation per track (`anims`), skins to combine (`skins`), a time scale, a
// default mix and a repeat count. Play starts the tracks after the start delay; each track counts
// its completed loops and ends after its repeats (holding its last pose, or mixing out for
// "disappear"); a changed animation of a looping track takes over at its next completion. Pause and
// resume save and restore the track times. Track 0 alone raises each-complete and complete. The
// element has no per-frame update: the graphic steps itself by the scaled frame time
// (`SkeletonGraphic::AddFrameHook`, added once by whoever runs the engine).
//
// Skeleton data is built from the loader's files when they arrive; the same files handed again by
// a later render (the loader gives the same objects) keep the built data, so the running skeleton
// and its tracks go on. Unknown animation and skin names are skipped (the runtime logs them); a
// switch to an unknown animation leaves the track as it is. The skins and anims read by "setSkin",
// "play" and "addDelArrayList" are the record's current lists.
#include "Render/Components/GameObjects/MediaTimer.h"
#include "Render/Components/GameObjects/ZoGameObject.h"

#include "Platform/Skeleton/SkeletonGraphic.h"
#include "Platform/Widgets/CanvasGroup.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Render {
struct SkeletonFiles;
}

namespace Render::Components::GameObjects {

class ZoSpine : public ZoGameObject, public std::enable_shared_from_this<ZoSpine> {
public:
    using ElementAnim = Structs::Game::ElementAnim;
    using TrackEntry = Platform::Skeleton::TrackEntry;

    // Sets, switches and clears the tracks of the animation state and saves their times.
    class TrackHandler {
    public:
        explicit TrackHandler(ZoSpine& zoSpine) : _zoSpine(zoSpine) {}
        void InitTracks();
        void SetTrack(const ElementAnim& anim);
        void TrackSwitchAnim(const ElementAnim& anim);
        void ClearTrack(int track, bool clearGhosting);
        void ClearTrackWithEmptyToUnusedTracks();
        void ClearTrackPreviousCompleteEvent(int track);
        void ClearTracks();
        void RecordTrackPlayTimes();
        void RestoreTrackPlayTimes();
        [[nodiscard]] bool HasCompletedRepeats(const ElementAnim& anim, const TrackEntry& entry) const;

    private:
        void Listen(TrackEntry& entry);
        ZoSpine& _zoSpine;
    };

    // Turns track completions into counts and element events.
    class TrackEvents {
    public:
        explicit TrackEvents(ZoSpine& zoSpine) : _zoSpine(zoSpine) {}
        void HandleTrackComplete(TrackEntry& entry);
        void AddTrackRepeatCount(const TrackEntry& entry);
        void HandleSpineEachComplete();
        void HandleTrackFinish(const ElementAnim& anim, TrackEntry& entry);
        void HandleSpineComplete();

    private:
        ZoSpine& _zoSpine;
    };

    ZoSpine(Scenes::ZoScene& scene, const Element& record);
    ~ZoSpine() override;

    void Render(const PropsT& propsT, bool forTranslate, bool stopAllAnimations) override;
    void OnDestroyed() override;
    void Invoke(const std::string& funcName, const Element& payload) override;
    void PatchConfig(const Element& newConfig) override;
    void ExecHandoffConfigActions() override;

    void Play();
    void Pause();
    void Resume();
    void Stop();
    void SetSkin();
    void SetDefaultMix();
    void SetMix(const Element& payload);
    void SetTimeScale();
    void AutoPlayIfEnabled();
    [[nodiscard]] bool CheckCanPlay() const;
    // Seconds: a blank text or one that is not a decimal gives 1, else the milliseconds / 1000.
    [[nodiscard]] static float GetMixDuration(const Structs::Game::Text& text);
    [[nodiscard]] float GetSpineMixTime() const;

    // Null until the first skeleton data arrived (and after destruction).
    [[nodiscard]] Platform::Skeleton::SkeletonGraphic* GetSkeletonGraphic() const { return skelG.Get(); }
    [[nodiscard]] Platform::Scene::NodeHandle GetSpineNode() const { return spineGameObj; }
    [[nodiscard]] bool IsPlaying() const { return _isPlaying; }
    [[nodiscard]] bool IsPaused() const { return _isPause; }
    [[nodiscard]] int PlayCount() const { return _playCount; }
    [[nodiscard]] const std::vector<std::string>& CurrentSkins() const { return _currSkins; }

private:
    friend class TrackHandler;
    friend class TrackEvents;

    void OnSkeletonData(const std::shared_ptr<SkeletonFiles>& files);
    // The data built from the files, kept while the same files come again; null when none.
    Platform::Skeleton::SkeletonDataPtr DataFrom(const std::shared_ptr<SkeletonFiles>& files);
    void ApplySpineLayout(const Platform::Skeleton::SkeletonData& data);
    void HandleBeforeMount();
    void ShowFirstFrame();
    void ResetSpineState();
    void PlayWithDelay(float delay);
    void ExecutePlay();
    [[nodiscard]] Platform::Skeleton::AnimationState* State() const;
    [[nodiscard]] Platform::Skeleton::Skeleton* GetSkeleton() const;
    [[nodiscard]] const std::vector<ElementAnim>& Anims() const;
    [[nodiscard]] const std::vector<std::string>& Skins() const;
    [[nodiscard]] int TrackRepeat(const ElementAnim& anim) const;

    TrackHandler trackHandler{*this};
    TrackEvents trackEvents{*this};
    Platform::Scene::NodeHandle spineGameObj;
    Platform::Scene::ComponentRef<Platform::Skeleton::SkeletonGraphic> skelG;
    Platform::Scene::ComponentRef<Platform::Widgets::CanvasGroup> canvasGroup;
    MediaTimer _seq;
    std::vector<std::string> _currSkins;
    std::map<int, int> trackPlayCounts;
    std::map<int, float> trackPauseTimes;
    std::set<int> currentUsedTrackIds;
    bool _isInitSkin = false;

    // What the kept data was built from (see DataFrom).
    std::shared_ptr<const void> m_builtFromSkeleton;
    std::string m_builtFromAtlas;
    std::vector<Platform::Image::ConstBitmapPtr> m_builtFromPages;
    Platform::Skeleton::SkeletonDataPtr m_data;
    // Read by callbacks that may come after the element is gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace Render::Components::GameObjects
