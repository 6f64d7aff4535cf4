/*
 * Plays clips for the audio elements, with one node and source shared by the elements of a URL.
 * Create registers an element, which may inherit or join an existing output, then renders it;
 * Render makes a missing output, loads the clip once and tries to start it. Play makes the element
 * the output's starter, and the helpers that change the source go through that role, so other
 * sharers cannot disturb it. Posted frame steps then advance fades, notice the end of a play and
 * decide between repeating and completing. Event calls can destroy or stop an element, so state is
 * checked again after them.
 */
#include "Render/Components/GameObjects/ZoAudio.h"

#include "Render/App/App.h"
#include "Render/Components/ZoElementConfig.h"
#include "Render/LogLog.h"
#include "Render/Models/Db.h"
#include "Render/Request.h"
#include "Render/Scenes/Helpers/ZoSceneHelper.h"
#include "Render/Scenes/ZoScene/ZoScene.h"
#include "Render/Utils/Number.h"

#include "Platform/Core/Engine.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace Render::Components::GameObjects {

namespace {

using Structs::Game::IsNotBlank;

// Returns a reference to one static pointer, so the setter and getter below work on the same slot.
// The device is not owned here. Render asks it for a source only when it makes an output, so a
// device set later does not give a source to outputs that already exist.
Platform::Audio::AudioDevice*& Device()
{
    static Platform::Audio::AudioDevice* device = nullptr;
    return device;
}

// The first integer of a present, non-blank text; nothing otherwise.
std::optional<int> FirstWhole(const Structs::Game::Text& text)
{
    if (!IsNotBlank(text))
        return std::nullopt;
    return Utils::Number::FromString(*text);
}

float FirstDecimalOf(const Structs::Game::Text& text) { return IsNotBlank(text) ? Utils::Float::FromString(*text) : 0; }

float Limited(float volume) { return std::clamp(volume, 0.0f, 1.0f); }

// The player's channel setting of a kind; a missing or blank value reads as 1, as the sys commands
// read it.
float ChannelValue(const std::string& kind)
{
    std::optional<Models::Json> value;
    try {
        // A lookup that throws is treated like a missing setting, so a failed read leaves the
        // volume unscaled instead of breaking the render.
        value = Models::Db::Get("sys.env." + kind + ".1");
    } catch (const std::exception&) {
        value.reset();
    }
    if (!value || value->is_null() || value->is_object() || value->is_array())
        return 1;
    const std::string text = Utils::ScalarText(*value);
    return Structs::Game::IsBlank(text) ? 1 : Utils::Float::FromString(text);
}

std::vector<std::shared_ptr<ZoAudio>> RegisteredAudios()
{
    // A snapshot of owning pointers: TakeOver unregisters elements while it walks this result,
    // which would upset a loop over App::audios itself.
    std::vector<std::shared_ptr<ZoAudio>> found;
    for (const App::ElementPtr& element : App::audios)
        if (auto audio = std::dynamic_pointer_cast<ZoAudio>(element))
            found.push_back(std::move(audio));
    return found;
}

} // namespace

// The node and source that the elements of one URL share; both go with the last of them.
struct ZoAudio::Output {
    Platform::Scene::NodeHandle node;
    std::unique_ptr<Platform::Audio::AudioSource> source;
    // Weak, because the elements own the output; an owning pointer back would keep both alive for
    // ever.
    std::weak_ptr<ZoAudio> starter;
    bool loading = false;

    ~Output()
    {
        source.reset();
        if (node.Get())
            Platform::Scene::Node::Destroy(node);
    }
};

// ---- settings ------------------------------------------------------------------------------------

