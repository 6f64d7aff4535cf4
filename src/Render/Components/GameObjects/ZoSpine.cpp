/*
 * Loads skeleton files, builds a graphic on a child node and drives its animation tracks. Render
 * asks for the files; OnSkeletonData then builds or reuses the data, applies skins, mixes and
 * layout, and may start playing. Play resets the counters, waits out the delay and hands the anims
 * to the track handler, which puts a completion listener on the tracks it sets. Those listeners
 * feed the track events, which count loops, raise the element's events and let a track go on,
 * switch, hold its pose or clear. Both helpers work on the element's own maps and flags, so these
 * must be reset before tracks are set.
 */
#include "Render/Components/GameObjects/ZoSpine.h"

#include "Render/Components/GameObjects/ElementPlacement.h"
#include "Render/Components/ZoElementConfig.h"
#include "Render/LogLog.h"
#include "Render/Request.h"
#include "Render/Scenes/ZoScene/ZoScene.h"

#include "Platform/Skeleton/SkeletonJson.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

// Sections: construction and render; skeleton data and layout; play, pause, resume and stop; skins
// and mixes; track handler; track events.

namespace Render::Components::GameObjects {

namespace {

using Platform::Scene::Node;
using Structs::Game::IsNotBlank;

// The record's list, or an empty one when it has none.
template <class T>
const std::vector<T>& ListOf(const Structs::Game::List<T>& list)
{
    // Static because a reference to it is returned; a local vector would be gone by the time the
    // caller reads it.
    static const std::vector<T> none;
    return list ? *list : none;
}

} // namespace

// ---- construction and render ----

ZoSpine::ZoSpine(Scenes::ZoScene& scene, const Element& record) : ZoGameObject(&scene, record)
{
    InitAs("spine");
}

ZoSpine::~ZoSpine() = default;

void ZoSpine::Render(const PropsT&, bool, bool)
{
    const OwnNode own = EnsureOwnNode(*this, _container, canvasGroup);
    if (own == OwnNode::Ended)
        return;
    // Only a newly made node gets the child, so later renders keep the same child and the graphic
    // on it.
    if (own == OwnNode::Made)
        spineGameObj = _container.Get()->CreateChild("spine");
    // The callback holds a raw this, so it tests the token first; IsDestroyed may be called only
    // while the object still exists.
    std::weak_ptr<int> alive = m_alive;
    Request::LoadSpineCallback(elementConfig.url, [this, alive](std::shared_ptr<SkeletonFiles> files) {
        if (!alive.expired() && !IsDestroyed())
            OnSkeletonData(files);
    });
    // Read again rather than kept from above, because the callback can run inside the load call
    // and its handlers can destroy the node.
    Node* node = _container.Get();
    if (!node)
        return; // ended by what the data's arrival set off
    canvasGroup->SetBlocksRaycasts(hasClickEvent);
    ApplyAnglePivotFlipsAndVisibility(*this, *node);
}

// Of the patched values only the time scale reaches the runtime here. Changed anims take over at a
// track's next completion or the next Play, and changed skins at the next SetSkin.
void ZoSpine::PatchConfig(const Element& newConfig)
{
    Element::Merge(_config, newConfig);
    SetConfig();
    SetTimeScale();
}

void ZoSpine::Invoke(const std::string& funcName, const Element& payload)
{
    if (InvokeMediaAction(funcName, {[this] { Play(); }, [this] { Pause(); }, [this] { Resume(); }, [this] { Stop(); }}))
        return;
    if (funcName == "setSkin")
        SetSkin();
    else if (funcName == "setMix")
        SetMix(payload);
    else if (funcName == "addDelArrayList")
        AddDelArrayList(payload);
}

// Runs the actions in list order and ignores other names. With a start delay, "setSkin" before
// "play" shows the new skins during the wait, as Play itself applies them only once the delay is
// over.
void ZoSpine::ExecHandoffConfigActions()
{
    for (const std::string& action : ListOf(elementConfig.handoffConfig)) {
        if (action == "setSkin")
            SetSkin();
        else if (action == "play")
            Play();
    }
}

void ZoSpine::OnDestroyed()
{
    ZoGameObject::OnDestroyed();
    // A start still waiting for its delay must not fire on a destroyed element.
    _seq.Kill();
    if (Node* node = _container.Get())
        node->Destroy();
}

// False until the first skeleton data has given the graphic a valid skeleton, and again once the
// scene is gone. Play, Pause, Resume and Stop do their work only when this holds.
bool ZoSpine::CheckCanPlay() const
{
    const Platform::Skeleton::SkeletonGraphic* graphic = skelG.Get();
    const std::shared_ptr<Scenes::ZoScene> scene = GetScene();
    return graphic && graphic->GetSkeletonData() && graphic->IsValid() && graphic->GetAnimationState() && scene &&
           !scene->IsDestroyed();
}

Platform::Skeleton::AnimationState* ZoSpine::State() const
{
    const Platform::Skeleton::SkeletonGraphic* graphic = skelG.Get();
    return graphic ? graphic->GetAnimationState() : nullptr;
}

Platform::Skeleton::Skeleton* ZoSpine::GetSkeleton() const
{
    const Platform::Skeleton::SkeletonGraphic* graphic = skelG.Get();
    return graphic ? graphic->GetSkeleton() : nullptr;
}

// The record's lists, not the typed settings' copies: a list edited at run time counts at once.
const std::vector<ZoSpine::ElementAnim>& ZoSpine::Anims() const { return ListOf(_config.anims); }

const std::vector<std::string>& ZoSpine::Skins() const { return ListOf(_config.skins); }

int ZoSpine::TrackRepeat(const ElementAnim& anim) const
{
    return ElementAnim::GetTrackRepeat(anim, elementConfig.repeat);
}

// ---- skeleton data and layout ----

Platform::Skeleton::SkeletonDataPtr ZoSpine::DataFrom(const std::shared_ptr<SkeletonFiles>& files)
{
    if (!files || !files->skeleton) {
        // Forgetting the sources as well as the data makes the same files build afresh if they
        // come back later.
        m_builtFromSkeleton.reset();
        m_builtFromAtlas.clear();
        m_builtFromPages.clear();
        m_data = nullptr;
        return nullptr;
    }
    std::vector<Platform::Image::ConstBitmapPtr> pages;
    for (const Platform::Skeleton::AtlasTexture& page : files->textures)
        pages.push_back(page.bitmap);
    // The skeleton and the pages are compared by pointer, the atlas by its text. Holding the
    // skeleton's shared pointer keeps its address from being reused by another file, which would
    // look like a match.
    if (m_builtFromSkeleton == files->skeleton && m_builtFromAtlas == files->atlasText && m_builtFromPages == pages)
        return m_data; // the same files again (also when they gave no data: not logged twice)
    // The sources are stored and the old data dropped before parsing, so that after either error
    // return below the next call with these files gives null without parsing again.
    m_builtFromSkeleton = files->skeleton;
    m_builtFromAtlas = files->atlasText;
    m_builtFromPages = std::move(pages);
    m_data = nullptr;
    const std::string& name = files->skeleton->Name();
    auto atlas = Platform::Skeleton::Atlas::Parse(files->atlasText, files->textures, name + " (atlas)");
    if (!atlas) {
        LogLog::Error(fmt::format("Skeleton {} of element {}: {}", elementConfig.url, GetFormattedId(), atlas.Error()));
        return nullptr;
    }
    auto data = Platform::Skeleton::ReadSkeletonFile(name, files->skeleton->Text(), *atlas, files->scale);
    if (!data) {
        LogLog::Error(fmt::format("Skeleton {} of element {}: {}", elementConfig.url, GetFormattedId(), data.Error()));
        return nullptr;
    }
    m_data = *data;
    return m_data;
}

void ZoSpine::OnSkeletonData(const std::shared_ptr<SkeletonFiles>& files)
{
    // Hidden first, so that missing or unreadable data leaves the element invisible instead of
    // showing an outdated skeleton.
    canvasGroup->SetAlpha(0);
    const Platform::Skeleton::SkeletonDataPtr data = DataFrom(files);
    Node* spine = spineGameObj.Get();
    if (!data || !spine)
        return;
    if (!skelG)
        skelG = &spine->AddComponent<Platform::Skeleton::SkeletonGraphic>();
    canvasGroup->SetAlpha(elementConfig.alpha);
    skelG->SetSkeletonData(data);
    // Data built before is the same object, so the running skeleton and its tracks are kept.
    skelG->Initialize(Platform::Skeleton::Overwrite::No);
    // Only for the first data; later renders leave the skins to Play, a loop's completion or
    // "setSkin".
    if (!_isInitSkin)
        SetSkin();
    // A negative duration leaves the runtime's own default mix in place, while 0 is applied and
    // means no blending.
    if (elementConfig.mixDuration >= 0)
        SetDefaultMix();
    ApplySpineLayout(*data);
    // This may autoplay, and the OnStart handler may destroy the element, hence the check before
    // PostRender.
    HandleBeforeMount();
    if (!IsDestroyed())
        PostRender();
}

void ZoSpine::ApplySpineLayout(const Platform::Skeleton::SkeletonData& data)
{
    Node* node = _container.Get();
    Node* spine = spineGameObj.Get();
    if (!node || !spine)
        return;
    const float w = data.width;
    const float h = data.height;
    float anchorX = 0;
    float anchorY = 0;
    // A missing list or one with fewer than two numbers keeps the anchor at 0, 0.
    if (_config.anchor && _config.anchor->size() >= 2) {
        anchorX = (*_config.anchor)[0];
        anchorY = (*_config.anchor)[1];
    }
    // The skeleton's origin, measured from the element's pivot, so that its bounds fill the
    // element's rectangle; the graphic's own rectangle covers the bounds (for the pointer).
    const Platform::Scene::Vec2 pivot = GetPivotFromAnchorConfig();
    spine->Transform().SetAnchors(pivot, pivot);
    spine->Transform().SetSize({w, h});
    // Places the pivot on the skeleton's origin within its bounds. Bounds at x -100, y -20 with
    // size 200 by 400 give (0.5, 0.05). An axis without extent takes the middle, which avoids
    // dividing by 0.
    spine->Transform().SetPivot({w > 0 ? -data.x / w : 0.5f, h > 0 ? -data.y / h : 0.5f});
    // With those same bounds and an anchor of 0.5, 0.5, x is 100 - 100 = 0 and y is 200 - (400 -
    // 20) = -180.
    spine->Transform().SetAnchoredPosition({-data.x - anchorX * w, anchorY * h - (h + data.y)});

    // The node takes the size of the bounds, not the configured size; the scale set below brings
    // it to the configured one.
    node->Transform().SetSize({w, h});
    node->Transform().SetAnchoredPosition(CalcAnchoredPosition(elementConfig.x, elementConfig.y));
    // Bounds or an element size that are not above 0 keep that axis unscaled (never 0/0 or x/0).
    const auto factor = [](float size, float bounds) { return size > 0 && bounds > 0 ? size / bounds : 1.0f; };
    // A configured width of 100 over bounds 200 wide gives 0.5 for x. The axes are scaled apart,
    // so the picture can be stretched.
    node->Transform().SetLocalScale({factor(elementConfig.width, w), factor(elementConfig.height, h)});
}

void ZoSpine::HandleBeforeMount()
{
    // A render that comes while the element plays must not throw its tracks back to the first
    // frame.
    if (_lifecycle != "beforeMount" || _isPlaying)
        return;
    // Comes before autoplay, so a start with a delay shows the first pose while it waits.
    ShowFirstFrame();
    AutoPlayIfEnabled();
}

void ZoSpine::ShowFirstFrame()
{
    Platform::Skeleton::AnimationState* state = State();
    const std::vector<ElementAnim>& anims = Anims();
    if (!state || anims.empty() || !IsNotBlank(anims.front().key))
        return;
    // Frozen at 0, the animation stays on its opening pose. It goes on track 0 whatever track the
    // anim names, and is not entered in currentUsedTrackIds, so InitTracks mixes it out unless an
    // anim takes that track.
    state->SetTimeScale(0);
    (void)state->SetAnimation(0, *anims.front().key, false);
}

void ZoSpine::AutoPlayIfEnabled()
{
    if (elementConfig.autoplay)
        Play();
}

// ---- play, pause, resume and stop ----

void ZoSpine::ResetSpineState()
{
    _playCount = 0;
    // Pause and stop must be cleared before a new start: SetSkin does nothing while paused, and
    // SetTimeScale gives 0 for either flag.
    _isPlaying = _isPause = _isStop = _isCompleted = false;
    trackPlayCounts.clear();
    trackPauseTimes.clear();
    // InitTracks fills this anew; a track of the last run that is not entered again is mixed out.
    currentUsedTrackIds.clear();
}

// Starts over from the beginning even when already playing. The pending start and the counters are
// dropped also when the element cannot play yet.
void ZoSpine::Play()
{
    _seq.Kill();
    ResetSpineState();
    if (!CheckCanPlay())
        return;
    // Set before OnStart, so a handler that calls Pause is not turned away.
    _isPlaying = true;
    if (OnStart)
        OnStart();
    // The handler may have ended the element, so PlayWithDelay checks again before it starts
    // anything.
    PlayWithDelay(elementConfig.delay);
}

void ZoSpine::PlayWithDelay(float delay)
{
    _seq.Kill();
    if (!CheckCanPlay() || !_isPlaying)
        return;
    // A delay of 0 or less starts the tracks within this call, so a caller of Play finds them
    // already set.
    if (delay <= 0)
        ExecutePlay();
    else
        _seq.Start(delay, [this] { ExecutePlay(); });
}

void ZoSpine::ExecutePlay()
{
    // Time may have passed since Play, and the scene or the graphic may be gone when the timer
    // fires.
    if (!CheckCanPlay())
        return;
    SetSkin();
    SetTimeScale();
    trackHandler.InitTracks();
}

// Paused and stopped elements stay frozen: a patch, a delayed start or a completion leaves the
// time scale at 0 until Resume or Play.
void ZoSpine::SetTimeScale()
{
    if (Platform::Skeleton::AnimationState* state = State())
        state->SetTimeScale(_isPause || _isStop ? 0.0f : elementConfig.timeScale);
}

void ZoSpine::Pause()
{
    // Stop is final for the current run: Pause and Resume do nothing after it until Play clears
    // the flag.
    if (!CheckCanPlay() || !_isPlaying || _isStop)
        return;
    if (OnPause)
        OnPause();
    trackHandler.RecordTrackPlayTimes();
    if (Platform::Skeleton::AnimationState* state = State())
        state->SetTimeScale(0);
    // Raised after the handler has run, so OnPause still sees IsPaused as false on a first pause.
    _isPause = true;
}

void ZoSpine::Resume()
{
    if (!CheckCanPlay() || !_isPlaying || _isStop)
        return;
    if (OnResume)
        OnResume();
    // Without an earlier pause the map is empty and the tracks keep their times, though OnResume
    // has been raised.
    trackHandler.RestoreTrackPlayTimes();
    // Must be cleared before SetTimeScale, which would otherwise keep the tracks at 0.
    _isPause = false;
    SetTimeScale();
}

void ZoSpine::Stop()
{
    // A pending start dies with the stop, so nothing starts afterwards.
    _seq.Kill();
    if (!CheckCanPlay() || _isStop)
        return;
    // Set before the handler, so a Stop called from OnStop returns early instead of raising the
    // event again.
    _isStop = true;
    if (OnStop)
        OnStop();
    if (Platform::Skeleton::AnimationState* state = State())
        state->SetTimeScale(0);
}

// ---- skins and mixes ----

void ZoSpine::SetSkin()
{
    _isInitSkin = true;
    Platform::Skeleton::SkeletonGraphic* graphic = skelG.Get();
    // A paused element keeps its look; skins changed meanwhile are taken up by a later call after
    // Resume.
    if (!graphic || !graphic->GetSkeletonData() || !graphic->IsValid() || _isPause)
        return;
    const Platform::Skeleton::SkeletonData& data = *graphic->GetSkeletonData();
    auto combined = std::make_shared<Platform::Skeleton::Skin>("skins");
    std::vector<std::string> found;
    std::vector<std::string> missing;
    for (const std::string& name : Skins()) {
        if (Platform::Skeleton::SkinPtr skin = data.FindSkin(name)) {
            combined->AddSkin(*skin);
            found.push_back(name);
        } else {
            missing.push_back(name);
        }
    }
    // Compares only the names that were found. If the record lists "a" and "b", the skeleton lacks
    // "b" and "a" is already applied, nothing is rebuilt and the missing name is not logged again.
    if (found == _currSkins)
        return;
    if (!missing.empty())
        LogLog::Error(fmt::format("element {}: skeleton {} has no skin {}; skipped", GetFormattedId(), data.name,
                                  fmt::join(missing, ", ")));
    _currSkins = std::move(found);
    Platform::Skeleton::Skeleton& skeleton = *graphic->GetSkeleton();
    skeleton.SetSkin(std::move(combined));
    // Attachments of the old skin would otherwise stay in their slots. Applying the state
    // afterwards puts the current animation pose back over the setup pose.
    skeleton.SetSlotsToSetupPose();
    graphic->GetAnimationState()->Apply(skeleton);
}

void ZoSpine::SetDefaultMix()
{
    Platform::Skeleton::AnimationState* state = State();
    if (!state || Anims().empty())
        return;
    Platform::Skeleton::AnimationStateData& mixes = state->Data();
    mixes.SetDefaultMix(elementConfig.mixDuration);
    // A mix of 0 from an animation to itself makes a restart cut straight to its beginning,
    // instead of blending with its own earlier pose. Other pairs use the default unless SetMix
    // gave them their own value.
    for (const ElementAnim& anim : Anims()) {
        if (!IsNotBlank(anim.key))
            continue;
        // Unknown names are reported when a track is set with them.
        if (auto animation = mixes.GetSkeletonData()->FindAnimation(*anim.key))
            mixes.SetMix(*animation, *animation, 0);
    }
}

void ZoSpine::SetMix(const Element& payload)
{
    Platform::Skeleton::AnimationState* state = State();
    if (!state || !IsNotBlank(payload.fromName) || !IsNotBlank(payload.toName))
        return;
    (void)state->Data().SetMix(*payload.fromName, *payload.toName, GetMixDuration(payload.duration));
}

float ZoSpine::GetMixDuration(const Structs::Game::Text& text)
{
    if (!IsNotBlank(text))
        return 1;
    const std::optional<float> milliseconds = ZoElementConfig::ParseDecimal(*text);
    // The text "250" gives 0.25. The test is for a parsed number, not for a value above 0, so "0"
    // gives 0 and not the fallback.
    return milliseconds ? *milliseconds / 1000.0f : 1.0f;
}

// Takes the first value above 0: the element's, then the runtime's default, then 0.1 seconds. A
// configured 0 therefore falls through here, although SetDefaultMix applies it.
float ZoSpine::GetSpineMixTime() const
{
    if (elementConfig.mixDuration > 0)
        return elementConfig.mixDuration;
    const Platform::Skeleton::AnimationState* state = State();
    if (state && state->Data().DefaultMix() > 0)
        return state->Data().DefaultMix();
    return 0.1f;
}

// ---- track handler ----

void ZoSpine::TrackHandler::InitTracks()
{
    Platform::Skeleton::AnimationState* state = _zoSpine.State();
    if (!state)
        return;
    // A copy, so the loop does not depend on the record's list staying unchanged while tracks are
    // set.
    const std::vector<ElementAnim> anims = _zoSpine.Anims();
    if (!anims.empty()) {
        state->ClearListenerNotifications();
        for (const ElementAnim& anim : anims)
            SetTrack(anim);
    }
    // Runs for an empty list too, which mixes out whatever still plays. If tracks 0 and 1 ran
    // before and the anims now name only 0, track 1 is mixed out.
    ClearTrackWithEmptyToUnusedTracks();
}

void ZoSpine::TrackHandler::Listen(TrackEntry& entry)
{
    // The runtime's entry holds the listener and may outlast the element, so the token is tested
    // before the raw pointer is used.
    std::weak_ptr<int> alive = _zoSpine.m_alive;
    ZoSpine* spine = &_zoSpine;
    entry.AddCompleteListener([spine, alive](TrackEntry& completed) {
        if (alive.expired() || spine->IsDestroyed())
            return;
        // Kept alive while its handlers run: they may drop the element.
        const std::shared_ptr<ZoSpine> keep = spine->weak_from_this().lock();
        spine->trackEvents.HandleTrackComplete(completed);
    });
}

void ZoSpine::TrackHandler::SetTrack(const ElementAnim& anim)
{
    Platform::Skeleton::AnimationState* state = _zoSpine.State();
    if (!state || !IsNotBlank(anim.key) || !anim.isActive)
        return;
    const int track = ElementAnim::GetTrackId(anim);
    // Loops unless the repeat count is 0. When two active anims name the same track, the later one
    // in the list replaces the earlier.
    const Platform::Skeleton::TrackEntryPtr entry =
        state->SetAnimation(track, *anim.key, _zoSpine.TrackRepeat(anim) != 0);
    if (!entry)
        return; // an unknown animation or a bad track: skipped (the runtime logged it)
    // Entered only on success; a track whose animation was not found counts as unused and has its
    // old animation mixed out.
    _zoSpine.currentUsedTrackIds.insert(track);
    Listen(*entry);
}

// The play count carries over. If an anim with repeat 4 is switched in after two completions, it
// ends at the fifth, so the new animation plays three times.
void ZoSpine::TrackHandler::TrackSwitchAnim(const ElementAnim& anim)
{
    Platform::Skeleton::AnimationState* state = _zoSpine.State();
    Platform::Skeleton::Skeleton* skeleton = _zoSpine.GetSkeleton();
    if (!state || !skeleton || !IsNotBlank(anim.key))
        return;
    const int track = ElementAnim::GetTrackId(anim);
    // Fetched before SetAnimation, which makes the new entry the current one.
    const Platform::Skeleton::TrackEntryPtr previous = track < state->TrackCount() ? state->GetCurrent(track) : nullptr;
    const Platform::Skeleton::TrackEntryPtr entry =
        state->SetAnimation(track, *anim.key, _zoSpine.TrackRepeat(anim) != 0);
    if (!entry)
        return; // an unknown animation: the track and its listener stay as they are
    // The old entry may still be mixing out, and a completion of it must not count for the new
    // animation.
    if (previous)
        previous->ClearCompleteListeners();
    // Shown in this frame.
    state->Update(0);
    state->Apply(*skeleton);
    skeleton->UpdateWorldTransform();
    Listen(*entry);
}

void ZoSpine::TrackHandler::ClearTrack(int track, bool clearGhosting)
{
    Platform::Skeleton::AnimationState* state = _zoSpine.State();
    const Platform::Skeleton::TrackEntryPtr entry = state ? state->GetCurrent(track) : nullptr;
    if (!entry)
        return;
    entry->ClearCompleteListeners();
    // With clearGhosting the track blends to an empty animation over 0.1 seconds; otherwise it is
    // dropped at once.
    if (clearGhosting)
        (void)state->SetEmptyAnimation(track, 0.1f);
    else
        state->ClearTrack(track);
    // With its records erased, the track counts from 0 when it is next used.
    _zoSpine.trackPlayCounts.erase(track);
    _zoSpine.trackPauseTimes.erase(track);
    _zoSpine.currentUsedTrackIds.erase(track);
}

void ZoSpine::TrackHandler::ClearTrackWithEmptyToUnusedTracks()
{
    Platform::Skeleton::AnimationState* state = _zoSpine.State();
    if (!state)
        return;
    for (int track = 0; track < state->TrackCount(); ++track)
        if (state->GetCurrent(track) && !_zoSpine.currentUsedTrackIds.contains(track))
            ClearTrack(track, true);
}

void ZoSpine::TrackHandler::ClearTrackPreviousCompleteEvent(int track)
{
    Platform::Skeleton::AnimationState* state = _zoSpine.State();
    if (state && track < state->TrackCount())
        if (const Platform::Skeleton::TrackEntryPtr entry = state->GetCurrent(track))
            entry->ClearCompleteListeners();
}

void ZoSpine::TrackHandler::ClearTracks()
{
    if (Platform::Skeleton::AnimationState* state = _zoSpine.State())
        for (int track = 0; track < state->TrackCount(); ++track)
            ClearTrack(track, true);
    // ClearTrack returns early for a track without an entry, so what the maps still hold for such
    // tracks is dropped here.
    _zoSpine.trackPlayCounts.clear();
    _zoSpine.trackPauseTimes.clear();
    _zoSpine.currentUsedTrackIds.clear();
}

void ZoSpine::TrackHandler::RecordTrackPlayTimes()
{
    // Times from an earlier pause must not be restored to tracks that have since ended.
    _zoSpine.trackPauseTimes.clear();
    if (Platform::Skeleton::AnimationState* state = _zoSpine.State())
        for (int track = 0; track < state->TrackCount(); ++track)
            if (const Platform::Skeleton::TrackEntryPtr entry = state->GetCurrent(track))
                _zoSpine.trackPauseTimes[track] = entry->TrackTime();
}

void ZoSpine::TrackHandler::RestoreTrackPlayTimes()
{
    if (Platform::Skeleton::AnimationState* state = _zoSpine.State()) {
        for (int track = 0; track < state->TrackCount(); ++track) {
            const Platform::Skeleton::TrackEntryPtr entry = state->GetCurrent(track);
            const auto saved = _zoSpine.trackPauseTimes.find(track);
            // A track first used during the pause has no saved time and keeps its own.
            if (entry && saved != _zoSpine.trackPauseTimes.end())
                entry->SetTrackTime(saved->second);
        }
    }
    _zoSpine.trackPauseTimes.clear();
}

bool ZoSpine::TrackHandler::HasCompletedRepeats(const ElementAnim& anim, const TrackEntry& entry) const
{
    const int repeat = _zoSpine.TrackRepeat(anim);
    const auto count = _zoSpine.trackPlayCounts.find(entry.TrackIndex());
    // The count already includes the loop that just ended. With repeat 2, counts 1 and 2 go on and
    // 3 ends the track, so it plays three times; 0 ends at the first completion and a negative
    // repeat never ends.
    return repeat >= 0 && repeat < (count == _zoSpine.trackPlayCounts.end() ? 0 : count->second);
}

// ---- track events ----

void ZoSpine::TrackEvents::HandleTrackComplete(TrackEntry& entry)
{
    // The anim is copied before any handler runs, so a change that OnEachComplete makes to the
    // anims is acted on at the next completion.
    const int track = entry.TrackIndex();
    // The track's first anim, active or not.
    const ElementAnim anim = ElementAnim::GetElementAnim(track, _zoSpine._config.anims);
    // Must come before HasCompletedRepeats, which reads this count.
    AddTrackRepeatCount(entry);
    if (track == 0)
        HandleSpineEachComplete();
    if (_zoSpine.IsDestroyed())
        return; // ended by the event's handlers
    // An anim switched off while looping finishes its loop, then leaves without blending and
    // without raising complete.
    if (!anim.isActive) {
        _zoSpine.trackHandler.ClearTrack(track, false);
        return;
    }
    if (_zoSpine.trackHandler.HasCompletedRepeats(anim, entry)) {
        HandleTrackFinish(anim, entry);
        return;
    }
    // The loop's end is where a running track picks up changed skins and time scale.
    _zoSpine.SetSkin();
    _zoSpine.SetTimeScale();
    // With an unchanged name the runtime simply keeps looping the entry; setting it again would
    // restart it.
    if (IsNotBlank(anim.key) && *anim.key != entry.AnimationName())
        _zoSpine.trackHandler.TrackSwitchAnim(anim);
}

void ZoSpine::TrackEvents::AddTrackRepeatCount(const TrackEntry& entry)
{
    // A track missing from the map starts at 0, so its first completion gives 1.
    ++_zoSpine.trackPlayCounts[entry.TrackIndex()];
}

void ZoSpine::TrackEvents::HandleSpineEachComplete()
{
    ++_zoSpine._playCount;
    if (_zoSpine.OnEachComplete)
        _zoSpine.OnEachComplete();
}

void ZoSpine::TrackEvents::HandleTrackFinish(const ElementAnim& anim, TrackEntry& entry)
{
    const int track = entry.TrackIndex();
    if (track == 0)
        HandleSpineComplete();
    // The OnComplete handler may have destroyed the element, and the steps below use its tracks.
    if (_zoSpine.IsDestroyed())
        return;
    if (anim.postCompleteAction == "disappear") {
        _zoSpine.trackHandler.ClearTrack(track, true);
        return;
    }
    // The last pose holds.
    entry.SetLoop(false);
    // Looping is turned off first, since a looping entry would wrap the end time back to its first
    // frame.
    entry.SetTrackTime(entry.AnimationEnd());
    // The held entry is past its last counted loop and must not report another completion.
    entry.ClearCompleteListeners();
}

void ZoSpine::TrackEvents::HandleSpineComplete()
{
    _zoSpine._isCompleted = true;
    if (_zoSpine.OnComplete)
        _zoSpine.OnComplete();
}

} // namespace Render::Components::GameObjects
