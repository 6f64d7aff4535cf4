/*
 * Plays animations on numbered tracks, lower tracks first, and mixes between them. Each used track
 * holds its current entry, which owns the entry it mixes from, and so on back through a chain; the
 * links forward are weak. Update advances times and drops finished mixes, then Apply poses the
 * skeleton and records the times it applied, which the next Update reads. A change of entries sets
 * m_animationsChanged, and the next Apply then works out again which entry keys a property first.
 * Completions noted during Apply are delivered once the posing is done.
 */
#include "Platform/Skeleton/AnimationState.h"

#include "Platform/Core/Console.h"
#include "Platform/Core/Guard.h"
#include "Platform/Skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace Platform::Skeleton {

// ---- Mix times -------------------------------------------------------------------------------

bool AnimationStateData::SetMix(std::string_view fromName, std::string_view toName, float seconds)
{
    const auto from = m_skeletonData->FindAnimation(fromName);
    const auto to = m_skeletonData->FindAnimation(toName);
    if (!from || !to) {
        Console::Error(fmt::format("skeleton {}: cannot set the mix from '{}' to '{}': no animation named '{}'",
                                   m_skeletonData->name, fromName, toName, from ? toName : fromName));
        return false;
    }
    SetMix(*from, *to, seconds);
    return true;
}

void AnimationStateData::SetMix(const Animation& from, const Animation& to, float seconds)
{
    // Keyed by the two animations' addresses in order, so the time for one direction says nothing
    // of the way back.
    m_mixes[{&from, &to}] = seconds;
}

float AnimationStateData::GetMix(const Animation& from, const Animation& to) const
{
    const auto found = m_mixes.find({&from, &to});
    return found == m_mixes.end() ? m_defaultMix : found->second;
}

// ---- Track entries ---------------------------------------------------------------------------

bool TrackEntry::IsCurrent() const { return m_state && m_state->GetCurrent(m_trackIndex).get() == this; }

float TrackEntry::AnimationTime() const
{
    if (m_loop) {
        const float duration = m_animationEnd - m_animationStart;
        if (duration <= 0.0f) return m_animationStart;
        // With start 1, end 3 and track time 5 this is fmod(5, 2) + 1 = 2.
        return std::fmod(m_trackTime, duration) + m_animationStart;
    }
    return std::min(m_trackTime + m_animationStart, m_animationEnd);
}

