// Element jobs (patch, re-render or drive an element object, or change its record before mount)
// and audio jobs (stop, pause, resume or play the app-wide audio objects).
#include "Render/App/App.h"
#include "Render/Components/GameObjects/ZoGameObject.h"
#include "Render/Components/IElementCollection.h"
#include "Render/Scenes/Helpers/ZoSceneHelper.h"

#include "Platform/Core/Console.h"

#include <algorithm>
#include <array>

namespace Render::Scenes::Helpers {

namespace {

using Structs::Game::Element;
using Structs::Game::Job;

// Appends the audio objects whose key is in the names, in the order of App::audios rather than of
// the names. The result list is not cleared first, a name that matches nothing is passed over
// silently, and two objects sharing one id or type are both taken.
void Select(const std::vector<std::string>& names, bool byKind, std::vector<ZoSceneHelper::ElementPtr>& selected)
{
    // A snapshot: an audio object may leave the list while it is told to stop.
    for (const ZoSceneHelper::ElementPtr& audio : std::vector(App::audios)) {
        if (!audio)
            continue;
        const std::string key = byKind ? audio->GetZoType() : audio->GetId();
        if (std::find(names.begin(), names.end(), key) != names.end())
            selected.push_back(audio);
    }
}

} // namespace

// Exact, case-sensitive match. The answer splits the job handling in two: a media action goes to
// the object through Invoke or waits on its record, while any other action has its payload treated
// as a patch.
bool ZoSceneHelper::IsMediaAction(std::string_view action)
{
    static constexpr std::array<std::string_view, 8> media = {"play",    "pause",  "resume",   "stop",
                                                              "setSkin", "setMix", "abRepeat", "addDelArrayList"};
    return std::find(media.begin(), media.end(), action) != media.end();
}

// Looks for the live object first and falls back to the working record. Before mount the record is
// needed even if the object exists, because the change must be in the record when an object is
// made from it. Nested jobs run after the job itself, but not after either of the "not found"
// returns.
void ZoSceneHelper::RunElementJob(const PrepareElementEffectsFunc& prepareElementEffects,
                                  const AddGameObjectFunc& addGameObject, const RunJobsFunc& runJobs,
                                  Components::IElementCollection& elements, std::vector<Element>& rawElements,
                                  const std::string& lifecycle, const JsonMap* props, const Job& job, float parentWidth,
                                  float parentHeight)
{
    const std::string id = job.element.value_or("");
    const std::string action = job.action.value_or("");
    ElementPtr target = elements.GetElement(id);
    const bool beforeMount = lifecycle == "beforeMount";
    if (!target || beforeMount) {
        // The first record with this id wins; a record without an id never matches, not even when
        // the job names no element and the id is "".
        const auto record = std::find_if(rawElements.begin(), rawElements.end(),
                                         [&](const Element& each) { return each._cid && *each._cid == id; });
        if (record == rawElements.end()) {
            Platform::Console::Info("RunElementJob: " + id + " not found!");
            return;
        }
        if (beforeMount) {
            if (IsMediaAction(action)) {
                if (!record->waitForExecBeforeMountJobs)
                    record->waitForExecBeforeMountJobs.emplace();
                // Media actions need an object to act on, so the job is queued on the record, in
                // arrival order, and not merged into it.
                record->waitForExecBeforeMountJobs->push_back(job);
                // An object made already (a timed job during the enter transition) runs the
                // waiting jobs of its own record: it gets the list too.
                if (target) {
                    // This patch sets just the waiting list, and it carries the full list with the
                    // jobs queued earlier, not the new job alone.
                    Element waiting;
                    waiting.waitForExecBeforeMountJobs = record->waitForExecBeforeMountJobs;
                    target->PatchConfig(waiting);
                }
            } else {
                // TranslateJob writes into its argument and the job is const here, hence the local
                // one.
                Job translated = job;
                TranslateJob(translated);
                Element payload = *translated.payload;
                TranslateElement(payload);
                // The payload is merged without FormatGameObjData, so templates and percentages
                // reach the record as written and are resolved when CreateGameObject formats its
                // own copy.
                Element::Merge(*record, payload);
                // The object is given the job as it came, not the translated local, because
                // RunElementJobAction does its own translation.
                if (target)
                    RunElementJobAction(target, job, prepareElementEffects, props, parentWidth, parentHeight);
            }
        } else {
            // No object exists yet: a payload that says active, with false as the default, is what
            // has one made. Other payloads end in the "not found" return below.
            if (Structs::Game::ReadFlag(job.payload->isActive, false) && addGameObject) {
                // The working record says what is shown, so later jobs and re-renders see the
                // element as active.
                record->isActive = std::string("True");
                target = addGameObject(*record);
            }
            // Reached both when the payload did not activate the element and when addGameObject
            // returned null. In the second case the record stays marked active.
            if (!target) {
                Platform::Console::Info("RunElementJob: " + id + " not found!");
                return;
            }
            // A newly made object still gets the job, since it was built from the record, which
            // took over the active flag but no other payload field.
            RunElementJobAction(target, job, prepareElementEffects, props, parentWidth, parentHeight);
        }
    } else {
        RunElementJobAction(target, job, prepareElementEffects, props, parentWidth, parentHeight);
    }
    // Handed over last, so nested jobs meet the record or object already changed by this one. The
    // run is detached, not awaited.
    if (job.jobs && !job.jobs->empty() && runJobs)
        runJobs(*job.jobs).Detach();
}

// Media actions pass their payload on untouched. For the rest the order counts: translate, format,
// patch, render, then effects, so that an effect starts on an element already showing its new
// values.
void ZoSceneHelper::RunElementJobAction(const ElementPtr& element, const Job& job,
                                        const PrepareElementEffectsFunc& prepareElementEffects, const JsonMap* props,
                                        float parentWidth, float parentHeight)
{
    if (!element)
        return;
    const std::string action = job.action.value_or("");
    if (IsMediaAction(action)) {
        element->Invoke(action, *job.payload);
        return;
    }
    Job translated = job;
    TranslateJob(translated);
    Element payload = *translated.payload;
    // The id from the job replaces whatever id the payload carries.
    payload._cid = job.element;
    FormatGameObjData(payload, props, parentWidth, parentHeight);
    // Comes after formatting because the url may have been a template: the resolved url is what
    // gets translated here, and texture is then copied from it again.
    TranslateElement(payload);
    element->PatchConfig(payload);
    element->Render(std::nullopt, false, false);
    if (payload.effects && !payload.effects->empty() && prepareElementEffects)
        if (const RunnerPtr runner = prepareElementEffects(element, *payload.effects))
            runner->PlayAnim();
}

// The one selector that matches by type; the others match by id.
void ZoSceneHelper::StopTypeListFunc(const std::vector<std::string>& kinds, std::vector<ElementPtr>& selected)
{
    Select(kinds, true, selected);
}

// The id selectors pick in the same way. What is then done to the objects is decided by the table
// in RunAudioJob.
void ZoSceneHelper::StopListFunc(const std::vector<std::string>& ids, std::vector<ElementPtr>& selected)
{
    Select(ids, false, selected);
}

void ZoSceneHelper::ResumeListFunc(const std::vector<std::string>& ids, std::vector<ElementPtr>& selected)
{
    Select(ids, false, selected);
}

void ZoSceneHelper::PauseListFunc(const std::vector<std::string>& ids, std::vector<ElementPtr>& selected)
{
    Select(ids, false, selected);
}

void ZoSceneHelper::PlayListFunc(const std::vector<std::string>& ids, std::vector<ElementPtr>& selected)
{
    Select(ids, false, selected);
}

void ZoSceneHelper::RunAudioJob(const Job& job, const Components::GameObjects::ZoGameObject* leaveOut)
{
    using Selector = void (*)(const std::vector<std::string>&, std::vector<ElementPtr>&);
    struct Action {
        std::string_view name;
        Structs::Game::List<std::string> Element::*list;
        Selector select;
        std::string_view invoke;
    };
    // Each row ties an action to the payload list it reads, the selector and the word for Invoke.
    // With "stopTypeList" and a list of {"music"}, audio objects of type "music" are selected and
    // each gets "stop".
    static const std::array<Action, 5> actions = {{
        {"stopTypeList", &Element::stopTypeList, &StopTypeListFunc, "stop"},
        {"stopList", &Element::stopList, &StopListFunc, "stop"},
        {"resumeList", &Element::resumeList, &ResumeListFunc, "resume"},
        {"pauseList", &Element::pauseList, &PauseListFunc, "pause"},
        {"playList", &Element::playList, &PlayListFunc, "play"},
    }};
    const std::string name = job.action.value_or("");
    const auto found =
        std::find_if(actions.begin(), actions.end(), [&](const Action& each) { return each.name == name; });
    if (found == actions.end())
        return;
    const Structs::Game::List<std::string>& list = (*job.payload).*(found->list);
    if (!list)
        return;
    std::vector<ElementPtr> selected;
    found->select(*list, selected);
    // Compared by address, so another object with the same id or type is still told.
    if (leaveOut)
        std::erase_if(selected, [leaveOut](const ElementPtr& audio) { return audio.get() == leaveOut; });
    const Element empty;
    // The selected list holds its own pointers, so the loop is not disturbed when an object leaves
    // App::audios during its call.
    for (const ElementPtr& audio : selected)
        audio->Invoke(std::string(found->invoke), empty);
}

} // namespace Render::Scenes::Helpers
