// The dispatcher of scene changes and the CG replay.
#include "Render/App/App.h"
#include "Render/LogLog.h"
#include "Render/Models/Db.h"

#include <algorithm>
#include <cctype>

namespace Render {

namespace {

constexpr std::string_view Source = "Render/App/Dispatcher";

// IsUUID lets a key through in either letter case, so the match against the CG entries must not
// depend on case. The cast keeps bytes above 127 from reaching tolower as negative values, which
// is undefined.
bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

void App::Dispatcher(DispatchArgs args)
{
    if (!model)
        return;
    // A forced request passes even while another change is under way. The replay's own exit below
    // relies on this, because it is dispatched from inside a Next that already holds the flag.
    if (dispatching && !args.payload.force) {
        LogLog::Debug("dispatching...prevent double dispatch", Source, "Dispatcher");
        if (args.action == DispatchAction::Next)
            LogLog::Error("scene change to " +
                          (Structs::Game::IsBlank(args.payload.to) ? std::string("the next scene") : args.payload.to) +
                          " dropped: another scene change is under way");
        return;
    }
    // Once Play is called, the flag stays up until PlayScene starts the new scene, which can be
    // long after this call returns if the old scene's destroy hooks take time.
    dispatching = true;
    // Loading a record ends replay mode before the switch, so a Next that follows is not held to
    // the bounds of the CG.
    if (args.payload.isLoadByRecord) {
        isCgPlaying = false;
        Models::Db::SetCgPlaying(false);
    }
    switch (args.action) {
    case DispatchAction::ExitCgPlayback:
        ExitCgPlayback(std::move(args));
        return;
    case DispatchAction::Next: {
        SceneRecord target;
        if (!Structs::Game::IsBlank(args.payload.to)) {
            target = model->FindSceneByUuid(args.payload.to);
            if (!Structs::Game::IsNotBlank(target.uuid))
                LogLog::Error("scene.dispatcher: no scene has the uuid \"" + args.payload.to + "\"");
        } else {
            target = model->NextScene(currentScene, true);
        }
        // Folders are entered; the story's own loop protection ends a folder cycle.
        for (int depth = 0; Structs::Game::IsNotBlank(target.uuid) && target.type == "folder"; ++depth) {
            // A folder chain that has not ended after 10001 steps counts as having no target, so
            // it ends like the end of the story, or ends the replay if one is running.
            if (depth > 10000) {
                target = SceneRecord {};
                break;
            }
            target = model->NextScene(target, true);
        }
        if (!Structs::Game::IsNotBlank(target.uuid))
            target = SceneRecord {};
        // A replay may move only to the CG's own scene or to scenes within it. Any other target,
        // or none at all, leaves the replay instead of being played.
        const bool insideCg = isCgPlaying && Structs::Game::IsNotBlank(target.uuid) &&
                              (target.uuid == currentCg.uuid || model->CheckSceneInScene(currentCg, target));
        if (Structs::Game::IsNotBlank(target.uuid) && (!isCgPlaying || insideCg)) {
            Play(target, args.payload);
        } else if (isCgPlaying) {
            DispatchArgs leave(DispatchAction::ExitCgPlayback);
            leave.payload.force = true;
            Dispatcher(leave);
        } else {
            dispatching = false;
            LogLog::Debug("GAME OVER", Source, "Dispatcher");
        }
        return;
    }
    case DispatchAction::Init: {
        isCgPlaying = false;
        Models::Db::SetCgPlaying(false);
        // With no newest scene, Play finds nothing to wait for and starts the first scene at once.
        // Clearing currentScene likewise keeps its uuid from becoming the default exit transition.
        sceneCanvas = nullptr;
        currentScene = SceneRecord {};
        StopAll("");
        InstallDb(*model, true);
        SceneRecord first;
        first.seq = -1;
        const SceneRecord target = model->NextScene(first, true);
        if (Structs::Game::IsNotBlank(target.uuid)) {
            _homeSceneUuid = *target.uuid;
            args.payload.Reset();
            Play(target, args.payload);
        } else {
            LogLog::Debug("GAME OVER", Source, "Dispatcher");
        }
        return;
    }
    }
    dispatching = false;
    LogLog::Debug("scene.dispatcher: Error action with " + std::to_string(static_cast<int>(args.action)), Source,
                  "Dispatcher");
}

void App::ExitCgPlayback(DispatchArgs args)
{
    // Lowered first, since the Init dispatched below is not forced and would otherwise be dropped
    // at the gate.
    dispatching = false;
    isCgPlaying = false;
    Models::Db::SetCgPlaying(false);
    // The replayed snapshot is no one's progress: the player's own state comes back first.
    const std::optional<Models::Json> global = Models::Db::GetSaveByKey(Models::Db::globalSaveKey);
    if (global && global->is_object() && global->contains("app"))
        Models::Db::LoadByApp((*global)["app"], Models::Db::globalSaveKey);
    else if (m_stateBeforeCg)
        Models::Db::LoadByApp(*m_stateBeforeCg, Models::Db::globalSaveKey);
    // Dropped whichever source was used, so a later exit cannot bring back the state from before
    // this replay.
    m_stateBeforeCg.reset();
    const Structs::Game::List<Structs::Game::Job>& post = Models::Game::staticData.app.meta.render.cgPlayback.postCgPlayback.jobs;
    // Configured jobs take the place of the return to the start: Init is dispatched only when the
    // list is absent or empty.
    if (post && !post->empty()) {
        if (sceneCanvas)
            sceneCanvas->RunJobsAsync(*post).Detach();
        return;
    }
    args.action = DispatchAction::Init;
    args.payload.Reset();
    Dispatcher(std::move(args));
}

void App::CgPlayback(const std::string& key)
{
    const Structs::Game::List<SceneRecord>& entries = Models::Game::staticData.cg;
    const std::vector<SceneRecord> none;
    const std::vector<SceneRecord>& list = entries ? *entries : none;
    const SceneRecord* entry = nullptr;
    if (IsUUID(key)) {
        for (const SceneRecord& cg : list)
            if (cg.uuid && EqualsIgnoringCase(*cg.uuid, key)) {
                entry = &cg;
                break;
            }
        if (!entry) {
            LogLog::Error("cg: no CG entry has the uuid " + key);
            return;
        }
    } else {
        int number = 0;
        // With three entries, "1" to "3" pick indexes 0 to 2, while "0", "-1" and "4" end here
        // without a log. An absent CG list counts as empty, so no number fits it.
        if (!Structs::Game::TryParseInteger(key, number) || number <= 0 || static_cast<size_t>(number) > list.size())
            return;
        entry = &list[static_cast<size_t>(number) - 1];
    }
    currentCg = *entry;
    // The player's state as it stands, in case no global row exists to come back to.
    Models::Db::FlushGlobalSave();
    // Must be taken before the CG's row is loaded below, as that load replaces the current state.
    m_stateBeforeCg = Models::Db::GetCurrentApp().ToJson();
    isCgPlaying = true;
    Models::Db::SetCgPlaying(true);
    const std::optional<Models::Json> row = Models::Db::GetCGByUUID(currentCg.uuid.value_or(""));
    if (row && row->is_object() && row->contains("app"))
        Models::Db::LoadByApp((*row)["app"], "cg");
    const Structs::Game::List<Structs::Game::Job>& pre = Models::Game::staticData.app.meta.render.cgPlayback.preCgPlayback.jobs;
    if (pre && !pre->empty() && sceneCanvas)
        sceneCanvas->RunJobsAsync(*pre).Detach();
    // The replay begins as an ordinary scene change. Its target is currentCg itself, so it passes
    // the bounds test in Dispatcher although isCgPlaying is already set.
    DispatchArgs next(DispatchAction::Next);
    next.payload.to = currentCg.uuid.value_or("");
    next.payload.stopAllPlugin = true;
    Dispatcher(next);
}

} // namespace Render