ZoAudioConfig ZoAudioConfig::From(const Structs::Game::Element& record)
{
    // Fields the record leaves out keep the defaults of ZoAudioConfig. Times arrive in
    // milliseconds and are kept in seconds, so a delay of "1500" becomes 1.5.
    ZoAudioConfig config;
    config.url = record.url.value_or("");
    config.newVolume = record.newVolume;
    if (const auto delay = FirstWhole(record.delay))
        config.delay = static_cast<float>(*delay) / 1000.0f;
    if (const auto repeat = FirstWhole(record.repeat))
        config.repeat = *repeat;
    if (const auto repeatDelay = FirstWhole(record.repeatDelay))
        config.repeatDelay = static_cast<float>(*repeatDelay) / 1000.0f;
    if (record.autoplay)
        config.autoplay = Structs::Game::ReadFlag(record.autoplay);
    config.isPlaying = record.isPlaying;
    const auto seconds = [](const Structs::Game::Text& text) {
        // Text that is not a number gives a duration of 0, and Play and Stop skip a fade without a
        // positive duration.
        return ZoElementConfig::ParseDecimal(text.value_or("")).value_or(0.0f) / 1000.0f;
    };
    if (record.fadeIn.isActive)
        config.fadeInIsActive = Structs::Game::ReadFlag(record.fadeIn.isActive);
    if (record.fadeIn.duration)
        config.fadeInDuration = seconds(record.fadeIn.duration);
    if (record.fadeOut.isActive)
        config.fadeOutIsActive = Structs::Game::ReadFlag(record.fadeOut.isActive);
    if (record.fadeOut.duration)
        config.fadeOutDuration = seconds(record.fadeOut.duration);
    config.stopTypeList = record.stopTypeList;
    config.stopList = record.stopList;
    config.resumeList = record.resumeList;
    config.pauseList = record.pauseList;
    return config;
}

// ---- creation and registry -----------------------------------------------------------------------

ZoAudio::ZoAudio(Scenes::ZoScene& scene, const Element& record) : ZoGameObject(&scene, record)
{
    zoType = IsNotBlank(record.type) ? *record.type : std::string("audio");
    sceneId = scene.GetId();
}

ZoAudio::~ZoAudio() = default;

ZoAudio::ElementPtr ZoAudio::Create(Scenes::ZoScene& scene, const Element& record)
{
    if (!IsNotBlank(record.url))
        return nullptr;
    // Shared ownership must exist before Register, which calls shared_from_this. Register must
    // come before Init, so that an output to share is already held when Render would otherwise
    // make a new one.
    auto audio = std::make_shared<ZoAudio>(scene, record);
    audio->Register();
    audio->Init();
    return audio;
}

void ZoAudio::SetOutputDevice(Platform::Audio::AudioDevice* device) { Device() = device; }

Platform::Audio::AudioDevice* ZoAudio::OutputDevice() { return Device(); }

std::shared_ptr<ZoAudio> ZoAudio::GetZoAudioBySceneIdAndCid(const std::string& id, const std::string& cid)
{
    for (const auto& audio : RegisteredAudios())
        if (!audio->IsDestroyed() && audio->sceneId == id && audio->GetId() == cid)
            return audio;
    return nullptr;
}

std::shared_ptr<ZoAudio> ZoAudio::GetZoAudioByUrl(const std::string& url)
{
    const auto found = App::UrlZoAudioDic.find(url);
    return found == App::UrlZoAudioDic.end() ? nullptr : std::dynamic_pointer_cast<ZoAudio>(found->second);
}

namespace {

// When the URL map names the element, it names another living sharer afterwards, or nothing.
void ReleaseUrl(const ZoAudio& audio)
{
    const std::string& url = audio.AudioConfig().url;
    const auto found = App::UrlZoAudioDic.find(url);
    // An element that the map does not name leaves the entry alone, since it belongs to another
    // sharer.
    if (found == App::UrlZoAudioDic.end() || found->second.get() != &audio)
        return;
    for (const auto& other : RegisteredAudios())
        if (other.get() != &audio && !other->IsDestroyed() && other->AudioConfig().url == url) {
            found->second = other;
            return;
        }
    App::UrlZoAudioDic.erase(found);
}

// Takes the element out of the App's list and the URL map.
void Unregister(const ZoAudio& audio)
{
    // This can drop the last owning pointer, so callers hold one of their own across the call.
    std::erase_if(App::audios, [&](const App::ElementPtr& each) { return each.get() == &audio; });
    ReleaseUrl(audio);
}

} // namespace

void ZoAudio::RemoveFromApp(const std::string& id, const std::string& cid)
{
    const std::shared_ptr<ZoAudio> audio = GetZoAudioBySceneIdAndCid(id, cid);
    if (!audio)
        return;
    audio->Destroy();
    Unregister(*audio);
}

