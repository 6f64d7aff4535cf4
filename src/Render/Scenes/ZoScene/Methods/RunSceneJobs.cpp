// Job lists of a scene, its "scene" step, the advance, the click, autoplay and the watch table.
#include "Render/App/App.h"
#include "Render/Components/GameObjects/ZoGameObject.h"
#include "Render/LogLog.h"
#include "Render/Models/Db.h"
#include "Render/Models/Scene.h"
#include "Render/Models/TypeString.h"
#include "Render/Scenes/Jobs/ZoJobFactory.h"
#include "Render/Scenes/ZoScene/ZoScene.h"
#include "Render/Utils/Number.h"

#include "Platform/Regex/Regex.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <set>

namespace Render::Scenes {

namespace {

using Job = Structs::Game::Job;
using Models::TypeString;

constexpr std::string_view DebugSource = "Render/Scenes/ZoScene/Methods/RunSceneJobs";

// A click binding's element pattern, compiled once; an invalid pattern is logged once and never
// matches.
const Platform::Regex& ClickPattern(const std::string& pattern)
{
    // References handed out stay valid when more patterns are added, because `std::map` does not
    // move its entries. An invalid pattern is stored too, which is why its error is logged once.
    static std::map<std::string, Platform::Regex> compiled;
    auto found = compiled.find(pattern);
    if (found == compiled.end()) {
        Platform::Regex regex(pattern);
        // Bounds the work of a single match, so a pattern with heavy backtracking cannot stall a
        // click.
        regex.SetMatchLimit(100'000);
        if (!regex.IsValid())
            LogLog::Error("click binding: the element pattern \"" + pattern + "\" is no valid regular expression (" +
                          regex.Error() + "); it matches nothing");
        found = compiled.emplace(pattern, std::move(regex)).first;
    }
    return found->second;
}

void AddReferences(const Structs::Game::Text& text, std::vector<std::string>& references)
{
    // Finds names that end directly before a closing brace: "Hi ${user.name}" gives "user.name".
    // Dots, slashes and square brackets may be part of the name, and several placeholders in one
    // text give one entry each.
    static const Platform::Regex reference("(?!\\$\\{)[a-zA-Z][\\w./[\\]]*(?=\\})");
    if (!text || text->empty())
        return;
    for (const Platform::RegexMatch& match : reference.Matches(*text))
        references.push_back(std::string(match.Value()));
}

void AddReferences(const Structs::Game::Json& value, std::vector<std::string>& references)
{
    // Only a string can hold placeholders here; numbers, objects and arrays add nothing, and
    // nested values are not searched.
    if (value.is_string())
        AddReferences(Structs::Game::Text(value.get<std::string>()), references);
}

// Lists the data paths a job depends on, taken from the fields that may hold placeholders for its
// type. `SetWatch` files the job under each of them; a job type not handled here gives an empty
// list and so is not watched. Duplicates are left in.
std::vector<std::string> References(const Job& job)
{
    std::vector<std::string> references;
    if (job.type == "element") {
        const Structs::Game::Element& payload = *job.payload;
        AddReferences(payload.url, references);
        AddReferences(payload.text, references);
        const Structs::Game::ElementStyle& style = payload.style;
        for (const Structs::Game::Text* field :
             {&style.opacity, &style.left, &style.top, &style.width, &style.height, &style.visible,
              &style.backgroundColor, &style.angle, &style.flipX, &style.flipY, &style.color, &style.fontSize,
              &style.textAlign, &style.fontFamily, &style.fontStyle, &style.fontWeight, &style.textStrokeColor,
              &style.textStrokeWidth, &style.overflow, &style.alpha, &style.align})
            AddReferences(*field, references);
        if (payload.effects)
            for (const Structs::Game::Effect& effect : *payload.effects) {
                const Structs::Game::EffectTweenConfigProps& tween = effect.tweenConfig.props;
                for (const Structs::Game::Text* field :
                     {&tween.x, &tween.y, &tween.scaleX, &tween.scaleY, &tween.zoom, &tween.angle, &tween.alpha})
                    AddReferences(*field, references);
            }
        if (payload.paramsObj)
            for (const auto& [name, value] : *payload.paramsObj)
                AddReferences(value, references);
    } else if (job.type == "if") {
        if (job.ifs)
            for (const Structs::Game::JobIf& branch : *job.ifs)
                if (branch.conds)
                    for (const Structs::Game::JobCondition& condition : *branch.conds) {
                        if (condition.a.from)
                            AddReferences(*condition.a.from, references);
                        if (condition.b.from)
                            AddReferences(*condition.b.from, references);
                    }
    } else if (job.type == "plugin") {
        if (job.paramsObj)
            for (const auto& [name, value] : *job.paramsObj)
                AddReferences(value, references);
    }
    return references;
}

} // namespace

Platform::Task<void> ZoScene::RunJobsAsync(const Structs::Game::List<Job>& jobs)
{
    // A null list becomes an empty one, which the other overload finishes at once.
    return RunJobsAsync(jobs ? *jobs : std::vector<Job> {});
}

// Takes the list by value: the coroutine may be suspended for long, and the caller's list can
// change or disappear meanwhile.
Platform::Task<void> ZoScene::RunJobsAsync(std::vector<Job> jobs)
{
    std::shared_ptr<ZoScene> self = shared_from_this();
    if (jobs.empty())
        co_return;
    bool failed = false;
    std::string failure;
    try {
        for (const Job& job : jobs) {
            if (!job.IsActive())
                continue;
            // Jobs run strictly one after another. The first that throws ends the list, and the
            // scene step below is skipped with it; the error is logged and does not reach the
            // caller.
            co_await Jobs::ZoJobFactory::RunJobAsync(self, job);
        }
        RunSceneJobs(jobs, "scene");
    } catch (const std::exception& error) {
        failed = true;
        failure = error.what();
    }
    if (failed)
        LogLog::Error(fmt::format("RunJobs failed : {0}", failure));
}

// Decides where the scene goes after a job list. The scene's type selects which "scene" jobs
// count, and the first of those supplies event and delay; the result is an advance now, a timed
// one, or one prepared for a click.
void ZoScene::RunSceneJobs(const std::vector<Job>& jobs, const std::string& scope)
{
    if (jobs.empty())
        return;
    std::string sceneType = model->Type().value_or("");
    std::vector<Job> kept;
    for (const Job& job : jobs)
        if (job.type == "scene")
            kept.push_back(job);
    // Jobs that come from an element bring their own type, so the first one replaces the type of
    // the model.
    if (scope == "element" && !kept.empty())
        sceneType = kept.front().forString.value_or("");
    // In a scene of type "to", for example, a list holding "if" and "to" jobs keeps just the "to"
    // jobs.
    std::erase_if(kept, [&](const Job& job) { return job.forString.value_or("") != sceneType; });
    // Nothing to follow: the scene stays (a folder type included, which has no record to read).
    if (kept.empty())
        return;

    _dispatchArgs.action = Structs::App::DispatchAction::Next;
    _dispatchArgs.payload.Reset();
    // The member is reused by each call, so the target of an earlier one must not linger; the
    // "default" branch relies on it being empty.
    _dispatchArgs.payload.to.clear();
    _dispatchArgs.payload.stopAllPlugin = SceneType() == "plugin" ? true : stopAllPlugin;
    const Job& record = kept.front();
    const std::string eventName = record.eventName.value_or("");
    const std::string delay = record.delay.value_or("");

    if (sceneType == "default" || sceneType.find("folder") != std::string::npos) {
        if (sceneType.find("folder") != std::string::npos)
            LogLog::Debug(uuid() + " [warn] FOLDER should be filtered.", DebugSource, "RunSceneJobs");
        if (SceneType() == "scene")
            NextScene(eventName, delay, _dispatchArgs);
    } else if (sceneType == "to") {
        _dispatchArgs.payload.to = record.to.value_or("");
        NextScene(eventName, delay, _dispatchArgs);
    } else if (sceneType == "if") {
        // No target means that the scene stays. Otherwise it advances at once: the event and delay
        // of the record are not used for this type.
        const std::optional<std::string> target = Models::Scene::RunSceneIfJobs(kept, nullptr);
        if (!target)
            return;
        _dispatchArgs.payload.to = *target;
        _dispatchArgs.payload.force = true;
        _nextSceneDelay = 0;
        // A scene left before it is mounted passes on the id of the exit transition it came in
        // with.
        if (CurrentLifecycle() != "mounted")
            _dispatchArgs.payload.exitTransitionSceneUuid = exitTransitionSceneUuid;
        NextSceneAfter("auto", 0, _dispatchArgs);
    } else if (sceneType == "user_if") {
        // Before the scene is mounted a click advance is refused, so nothing is prepared.
        if (CurrentLifecycle() != "mounted" && eventName == "click") {
            LogLog::Debug(uuid() + " Only life-cycle:mounted support sceneJob.event=click", DebugSource, "RunSceneJobs");
            return;
        }
        const JsonMap current = props.value_or(JsonMap {});
        _dispatchArgs.payload.to = Models::Scene::RunSceneIfJobs(kept, &current).value_or("");
        _nextSceneType = "user_if";
        // The job is kept because the target found now may be out of date by the time of the
        // click; `OnClick` evaluates it again with the props of that moment.
        _nextSceneJob = record;
        if (CurrentLifecycle() != "mounted" && eventName == "auto")
            _dispatchArgs.payload.exitTransitionSceneUuid = exitTransitionSceneUuid;
        NextScene(eventName, delay, _dispatchArgs);
    } else if (sceneType == "stay" || sceneType == "options") {
        // Left only by other jobs.
    } else {
        LogLog::Debug(uuid() + " [warn] sceneType not support " + sceneType, DebugSource, "RunSceneJobs");
    }
}

void ZoScene::NextScene(const std::string& eventName, const std::string& delayText, DispatchArgs args)
{
    if (stopAllEvents)
        return;
    const JsonMap current = props.value_or(JsonMap {});
    // Blank text means no delay. Other text is resolved against the props first, so a delay may
    // come from data.
    const double delay =
        Structs::Game::IsBlank(delayText) ? 0 : Utils::Number::FromString(TypeString::Stringlize(delayText, &current));
    NextSceneAfter(eventName, delay, std::move(args));
}

// The single way to an advance. A "click" event stores the arguments and waits; `OnClick` and
// `StartAutoplay` later come back with "auto", which dispatches now or after the delay.
void ZoScene::NextSceneAfter(const std::string& eventName, double delayMs, DispatchArgs args)
{
    if (stopAllEvents)
        return;
    const JsonMap current = props.value_or(JsonMap {});
    args.payload.to = TypeString::Stringlize(args.payload.to, &current);
    if (eventName == "click") {
        _nextSceneDelay = static_cast<float>(delayMs);
        _nextScenePrepared = true;
        _dispatchArgs = std::move(args);
        return;
    }
    // "stay" as a target cancels the advance. A click advance has returned by then, so `OnClick`
    // makes the same test itself.
    if (args.payload.to == "stay")
        return;
    if (delayMs <= 0) {
        AdvanceNow(std::move(args));
        return;
    }
    // The timer holds a weak pointer so that it does not keep a finished scene alive, and its own
    // copy of the arguments, since `_dispatchArgs` may be rewritten before it fires.
    std::weak_ptr<ZoScene> weak = weak_from_this();
    DelayExecute(delayMs, [weak, args] {
        if (std::shared_ptr<ZoScene> scene = weak.lock())
            scene->AdvanceNow(args);
    });
}

void ZoScene::AdvanceNow(DispatchArgs args)
{
    _nextScenePrepared = false;
    // Lets one advance through: if two clicks started two timers, the second finds the flag set
    // and does nothing.
    if (stopAllEvents)
        return;
    // Set before the director hears of it, so that nothing it runs can advance this scene again.
    stopAllEvents = true;
    // A plugin scene reports its advance even after it was destroyed; any other scene does so only
    // while it still exists.
    if (SceneType() == "plugin" || !isDestroyed) {
        // Called from a local copy, so the callee may replace `Next` on the model while it runs.
        auto next = model->Next;
        if (next)
            next(args);
    }
}

void ZoScene::OnClick(const std::optional<std::string>& elementName)
{
    if (elementName && !Structs::Game::IsBlank(*elementName) && model->CreatedBind()) {
        for (const Job& binding : std::vector<Job>(*model->CreatedBind())) {
            if (Structs::Game::IsBlank(binding.element.value_or("")))
                continue;
            if (!ClickPattern(*binding.element).IsMatch(*elementName))
                continue;
            if (!binding.jobs)
                continue;
            for (const Job& job : *binding.jobs) {
                const std::string type = job.type.value_or("");
                // The click belongs to a binding that has a scene or plugin job of its own, so the
                // scene must not advance as well. The test looks for a part of the name, so
                // "sceneTransition" counts too.
                if (type.find("scene") != std::string::npos || type.find("plugin") != std::string::npos)
                    return;
            }
        }
    }
    // A click while text is still being typed stops the animations. The same click goes on to
    // advance only if an advance was already prepared.
    if (!IsAllAnimationCompleted())
        StopAllAnimations(Platform::Complete::No);
    if (!_nextScenePrepared || stopAllEvents)
        return;
    if (_nextSceneType == "user_if") {
        const JsonMap current = props.value_or(JsonMap {});
        _dispatchArgs.payload.to = Models::Scene::RunSceneIfJobs(std::vector<Job> {_nextSceneJob}, &current).value_or("");
    }
    // The advance stays prepared, so a later click evaluates a "user_if" again and may then find
    // another target.
    if (_dispatchArgs.payload.to == "stay")
        return;
    // Passed as "auto" because "click" would merely prepare the advance again; the delay stored
    // with it applies from now.
    NextSceneAfter("auto", _nextSceneDelay, _dispatchArgs);
}

void ZoScene::StartAutoplay()
{
    if (!_nextScenePrepared || stopAllEvents || isStartingAutoplay)
        return;
    // `Update` calls this each frame while autoplay is due; the flag lets the first call start the
    // advance, so the delay is not started anew. A negative delay counts as 0.
    isStartingAutoplay = true;
    NextSceneAfter("auto", std::max(0, autoplayAdditionalDelay), _dispatchArgs);
}

bool ZoScene::IsAllAnimationCompleted() const
{
    // Runners without a typewriter are ignored, so a looping effect does not block the scene. With
    // no runners the answer is true.
    return std::all_of(animations.begin(), animations.end(), [](const std::shared_ptr<IAnimationRunner>& runner) {
        return !runner->HasTypewriter() || runner->IsCompleted();
    });
}

bool ZoScene::IsAllVoicePlayComplete()
{
    // Looks at the audio list shared by the app, not at this scene's elements alone. Sounds of
    // other types, such as music, do not count.
    for (const App::ElementPtr& audio : std::vector(App::audios))
        if (audio && audio->GetZoType() == "voice" && !audio->IsCompleted())
            return false;
    return true;
}

void ZoScene::SetWatch()
{
    if (!model->Watch() || model->Watch()->empty())
        return;
    for (const Job& job : *model->Watch()) {
        for (const std::string& reference : References(job)) {
            const std::string key = Models::Db::FormatPath(reference, ".");
            if (key.empty())
                continue;
            std::vector<Job>& list = watch[key];
            // A job that names the same path twice is filed once, recognised by its `_cid`. Jobs
            // with a blank `_cid` cannot be told apart and are added each time.
            const bool present = Structs::Game::IsNotBlank(job._cid) &&
                                 std::any_of(list.begin(), list.end(), [&](const Job& other) { return other._cid == job._cid; });
            if (!present)
                list.push_back(job);
        }
    }
}

void ZoScene::WatchHandler(const std::string& path)
{
    if (Structs::Game::IsBlank(path))
        return;
    // Brought to the same form as the keys in `SetWatch`; without that the lookup would miss.
    const std::string key = Models::Db::FormatPath(path, ".");
    std::vector<std::string> keys = {key};
    // A change of the language also runs the jobs that watch the language selection.
    if (key == "sys.env.language.1")
        keys.push_back("sys.env.selectLanguage.1");
    for (const std::string& each : keys) {
        const auto found = watch.find(each);
        // Detached, so whoever reports the change does not wait for the jobs. The list is copied
        // into the call, so the table may change while they run.
        if (found != watch.end() && !found->second.empty())
            RunJobsAsync(found->second).Detach();
    }
}

std::vector<Job> ZoScene::GetCurrElementJobs()
{
    // The member is only a collecting buffer: it is emptied first, so repeated calls do not pile
    // up, and the caller receives a copy.
    _currElementJobs.clear();
    CollectElementJobs(model->BeforeMount());
    CollectElementJobs(model->Mounted());
    return _currElementJobs;
}

void ZoScene::CollectElementJobs(const Structs::Game::List<Job>& jobs)
{
    if (!jobs)
        return;
    const JsonMap current = props.value_or(JsonMap {});
    for (const Job& job : *jobs) {
        if (job.type == "element") {
            _currElementJobs.push_back(job);
        } else if (job.type == "if") {
            // An "if" job is decided with the current props, and just the element jobs of its
            // result are taken. The answer can therefore differ from one call to the next.
            const Structs::Game::List<Job> chosen = Models::Scene::RunIfJobs(std::vector<Job> {job}, &current);
            if (chosen)
                for (const Job& each : *chosen)
                    if (each.type == "element")
                        _currElementJobs.push_back(each);
        }
    }
}

} // namespace Render::Scenes
