#pragma once
// Plays animations on a skeleton: numbered tracks (sparse; higher tracks are layered over lower
// ones), each with a current entry that may be mixing out earlier entries.
//
// Per frame: `Update(seconds)` advances the tracks (times scaled by the state's and each entry's
// time scale) and ends finished mixes; `Apply(skeleton)` poses the skeleton, then delivers the
// pending notifications. `Update(0)` followed by `Apply` shows a change in the same frame.
//
// Mixing. Setting an animation on a track that has an applied entry mixes from it over the mix
// time of the pair (AnimationStateData: per-pair times, else the default mix): properties both
// animations key cross-fade from the old pose to the new one; properties only the old one keys
// fade back to the setup pose (or, above track 0, to what lower tracks give). An entry replaced
// before it was ever applied is dropped without a mix. `SetEmptyAnimation` mixes a track out to
// nothing over the given time, after which the track is empty.
//
// Completion. An entry completes at the end of each loop of a looping animation, or when a
// non-looping one reaches its end. Completions are noted during `Apply` for the current entries of
// the tracks only (entries being mixed out raise none) and delivered at its end, in order, to the
// entry's complete listeners; a completion whose entry is no longer its track's current entry when
// its turn comes is dropped. Listeners may set, clear or mix tracks, change times, and call
// `Update` and `Apply`; a nested `Apply` leaves its notifications to the delivery in progress.
// `ClearListenerNotifications` drops what is pending (also during a delivery).
//
// Entries are shared handles: one that left the state (cleared, replaced, mixed out) stays valid to
// hold, reads `IsCurrent()` false, and its listeners are gone.
#include "Platform/Skeleton/Animation.h"
#include "Platform/Skeleton/SkeletonData.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform::Skeleton {

class AnimationState;
class Skeleton;

class AnimationStateData {
public:
    explicit AnimationStateData(SkeletonDataPtr skeletonData) : m_skeletonData(std::move(skeletonData)) {}

    [[nodiscard]] const SkeletonDataPtr& GetSkeletonData() const { return m_skeletonData; }
    // Seconds, used for pairs without their own time.
    [[nodiscard]] float DefaultMix() const { return m_defaultMix; }
    void SetDefaultMix(float seconds) { m_defaultMix = seconds; }
    // By animation names; an unknown name logs an error line and sets nothing (returns false).
    bool SetMix(std::string_view fromName, std::string_view toName, float seconds);
    void SetMix(const Animation& from, const Animation& to, float seconds);
    [[nodiscard]] float GetMix(const Animation& from, const Animation& to) const;

private:
    SkeletonDataPtr m_skeletonData;
    float m_defaultMix = 0.0f;
    std::map<std::pair<const Animation*, const Animation*>, float> m_mixes;
};

class TrackEntry {
public:
    using Listener = std::function<void(TrackEntry&)>;
    using ListenerId = std::uint64_t;

    [[nodiscard]] const Animation& GetAnimation() const { return *m_animation; }
    [[nodiscard]] const std::string& AnimationName() const { return m_animation->Name(); }
    [[nodiscard]] int TrackIndex() const { return m_trackIndex; }
    // Still the current entry of its track.
    [[nodiscard]] bool IsCurrent() const;

    [[nodiscard]] bool Loop() const { return m_loop; }
    void SetLoop(bool loop) { m_loop = loop; }
    // Seconds since the entry started (after its delay), scaled by the time scales.
    [[nodiscard]] float TrackTime() const { return m_trackTime; }
    void SetTrackTime(float seconds) { m_trackTime = seconds; }
    // The part of the animation played: by default all of it.
    [[nodiscard]] float AnimationStart() const { return m_animationStart; }
    void SetAnimationStart(float seconds) { m_animationStart = seconds; }
    [[nodiscard]] float AnimationEnd() const { return m_animationEnd; }
    void SetAnimationEnd(float seconds) { m_animationEnd = seconds; }
    // The time the animation is posed at: the track time wrapped (looping) or held at the end.
    [[nodiscard]] float AnimationTime() const;
    // The track empties itself once its time passes this (an empty animation's mix-out sets it).
    [[nodiscard]] float TrackEnd() const { return m_trackEnd; }
    void SetTrackEnd(float seconds) { m_trackEnd = seconds; }
    [[nodiscard]] float TimeScale() const { return m_timeScale; }
    void SetTimeScale(float scale) { m_timeScale = scale; }
    [[nodiscard]] float Alpha() const { return m_alpha; }
    void SetAlpha(float alpha) { m_alpha = alpha; }
    [[nodiscard]] float Delay() const { return m_delay; }
    void SetDelay(float seconds) { m_delay = seconds; }
    [[nodiscard]] float MixTime() const { return m_mixTime; }
    [[nodiscard]] float MixDuration() const { return m_mixDuration; }
    void SetMixDuration(float seconds) { m_mixDuration = seconds; }
    // The entry this one is mixing from, or null.
    [[nodiscard]] const std::shared_ptr<TrackEntry>& MixingFrom() const { return m_mixingFrom; }