void ZoAudio::Register()
{
    _audioConfig = ZoAudioConfig::From(_config);
    const std::string& url = _audioConfig.url;
    // Looked up before this element joins the list, so a match is the earlier element and not this
    // one.
    if (const std::shared_ptr<ZoAudio> replaced = GetZoAudioBySceneIdAndCid(sceneId, GetId())) {
        // The same element made again (a scene shown anew): it takes the place of the old one,
        // which goes without events; with the same URL the play goes on as this element's.
        if (replaced->_audioConfig.url == url && replaced->output) {
            // Sharing the output before the old element is destroyed keeps it from losing its last
            // holder, which would end the source and cut off the sound.
            output = replaced->output;
            _isPlaying = replaced->_isPlaying;
            _isPause = replaced->_isPause;
            _isStop = replaced->_isStop;
            _isCompleted = replaced->_isCompleted;
            _playCount = replaced->_playCount;
            _fadeInElapsedTime = replaced->_fadeInElapsedTime;
            _fadeOutElapsedTime = replaced->_fadeOutElapsedTime;
            // The role moves along with the play state. Otherwise the starter would expire with
            // the old element, and OwnSource would give null here: no repeats, fades or pause for
            // a clip that still sounds.
            if (replaced->IsStarter())
                output->starter = weak_from_this();
        }
        // Added before the old element is unregistered, so ReleaseUrl can find this one as a
        // living sharer when the URL map has to name another.
        App::audios.push_back(shared_from_this());
        replaced->Destroy();
        Unregister(*replaced);
    } else {
        App::audios.push_back(shared_from_this());
    }
    // Reached without an output when nothing was inherited. Joining the URL's present holder
    // shares its clip but not its play state, so this element is not a starter until it plays.
    if (!output)
        if (const std::shared_ptr<ZoAudio> owner = GetZoAudioByUrl(url); owner && owner.get() != this) {
            output = owner->output;
            _isZoAudioNotDestory = true;
        }
    if (IsNotBlank(_config.url) && !App::UrlZoAudioDic.contains(url))
        App::UrlZoAudioDic[url] = shared_from_this();
}

// ---- settings and render -------------------------------------------------------------------------

void ZoAudio::SetConfig() { _audioConfig = ZoAudioConfig::From(_config); }

void ZoAudio::PatchConfig(const Element& newConfig)
{
    Element::Merge(_config, newConfig);
    // Without a volume (or with a blank one) the element plays at its channel's value.
    const float volume = IsNotBlank(_config.volume) ? FirstDecimalOf(_config.volume) : 1.0f;
    // The volume is scaled by the channel and limited to 0..1: 0.5 at a channel of 0.8 gives 0.4,
    // and 1.5 at 0.8 gives 1.2, cut to 1. It is stored in _config first because SetConfig rebuilds
    // _audioConfig from there. The source is not touched; the next play or fade step applies the
    // value.
    _config.newVolume = Limited(volume * ChannelValue(_config.type.value_or("")));
    SetConfig();
}

void ZoAudio::Render(const PropsT&, bool, bool)
{
    if (IsDestroyed())
        return;
    // Skipped when Register inherited or joined an output. Without a device the output has a node
    // but no source, so Play returns early and IsCompleted reports true.
    if (!output) {
        output = std::make_shared<Output>();
        output->node = Platform::Scene::Node::Create("ZoAudio:" + zoType + "-" + GetId());
        if (Platform::Audio::AudioDevice* device = Device())
            output->source = device->CreateSource();
    }
    _container = output->node;
    // Patching with a copy of the element's own record changes no setting but works out newVolume
    // again from the current channel value.
    PatchConfig(Element(_config));
    Platform::Audio::AudioSource* source = output->source.get();
    if (source && !source->Clip()) {
        // One load per output: another sharer rendered meanwhile does not request the clip again.
        if (output->loading)
            return;
        output->loading = true;
        // Both captures are weak, so a pending load keeps neither the element nor the output
        // alive.
        std::weak_ptr<ZoAudio> weak = weak_from_this();
        std::weak_ptr<Output> shared = output;
        Request::LoadAudioCallback(_audioConfig.url, [weak, shared](Request::AudioClipPtr clip) {
            const std::shared_ptr<Output> kept = shared.lock();
            // A clip that arrives after every element of its output ended is dropped.
            if (!kept)
                return;
            // Cleared before the result is examined, so after a failed load a later Render can ask
            // again.
            kept->loading = false;
            std::shared_ptr<ZoAudio> self = weak.lock();
            // The element that asked may have ended meanwhile while another one holds its output
            // (made again in its scene, it took the place and the output): the clip is that one's.
            if (!self || self->IsDestroyed() || self->output != kept)
                self = HolderOf(*kept);
            if (!self)
                return;
            if (!clip) {
                // Makes IsCompleted true, so whoever waits for this element is not held up by a
                // clip that cannot play.
                self->loadFailed = true;
                return;
            }
            if (kept->source && !kept->source->Clip())
                kept->source->SetClip(std::move(clip));
            App::UrlZoAudioDic[self->_audioConfig.url] = self;
            self->TryPlay();
        });
        return;
    }
    TryPlay();
}