TrackEntry::ListenerId TrackEntry::AddCompleteListener(Listener listener)
{
    const ListenerId id = m_nextListenerId++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void TrackEntry::RemoveCompleteListener(ListenerId id)
{
    std::erase_if(m_listeners, [id](const auto& entry) { return entry.first == id; });
}

// ---- The state -------------------------------------------------------------------------------

AnimationState::AnimationState(std::shared_ptr<AnimationStateData> data) : m_data(std::move(data)) {}

AnimationState::~AnimationState()
{
    // Callers may still hold entries; disposing clears their m_state, so IsCurrent gives false
    // instead of reaching a state that is gone.
    for (const TrackEntryPtr& entry : m_tracks) DisposeChain(entry);
}

bool AnimationState::ValidTrack(int track) const
{
    if (track >= 0 && track < MaxTracks) return true;
    Console::Error(fmt::format("skeleton {}: track {} is outside 0 to {}", m_data->GetSkeletonData()->name, track,
                               MaxTracks - 1));
    return false;
}

TrackEntryPtr AnimationState::GetCurrent(int track) const
{
    if (track < 0 || track >= TrackCount()) return nullptr;
    return m_tracks[static_cast<std::size_t>(track)];
}

TrackEntryPtr AnimationState::SetAnimation(int track, std::string_view animationName, bool loop)
{
    auto animation = m_data->GetSkeletonData()->FindAnimation(animationName);
    if (!animation) {
        Console::Error(fmt::format("skeleton {}: no animation named '{}'", m_data->GetSkeletonData()->name, animationName));
        return nullptr;
    }
    return SetAnimation(track, std::move(animation), loop);
}

TrackEntryPtr AnimationState::SetAnimation(int track, std::shared_ptr<const Animation> animation, bool loop)
{
    if (!animation || !ValidTrack(track)) return nullptr;
    // Resized before `slot` is bound, since a resize can move the elements it refers to.
    if (track >= TrackCount()) m_tracks.resize(static_cast<std::size_t>(track) + 1);
    TrackEntryPtr& slot = m_tracks[static_cast<std::size_t>(track)];
    if (slot && slot->m_nextTrackLast == -1.0f) {
        // Never applied: nothing of it shows yet, so it is dropped instead of mixed from.
        TrackEntryPtr unshown = slot;
        // The entry it was mixing from becomes current again: with A shown, B set and then C set
        // before an Apply, B goes and C mixes from A.
        slot = unshown->m_mixingFrom;
        unshown->m_mixingFrom.reset();
        if (slot) slot->m_mixingTo.reset();
        Dispose(*unshown);
    }
    TrackEntryPtr entry = NewEntry(track, std::move(animation), loop, slot.get());
    SetCurrent(track, entry);
    return entry;
}

TrackEntryPtr AnimationState::SetEmptyAnimation(int track, float mixDuration)
{
    TrackEntryPtr entry = SetAnimation(track, Animation::Empty(), false);
    if (!entry) return nullptr;
    entry->m_mixDuration = mixDuration;
    // The track end equals the mix time, so Update frees the track once that time has been applied
    // and the mix is gone.
    entry->m_trackEnd = mixDuration;
    return entry;
}

void AnimationState::SetEmptyAnimations(float mixDuration)
{
    for (int track = 0; track < TrackCount(); ++track)
        if (m_tracks[static_cast<std::size_t>(track)]) (void)SetEmptyAnimation(track, mixDuration);
}

void AnimationState::ClearTrack(int track)
{
    if (track < 0 || track >= TrackCount()) return;
    TrackEntryPtr entry = std::move(m_tracks[static_cast<std::size_t>(track)]);
    m_tracks[static_cast<std::size_t>(track)] = nullptr;
    DisposeChain(entry);
    m_animationsChanged = true;
}

void AnimationState::ClearTracks()
{
    for (int track = 0; track < TrackCount(); ++track) ClearTrack(track);
    m_tracks.clear();
}

TrackEntryPtr AnimationState::NewEntry(int track, std::shared_ptr<const Animation> animation, bool loop,
                                       const TrackEntry* last)
{
    auto entry = std::make_shared<TrackEntry>();
    entry->m_state = this;
    entry->m_trackIndex = track;
    entry->m_loop = loop;
    entry->m_animationEnd = animation->Duration();
    // Reads the new animation before the move below empties the pointer. With nothing to mix from,
    // the duration is 0.
    entry->m_mixDuration = last ? m_data->GetMix(*last->m_animation, *animation) : 0.0f;
    entry->m_animation = std::move(animation);
    return entry;
}

// Makes `entry` current and hangs the old one behind it. Ownership runs through m_mixingFrom;
// m_mixingTo is weak, so the two form no cycle. If the old entry was itself 0.1 s into a 0.4 s
// mix, m_interruptAlpha is multiplied by 0.25, and ApplyMixingFrom weights the old entry by it.
void AnimationState::SetCurrent(int track, const TrackEntryPtr& entry)
{
    TrackEntryPtr& slot = m_tracks[static_cast<std::size_t>(track)];
    TrackEntryPtr from = std::move(slot);
    slot = entry;
    if (from) {
        entry->m_mixingFrom = from;
        from->m_mixingTo = entry;
        entry->m_mixTime = 0.0f;
        // Interrupting a mix in progress starts the new one from where the old one had got to.
        if (from->m_mixingFrom && from->m_mixDuration > 0.0f)
            entry->m_interruptAlpha *= std::min(1.0f, from->m_mixTime / from->m_mixDuration);
    }
    m_animationsChanged = true;
}

// Cuts an entry off from the state. m_mixingFrom is left to the caller, which either walks on
// along it or has already handed it over.
void AnimationState::Dispose(TrackEntry& entry)
{
    entry.m_state = nullptr;
    entry.m_listeners.clear();
    entry.m_mixingTo.reset();
}

void AnimationState::DisposeChain(const TrackEntryPtr& entry)
{
    for (TrackEntryPtr next = entry; next;) {
        Dispose(*next);
        TrackEntryPtr from = std::move(next->m_mixingFrom);
        next->m_mixingFrom.reset();
        next = std::move(from);
    }
}

// ---- Update ----------------------------------------------------------------------------------

void AnimationState::Update(float seconds)
{
    seconds *= m_timeScale;
    for (std::size_t i = 0; i < m_tracks.size(); ++i) {
        TrackEntryPtr current = m_tracks[i];
        if (!current) continue;
        // Apply writes the m_next values and they count as last only from here, so NoteCompletion
        // can compare the time of an earlier apply with the current one.
        current->m_animationLast = current->m_nextAnimationLast;
        current->m_trackLast = current->m_nextTrackLast;
        float currentSeconds = seconds * current->m_timeScale;
        if (current->m_delay > 0.0f) {
            current->m_delay -= currentSeconds;
            if (current->m_delay > 0.0f) continue;
            // The part of the step beyond the delay is played: a delay of 0.1 with a step of 0.25
            // leaves -0.15, so the track starts 0.15 in.
            currentSeconds = -current->m_delay;
            current->m_delay = 0.0f;
        }
        // Tests the time last applied, not the current one, so the entry goes only after an Apply
        // has seen the end; a mix still running keeps it too.
        if (current->m_trackLast >= current->m_trackEnd && !current->m_mixingFrom) {
            m_tracks[i] = nullptr;
            DisposeChain(current);
            m_animationsChanged = true;
            continue;
        }
        if (current->m_mixingFrom && UpdateMixingFrom(*current, seconds)) {
            DisposeChain(current->m_mixingFrom);
            current->m_mixingFrom.reset();
        }
        current->m_trackTime += currentSeconds;
    }
}

// True once `to` mixes from nothing any more.
bool AnimationState::UpdateMixingFrom(TrackEntry& to, float seconds)
{
    TrackEntryPtr from = to.m_mixingFrom;
    if (!from) return true;
    // Older mixes first, so that `from` has its final m_mixingFrom before it may be unlinked
    // below.
    const bool finished = UpdateMixingFrom(*from, seconds);
    from->m_animationLast = from->m_nextAnimationLast;
    from->m_trackLast = from->m_nextTrackLast;
    // The mix is over once it was applied at least once and its time has passed.
    if (to.m_mixTime > 0.0f && to.m_mixTime >= to.m_mixDuration) {
        // Takes `from` out of the chain: where C mixes from B and B from A, C now mixes from A and
        // takes over B's interrupt alpha. The local pointer keeps the entry alive until Dispose is
        // done.
        to.m_mixingFrom = from->m_mixingFrom;
        from->m_mixingFrom.reset();
        if (to.m_mixingFrom) to.m_mixingFrom->m_mixingTo = from->m_mixingTo;  // that is `to`
        to.m_interruptAlpha = from->m_interruptAlpha;
        Dispose(*from);
        m_animationsChanged = true;
        return finished;
    }
    from->m_trackTime += seconds * from->m_timeScale;
    to.m_mixTime += seconds;
    return false;
}

// ---- Apply -----------------------------------------------------------------------------------

bool AnimationState::Apply(Skeleton& skeleton)
{
    if (m_animationsChanged) AnimationsChanged();
    bool applied = false;
    for (std::size_t i = 0; i < m_tracks.size(); ++i) {
        TrackEntryPtr current = m_tracks[i];
        if (!current || current->m_delay > 0.0f) continue;
        applied = true;
        const MixBlend blend = i == 0 ? MixBlend::First : current->m_mixBlend;
        float mix = current->m_alpha;
        if (current->m_mixingFrom)
            mix *= ApplyMixingFrom(*current, skeleton, blend);
        else if (current->m_trackTime >= current->m_trackEnd)
            mix = 0.0f;

        const float animationTime = current->AnimationTime();
        const auto& timelines = current->m_animation->Timelines();
        // On track 0 at full alpha a key overwrites the value, so the modes can be skipped. Add
        // builds on the current value and must not start from setup.
        if ((i == 0 && mix == 1.0f) || blend == MixBlend::Add) {
            for (const auto& timeline : timelines) timeline->Apply(skeleton, animationTime, mix, blend, MixDirection::In);
        } else {
            for (std::size_t t = 0; t < timelines.size(); ++t) {
                const bool subsequent = t < current->m_timelineModes.size() &&
                                        current->m_timelineModes[t] == TrackEntry::TimelineMode::Subsequent;
                // The first entry to key a property starts from setup, so a partial alpha does not
                // build up: with setup 0, key 10 and alpha 0.5 it gives 5 each frame, where
                // starting from the last frame's value would give 5, 7.5, 8.75.
                timelines[t]->Apply(skeleton, animationTime, mix, subsequent ? blend : MixBlend::Setup, MixDirection::In);
            }
        }
        NoteCompletion(current, animationTime);
        current->m_nextAnimationLast = animationTime;
        current->m_nextTrackLast = current->m_trackTime;
    }
    // Kept out of the loop above, since a listener may set or clear tracks and so resize m_tracks.
    Deliver();
    return applied;
}

// Poses the entries `to` mixes from (oldest first) and gives how far the mix into `to` has got.
float AnimationState::ApplyMixingFrom(TrackEntry& to, Skeleton& skeleton, MixBlend blend)
{
    TrackEntry& from = *to.m_mixingFrom;
    if (from.m_mixingFrom) ApplyMixingFrom(from, skeleton, blend);

    float mix = 1.0f;
    if (to.m_mixDuration == 0.0f) {
        if (blend == MixBlend::First) blend = MixBlend::Setup;
    } else {
        mix = std::clamp(to.m_mixTime / to.m_mixDuration, 0.0f, 1.0f);
        if (blend != MixBlend::First) blend = from.m_mixBlend;
    }
    const float animationTime = from.AnimationTime();
    const float alphaHold = from.m_alpha * to.m_interruptAlpha;
    const float alphaMix = alphaHold * (1.0f - mix);
    const auto& timelines = from.m_animation->Timelines();
    if (blend == MixBlend::Add) {
        for (const auto& timeline : timelines)
            timeline->Apply(skeleton, animationTime, alphaMix, blend, MixDirection::Out);
    } else {
        for (std::size_t t = 0; t < timelines.size(); ++t) {
            const Timeline& timeline = *timelines[t];
            const auto mode = t < from.m_timelineModes.size() ? from.m_timelineModes[t] : TrackEntry::TimelineMode::First;
            MixBlend timelineBlend = MixBlend::Setup;
            float alpha = alphaMix;
            switch (mode) {
            case TrackEntry::TimelineMode::Subsequent:
                // A lower entry keys it too: attachments and draw order are left to that one.
                if (timeline.Kind() == TimelineKind::Attachment || timeline.Kind() == TimelineKind::DrawOrder) continue;
                timelineBlend = blend;
                break;
            case TrackEntry::TimelineMode::First:
                break;
            // With setup 0 and both entries keying 10, fading this one halfway would give 5, and
            // the next entry would raise that to 7.5 only, a visible dip. Held at 10, the value
            // stays at 10.
            case TrackEntry::TimelineMode::Hold:
                alpha = alphaHold;  // the entry mixed to keys it as well and fades over it
                break;
            }
            // FIXME: a rotation mixed from an angle about half a turn away takes the short way on
            // every frame, so it can change direction during the mix.
            timeline.Apply(skeleton, animationTime, alpha, timelineBlend, MixDirection::Out);
        }
    }
    from.m_nextAnimationLast = animationTime;
    from.m_nextTrackLast = from.m_trackTime;
    return mix;
}

// For a loop of length 1 applied at 0.9 and then at 1.1, the wrapped time goes from 0.9 to 0.1, so
// a loop has ended. A negative m_trackLast means there is no earlier apply to compare with.
// Without looping, the end counts when this apply reaches it and the earlier one had not.
void AnimationState::NoteCompletion(const TrackEntryPtr& entry, float animationTime)
{
    const float duration = entry->m_animationEnd - entry->m_animationStart;
    bool complete = false;
    if (entry->m_loop) {
        // A loop ended when the wrapped track time went back since the last apply.
        complete = duration <= 0.0f ||
                   (entry->m_trackLast >= 0.0f && std::fmod(entry->m_trackLast, duration) > std::fmod(entry->m_trackTime, duration));
    } else {
        complete = animationTime >= entry->m_animationEnd && entry->m_animationLast < entry->m_animationEnd;
    }
    if (complete) m_pending.push_back(entry);
}

void AnimationState::AnimationsChanged()
{
    m_animationsChanged = false;
    std::set<int> claimed;
    for (const TrackEntryPtr& current : m_tracks) {
        if (!current) continue;
        // Oldest first: an entry being mixed out claims its properties before the one it mixes to.
        std::vector<TrackEntry*> chain;
        for (TrackEntry* entry = current.get(); entry; entry = entry->m_mixingFrom.get()) chain.push_back(entry);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) ComputeModes(**it, claimed);
    }
}