    ListenerId AddCompleteListener(Listener listener);
    void RemoveCompleteListener(ListenerId id);
    void ClearCompleteListeners() { m_listeners.clear(); }

private:
    friend class AnimationState;
    enum class TimelineMode : std::uint8_t { Subsequent, First, Hold };

    std::shared_ptr<const Animation> m_animation;
    AnimationState* m_state = nullptr;  // null once the entry left the state
    int m_trackIndex = 0;
    bool m_loop = false;
    float m_delay = 0.0f;
    float m_trackTime = 0.0f;
    float m_trackLast = -1.0f;
    float m_nextTrackLast = -1.0f;  // -1 until the entry was applied
    float m_trackEnd = std::numeric_limits<float>::max();
    float m_timeScale = 1.0f;
    float m_alpha = 1.0f;
    float m_mixTime = 0.0f;
    float m_mixDuration = 0.0f;
    float m_interruptAlpha = 1.0f;
    float m_animationStart = 0.0f;
    float m_animationEnd = 0.0f;
    float m_animationLast = -1.0f;
    float m_nextAnimationLast = -1.0f;
    MixBlend m_mixBlend = MixBlend::Replace;
    std::shared_ptr<TrackEntry> m_mixingFrom;
    std::weak_ptr<TrackEntry> m_mixingTo;
    std::vector<TimelineMode> m_timelineModes;
    std::vector<std::pair<ListenerId, Listener>> m_listeners;
    ListenerId m_nextListenerId = 1;
};
using TrackEntryPtr = std::shared_ptr<TrackEntry>;

class AnimationState : public std::enable_shared_from_this<AnimationState> {
public:
    // Track indices at or above this are refused (an error line), so bad data cannot grow the
    // track table without bound.
    static constexpr int MaxTracks = 1000;

    explicit AnimationState(std::shared_ptr<AnimationStateData> data);
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    [[nodiscard]] AnimationStateData& Data() { return *m_data; }
    [[nodiscard]] const AnimationStateData& Data() const { return *m_data; }

    // The new current entry; null with an error line for an unknown name or a bad track index.
    TrackEntryPtr SetAnimation(int track, std::string_view animationName, bool loop);
    TrackEntryPtr SetAnimation(int track, std::shared_ptr<const Animation> animation, bool loop);
    // Mixes the track out to nothing over `mixDuration` seconds.
    TrackEntryPtr SetEmptyAnimation(int track, float mixDuration);
    void SetEmptyAnimations(float mixDuration);
    // Empties the track at once; the pose stays as it was last applied.
    void ClearTrack(int track);
    void ClearTracks();

    // Null when the track is empty or was never used.
    [[nodiscard]] TrackEntryPtr GetCurrent(int track) const;
    // The size of the track table (every used index is below it; some tracks may be empty).
    [[nodiscard]] int TrackCount() const { return static_cast<int>(m_tracks.size()); }

    [[nodiscard]] float TimeScale() const { return m_timeScale; }
    void SetTimeScale(float scale) { m_timeScale = scale; }

    void Update(float seconds);
    // Returns whether any track was applied.
    bool Apply(Skeleton& skeleton);

    void ClearListenerNotifications() { m_pending.clear(); }

private:
    bool ValidTrack(int track) const;
    TrackEntryPtr NewEntry(int track, std::shared_ptr<const Animation> animation, bool loop, const TrackEntry* last);
    void SetCurrent(int track, const TrackEntryPtr& entry);
    bool UpdateMixingFrom(TrackEntry& to, float seconds);
    float ApplyMixingFrom(TrackEntry& to, Skeleton& skeleton, MixBlend blend);
    void NoteCompletion(const TrackEntryPtr& entry, float animationTime);
    void AnimationsChanged();
    void ComputeModes(TrackEntry& entry, std::set<int>& claimed);
    void Deliver();
    static void Dispose(TrackEntry& entry);
    static void DisposeChain(const TrackEntryPtr& entry);

    std::shared_ptr<AnimationStateData> m_data;
    std::vector<TrackEntryPtr> m_tracks;
    std::vector<TrackEntryPtr> m_pending;  // completions waiting for delivery
    float m_timeScale = 1.0f;
    bool m_animationsChanged = false;
    bool m_delivering = false;
};

}  // namespace Platform::Skeleton