std::shared_ptr<ZoAudio> ZoAudio::HolderOf(const Output& output)
{
    for (const auto& audio : RegisteredAudios())
        if (!audio->IsDestroyed() && audio->output.get() == &output)
            return audio;
    return nullptr;
}

void ZoAudio::TryPlay()
{
    // The _isPlaying test keeps a repeated Render from restarting a clip in the middle. Once a
    // play has ended, a new Render with autoplay starts it again.
    if ((_audioConfig.autoplay || _audioConfig.isPlaying) && !_isPlaying)
        Play();
}

void ZoAudio::Invoke(const std::string& funcName, const Element&)
{
    InvokeMediaAction(funcName, {[this] { Play(); }, [this] { Pause(); }, [this] { Resume(); }, [this] { Stop(); }});
}

// ---- state ---------------------------------------------------------------------------------------

Platform::Audio::AudioSource* ZoAudio::GetAudioSource() const { return output ? output->source.get() : nullptr; }

// An expired starter locks to null, which never equals this, so an output whose starter is gone
// has no starter.
bool ZoAudio::IsStarter() const { return output && output->starter.lock().get() == this; }

Platform::Audio::AudioSource* ZoAudio::OwnSource() const { return IsStarter() ? GetAudioSource() : nullptr; }

bool ZoAudio::CheckCanPlay() const
{
    // Asks the shared source and not OwnSource, because an element must pass this test before Play
    // makes it the starter.
    const Platform::Audio::AudioSource* source = GetAudioSource();
    return source && source->Clip();
}

bool ZoAudio::IsCompleted() const { return ZoGameObject::IsCompleted() || loadFailed || (output && !GetAudioSource()); }

void ZoAudio::Reset()
{
    // The fade times are left as they are; Play and TakeOver clear them separately.
    _playCount = 0;
    _isPlaying = _isPause = _isStop = _isCompleted = false;
}

void ZoAudio::SetSourceVolume(float volume)
{
    if (Platform::Audio::AudioSource* source = OwnSource())
        source->SetVolume(Limited(volume));
}

void ZoAudio::SetVolume(float volume) { SetSourceVolume(volume); }

bool ZoAudio::IsSourcePlaying() const
{
    const Platform::Audio::AudioSource* source = OwnSource();
    return source && source->IsPlaying();
}

// ---- play, pause, resume, stop -------------------------------------------------------------------

void ZoAudio::TakeOver()
{
    const std::shared_ptr<ZoAudio> self = shared_from_this();
    for (const auto& other : RegisteredAudios()) {
        if (other == self || other->output != output)
            continue;
        // Stopped without events; the source is this element's now.
        other->Reset();
        other->_fadeInElapsedTime = other->_fadeOutElapsedTime = 0;
        // A sharer whose scene is no longer current has just lost its play, so it is ended here.
        // This element still holds the output, which therefore survives.
        if (other->sceneId != App::currentSceneUuid) {
            other->Destroy();
            Unregister(*other);
        }
    }
    output->starter = self;
}

void ZoAudio::Play()
{
    if (IsDestroyed())
        return;
    // The state is cleared even when no clip is ready. Such a call is not remembered: once the
    // clip arrives, TryPlay starts it only for autoplay or isPlaying.
    Reset();
    // A new play is never faded out (or in) by an earlier one.
    _fadeInElapsedTime = _fadeOutElapsedTime = 0;
    if (!CheckCanPlay())
        return;
    TakeOver();
    // Set before the start event, so jobs run by that event already see the element as playing.
    _isPlaying = true;
    OnStart();
    RunLists();
    // The event or the lists may have ended this element or let another sharer take the source;
    // starting now would disturb that play.
    if (IsDestroyed() || !IsStarter())
        return;
    _Play(_audioConfig.delay);
    if (_audioConfig.fadeInIsActive && _audioConfig.fadeInDuration > 0) {
        // Zero means that no fade is running, so a tiny positive value marks the start. The volume
        // is silenced after _Play, which has just set it to the full newVolume.
        _fadeInElapsedTime = 0.000001f;
        SetSourceVolume(0);
    }
}