// Gives each timeline its mode. The entry that inserts a property id first starts from setup;
// later ones, on this track or a higher one, build on it. Hold is for a first claimant whose next
// entry keys the same property. Attachments and draw order are kept out of Hold, since they switch
// instead of mixing.
void AnimationState::ComputeModes(TrackEntry& entry, std::set<int>& claimed)
{
    const TrackEntryPtr to = entry.m_mixingTo.lock();
    const auto& timelines = entry.m_animation->Timelines();
    entry.m_timelineModes.assign(timelines.size(), TrackEntry::TimelineMode::First);
    for (std::size_t t = 0; t < timelines.size(); ++t) {
        const Timeline& timeline = *timelines[t];
        const int id = timeline.PropertyId();
        if (!claimed.insert(id).second)
            entry.m_timelineModes[t] = TrackEntry::TimelineMode::Subsequent;
        else if (to && timeline.Kind() != TimelineKind::Attachment && timeline.Kind() != TimelineKind::DrawOrder &&
                 to->m_animation->HasTimeline(id))
            entry.m_timelineModes[t] = TrackEntry::TimelineMode::Hold;
    }
}

// ---- Notifications ---------------------------------------------------------------------------

void AnimationState::Deliver()
{
    if (m_delivering) return;  // a listener applied the state: the delivery in progress takes its notes
    // A listener may drop the last owner of this state; this reference keeps the members valid
    // until the function ends. It is null when no shared_ptr owns the state.
    const auto keepAlive = weak_from_this().lock();
    m_delivering = true;
    // Indexed, with the size read at each pass: a listener that calls Apply appends to m_pending,
    // which could invalidate iterators.
    for (std::size_t i = 0; i < m_pending.size(); ++i) {
        const TrackEntryPtr entry = m_pending[i];
        if (!entry->IsCurrent()) continue;
        const auto listeners = entry->m_listeners;  // listeners may add or remove listeners
        for (const auto& [id, listener] : listeners) {
            // The copy can still hold a listener that one before it has just removed; such a
            // listener is not called.
            const bool stillListening = std::any_of(entry->m_listeners.begin(), entry->m_listeners.end(),
                                                    [id = id](const auto& other) { return other.first == id; });
            if (!stillListening || !entry->IsCurrent()) continue;
            Guarded("skeleton track completion", [&] { listener(*entry); });
        }
    }
    m_pending.clear();
    m_delivering = false;
}

}  // namespace Platform::Skeleton