void ZoAudio::RunLists()
{
    using Names = Structs::Game::List<std::string>;
    // Pairs each action with the payload field and the settings field that hold its names, so one
    // loop serves the four lists.
    struct List {
        const char* action;
        Names Element::*payload;
        Names ZoAudioConfig::*names;
    };
    static constexpr std::array<List, 4> lists = {{
        {"pauseList", &Element::pauseList, &ZoAudioConfig::pauseList},
        {"resumeList", &Element::resumeList, &ZoAudioConfig::resumeList},
        {"stopTypeList", &Element::stopTypeList, &ZoAudioConfig::stopTypeList},
        {"stopList", &Element::stopList, &ZoAudioConfig::stopList},
    }};
    // A copy: the events of the objects a list reaches run bind jobs, which may patch this element
    // and so rebuild its settings.
    const ZoAudioConfig config = _audioConfig;
    for (const List& list : lists) {
        // An absent list sends no job.
        if (!(config.*list.names))
            continue;
        Structs::Game::Job job;
        job.type = std::string("audio");
        job.action = std::string(list.action);
        Element payload;
        payload.*list.payload = config.*list.names;
        job.payload = std::move(payload);
        // Never this element itself, which would otherwise lose its own play (and could be
        // destroyed) in the middle of starting it.
        Scenes::Helpers::ZoSceneHelper::RunAudioJob(job, this);
    }
}

void ZoAudio::_Play(float delay)
{
    Platform::Audio::AudioSource* source = OwnSource();
    if (!source)
        return;
    // Set on each repeat too, so a run starts at the element's own volume whatever SetVolume or a
    // fade left behind.
    source->SetVolume(Limited(_audioConfig.newVolume));
    // The source must not loop by itself: repeats are counted, delayed and reported by the frame
    // step, which needs to see the clip end.
    source->SetLoop(Platform::Audio::Loop::No);
    source->PlayDelayed(std::max(0.0f, delay));
    if (LogLog::DebugEnabled())
        LogLog::Debug(fmt::format("{} {} plays {} (volume {}, delay {} s)", zoType, GetId(), _audioConfig.url,
                                  Limited(_audioConfig.newVolume), std::max(0.0f, delay)));
}

void ZoAudio::Pause()
{
    // A stopped element is not paused, so a running fade-out always ends.
    if (_isStop)
        return;
    // Set even without a clip. The frame step stops at this flag, which freezes both fades and the
    // check for the end of the play.
    _isPause = true;
    if (!CheckCanPlay())
        return;
    OnPause();
    if (_isPlaying)
        if (Platform::Audio::AudioSource* source = OwnSource())
            source->Pause();
}

void ZoAudio::Resume()
{
    if (_isStop)
        return;
    _isPause = false;
    if (!CheckCanPlay())
        return;
    OnResume();
    if (_isPlaying)
        if (Platform::Audio::AudioSource* source = OwnSource())
            source->UnPause();
}

void ZoAudio::Stop()
{
    _playCount = 0;
    // Clearing _isPlaying at once keeps the frame step from repeating or completing the clip while
    // a fade-out is still sounding.
    _isPlaying = _isPause = _isCompleted = false;
    _isStop = true;
    if (!CheckCanPlay())
        return;
    OnStop();
    if (IsDestroyed())
        return;
    // With a fade-out the source plays on, and HandlerUpdete calls _Stop when the time is over;
    // otherwise it ends here.
    if (_audioConfig.fadeOutIsActive && _audioConfig.fadeOutDuration > 0)
        _fadeOutElapsedTime = 0.000001f;
    else
        _Stop();
}

void ZoAudio::_Stop()
{
    if (Platform::Audio::AudioSource* source = OwnSource())
        source->Stop();
    if (sceneId != App::currentSceneUuid && !IsDestroyed()) {
        // Unregister may release the last other owner, so this pointer keeps the element alive
        // until the function returns.
        const std::shared_ptr<ZoAudio> self = shared_from_this();
        Destroy();
        Unregister(*self);
    }
}

// ---- frame step ----------------------------------------------------------------------------------

void ZoAudio::Update()
{
    Platform::Engine* engine = Platform::Engine::Current();
    if (!engine || IsDestroyed())
        return;
    // The weak pointer lets a step that was queued before the element went do nothing.
    engine->GetMainQueue().Post([weak = weak_from_this()] {
        if (std::shared_ptr<ZoAudio> self = weak.lock())
            self->HandlerUpdete();
    });
}

void ZoAudio::HandlerUpdete()
{
    // Posted before the element or its node went: nothing to do then.
    if (IsDestroyed() || !output || !output->node.Get())
        return;
    if (_isPause)
        return;
    Platform::Engine* engine = Platform::Engine::Current();
    const float frame = engine ? static_cast<float>(engine->GetClock().DeltaMs() / 1000.0) : 0.0f;
    const float newVolume = _audioConfig.newVolume;
    // Runs before the _isPlaying test below, since Stop has already cleared that flag. With
    // newVolume 0.8 and a duration of 2 s, 0.5 s into the fade the volume is (1 - 0.25) * 0.8 =
    // 0.6.
    if (_fadeOutElapsedTime > 0 && _fadeOutElapsedTime < _audioConfig.fadeOutDuration) {
        _fadeOutElapsedTime += frame;
        if (_fadeOutElapsedTime > _audioConfig.fadeOutDuration) {
            _fadeOutElapsedTime = 0;
            // The volume first: _Stop may end the element and its source.
            SetSourceVolume(0);
            _Stop();
            if (IsDestroyed())
                return;
        } else {
            SetSourceVolume((1 - _fadeOutElapsedTime / _audioConfig.fadeOutDuration) * newVolume);
        }
    }
    if (!_isPlaying || !CheckCanPlay())
        return;
    if (_fadeInElapsedTime > 0 && _fadeInElapsedTime < _audioConfig.fadeInDuration) {
        _fadeInElapsedTime += frame;
        if (_fadeInElapsedTime > _audioConfig.fadeInDuration) {
            _fadeInElapsedTime = 0;
            SetSourceVolume(newVolume);
        } else {
            // The rising counterpart: 0.5 s into a fade of 2 s with newVolume 0.8 gives 0.25 * 0.8
            // = 0.2.
            SetSourceVolume(_fadeInElapsedTime / _audioConfig.fadeInDuration * newVolume);
        }
    }
    // An element already on its way out raises no completion events and starts no repeat.
    if (_lifecycle.find("destroyed") != std::string::npos || _lifecycle.find("beforeDestroy") != std::string::npos)
        return;
    const Platform::Audio::AudioSource* source = GetAudioSource();
    // A sharer that is not the starter must not count the end of a play that belongs to another.
    if (!IsStarter() || (source && source->IsPlaying()))
        return;
    DefaultOnComplete();
}

void ZoAudio::DefaultOnComplete()
{
    if (_isPause)
        return;
    ++_playCount;
    OnEachComplete();
    // The event's jobs may have stopped or destroyed the element, and then neither a repeat nor a
    // completion may follow.
    if (IsDestroyed() || !_isPlaying)
        return;
    const int repeat = _audioConfig.repeat;
    // The count already includes the run that just ended. With repeat 3, counts 1 and 2 start
    // another run and count 3 completes; 0 and 1 both complete after the first run, and a negative
    // value never completes.
    if (repeat < 0 || (repeat != 0 && _playCount < repeat)) {
        if (CheckCanPlay())
            _Play(_audioConfig.repeatDelay);
        return;
    }
    _playCount = 0;
    _isPlaying = _isPause = _isStop = false;
    // The final state is in place before the event, so a job that plays the element again is not
    // overwritten afterwards.
    _isCompleted = true;
    OnComplete();
}

// ---- end -----------------------------------------------------------------------------------------

void ZoAudio::OnDestroyed()
{
    ZoGameObject::OnDestroyed();
    // The URL map holds owning pointers, so an entry left here would keep the ended element alive
    // and findable.
    ReleaseUrl(*this);
    // The node and source go with the last sharer.
    output.reset();
}

} // namespace Render::Components::GameObjects
