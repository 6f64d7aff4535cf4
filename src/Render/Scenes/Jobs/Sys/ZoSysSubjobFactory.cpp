/*
 * Maps the command name of a sys job to a new subjob and holds the work of every command: saves,
 * scene restarts, settings, audio volume, screen and exit. Create finds the enumerator by name and
 * the maker by the enumerator's index. The subjobs read their record from jobConfig, so SetConfig
 * must come before Execute. Settings are written to Db first and their watchers run afterwards;
 * scene changes go through NextSceneAfter.
 */
#include "Render/Scenes/Jobs/Sys/ZoSysSubjobFactory.h"

#include "Render/App/App.h"
#include "Render/Components/GameObjects/ZoGameObject.h"
#include "Render/Database/LocalDb.h"
#include "Render/LogLog.h"
#include "Render/Models/Db.h"
#include "Render/Models/Game.h"
#include "Render/Scenes/Helpers/ZoSceneHelper.h"
#include "Render/Scenes/Jobs/Sys/IAudioChannel.h"
#include "Render/Scenes/ZoScene/ZoScene.h"
#include "Render/Structs/RecordJson.h"
#include "Render/Utils/Number.h"

#include "Platform/Core/Console.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <functional>
#include <limits>

namespace Render::Scenes::Jobs::Sys {

namespace {

using Models::Db;
using Models::Json;
using Structs::Game::Element;
using Structs::Game::IsBlank;
using Type = ZoSysSubjobFactory::ZoSysJobType;

// Writes a setting and runs the watchers of its key.
void WriteAndFire(ZoScene& scene, const std::string& key, Json value)
{
    (void)Db::Set(key, std::move(value));
    // After the write, so that a watcher reading the key finds the new value. The result of the
    // write is not looked at.
    scene.FireWatchHandler(key);
}

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

// The story from its first scene again.
Structs::App::DispatchArgs Restart()
{
    Structs::App::DispatchArgs args(Structs::App::DispatchAction::Init);
    args.payload.force = true;
    return args;
}

// The audio objects of the list that the sys commands can reach.
template <class Each>
void ForEachChannel(Each each)
{
    // The callback must not add or remove audio objects, since the loop runs over the list itself.
    // An empty entry gives a null cast and is skipped.
    for (const App::ElementPtr& object : App::audios)
        if (auto* channel = dynamic_cast<IAudioChannel*>(object.get()))
            each(*object, *channel);
}

// Every music, sound and voice object stops.
void StopAllAudio()
{
    // Built like a job from a record, so the stop takes the same path as a written audio job; no
    // object is left out.
    Structs::Game::Job stop;
    stop.type = std::string("audio");
    stop.action = std::string("stopTypeList");
    Element payload;
    payload.stopTypeList = std::vector<std::string>{"music", "sound", "voice"};
    stop.payload = std::move(payload);
    Helpers::ZoSceneHelper::RunAudioJob(stop);
}

// Saves in two steps: the snapshot callback collects the picture, the playing sounds, the scene id
// and the app state, and 500 ms later they are written under the key. Without an OnSnapshot
// handler nothing is saved.
class ZoSysSaveSubjob : public ZoSysSubjob {
public:
    void Execute(ZoScene& scene) override
    {
        if (!scene.OnSnapshot)
            return;
        const std::string key = GetKey(scene, jobConfig);
        // The callback holds the scene by shared pointer and the key by value, so it does not
        // depend on anything local to Execute.
        std::shared_ptr<ZoScene> kept = scene.shared_from_this();
        scene.OnSnapshot([kept, key](std::function<void()> done) {
            // Everything the slot holds is taken now, so what happens in the next 500 ms (a click,
            // another save) never changes this save.
            kept->CaptureScreenshot("screenshot");
            // Stays empty when the capture fails; the slot is still saved, only without its
            // picture.
            std::string snapshot;
            if (Platform::Result<std::string> picture = kept->GetCaptureScreenshot("screenshot"))
                snapshot = std::move(*picture);
            else
                LogLog::Error("save " + key + " without a screenshot: " + picture.Error());
            std::vector<Element> sounds;
            ForEachChannel([&sounds](Components::GameObjects::ZoGameObject& object, IAudioChannel& channel) {
                if (!channel.IsSourcePlaying())
                    return;
                // The playing mark goes on a copy, so the live object's own record is not changed.
                // The load command hands these records to the scene it opens.
                Element record = object.GetConfig();
                record.isPlaying = true;
                sounds.push_back(std::move(record));
            });
            const std::string sceneUuid = Db::_cache.currentSceneUuid;
            Models::CacheApp app = Db::GetCurrentApp();
            // The delayed step owns all its values and does not use the scene, so later changes
            // there cannot reach it.
            kept->DelayExecute(500, [key, snapshot = std::move(snapshot), sounds = std::move(sounds), sceneUuid,
                                     app = std::move(app), done = std::move(done)] {
                // The order counts: Db::Save is not given the picture, so it is set beforehand,
                // and the "sys" database is written out only once the slot is in it.
                Db::SetCurrentSnapshot(snapshot);
                Db::Save(key, sceneUuid, app, sounds);
                if (Platform::Status written = Database::LocalDb::Save("sys"); !written)
                    LogLog::Error("save " + key + ": " + written.Error());
                // Called after a failed write too, so whoever waits for the snapshot can go on.
                if (done)
                    done();
            });
        });
    }
};

// Checks that the slot exists and that the scene's events run before it touches anything; only
// then does it stop the audio, load the tables and move to the saved scene with the saved sounds.
class ZoSysLoadSubjob : public ZoSysSubjob {
public:
    void Execute(ZoScene& scene) override
    {
        const std::string key = GetKey(scene, jobConfig);
        if (!Db::GetSaveByKey(key)) {
            LogLog::Debug(scene.uuid() + " have no load record, not found key=" + key);
            return;
        }
        // Loading the tables without going to their scene would leave this scene running on them.
        if (scene.StopAllEvents()) {
            LogLog::Debug(scene.uuid() + " does not load " + key + ": its events are stopped");
            return;
        }
        StopAllAudio();
        // During CG playback the global save is loaded first, so that the slot's own load comes
        // last.
        if (scene.isCgPlaying)
            (void)Db::Load(Db::globalSaveKey);
        const std::optional<Json> row = Db::Load(key);
        if (!row)
            return;
        // A row whose "sounds" is missing or not an array gives an empty list, and null entries
        // are passed over: [null, {...}] gives one record.
        std::vector<Element> sounds;
        if (auto found = row->find("sounds"); found != row->end() && found->is_array())
            for (const Json& sound : *found)
                if (!sound.is_null())
                    sounds.push_back(Structs::RecordFromJson<Element>(sound, "save sounds"));
        // Stays empty when the row holds no scene id as a string; the move is dispatched all the
        // same.
        std::string to;
        if (auto found = row->find("currentSceneUuid"); found != row->end() && found->is_string())
            to = found->get<std::string>();
        Structs::App::DispatchPayload payload(scene.DesignWidth(), scene.DesignHeight(), to, "", false, true, true,
                                              true, std::move(sounds));
        scene.NextSceneAfter("auto", 0, Structs::App::DispatchArgs(Structs::App::DispatchAction::Next, payload));
    }
};

class ZoSysReloadSubjob : public ZoSysSubjob {
public:
    void Execute(ZoScene& scene) override
    {
        StopAllAudio();
        // Lifts the stop that the CG command sets, before the restart is queued.
        scene.SetStopAllEvents(false);
        scene.NextSceneAfter("auto", 0, Restart());
    }
};

class ZoSysLanguageSubjob : public ZoSysSubjob {
public:
    void Execute(ZoScene& scene) override
    {
        const std::string code = GetArgs(scene, jobConfig).code.value_or("");
        // The language changes before the watchers run, so they can read the new one. Without a
        // handler the watchers still run.
        if (scene.Model().Language)
            scene.Model().Language("change", code);
        scene.FireWatchHandler("sys.env.language.1");
        // Only the scene with the id "language" starts the story again; any other scene stays
        // where it is.
        if (scene.GetId() == "language")
            scene.NextSceneAfter("auto", 0, Restart());
    }
};

class ZoSysCgSubjob : public ZoSysSubjob {
public:
    void Execute(ZoScene& scene) override
    {
        // Set before playback begins, and also when there is no playback handler. While it is set
        // the load command refuses to run; the reload command clears it.
        scene.SetStopAllEvents(true);
        if (scene.Model().CgPlayback)
            scene.Model().CgPlayback(GetKey(scene, jobConfig));
    }
};

class ZoSysCgOpenSubjob : public ZoSysSubjob {
public:
    void Execute(ZoScene& scene) override
    {
        // Stored as a number. A missing argument is not skipped: the setting is written and its
        // watchers run with what the parser makes of an empty text.
        WriteAndFire(scene, "sys.env.cg.1", Utils::Number::FromString(GetArgs(scene, jobConfig).open.value_or("")));
    }
};

// Sets the volume of one audio channel, stores it, and applies it to that channel's objects. The
// channel is taken from the command name, which is why the sound and voice commands can inherit
// this unchanged.
class ZoSysMusicSubjob : public ZoSysSubjob {
public:
    void Execute(ZoScene& scene) override
    {
        const std::string volume = GetArgs(scene, jobConfig).volume.value_or("");
        // A blank volume means 0.6; a number outside the range is pulled in, so "1.5" becomes 1.
        const float channel = Clamp01(IsBlank(volume) ? 0.6f : Utils::Float::FromString(volume));
        // "Music" is "music": the channel's setting and objects are named in lower case.
        std::string kind = jobConfig.command.value_or("");
        if (!kind.empty())
            kind[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(kind[0])));
        // The setting keeps the channel's volume alone, not the product with an element's own
        // volume worked out below.
        WriteAndFire(scene, "sys.env." + kind + ".1", channel);
        ForEachChannel([&](Components::GameObjects::ZoGameObject& object, IAudioChannel& audio) {
            if (object.GetZoType() != kind)
                return;
            const std::string own = object.RawConfig().volume.value_or("");
            // An element without a volume counts as 1. With the channel at 0.6 and the element at
            // 0.5 the source is set to 0.3, so the balance between elements is kept.
            const float element = IsBlank(own) ? 1.0f : Utils::Float::FromString(own);
            audio.SetVolume(Clamp01(channel * element));
        });
    }
};

class ZoSysSoundSubjob : public ZoSysMusicSubjob {};
class ZoSysVoiceSubjob : public ZoSysMusicSubjob {};

class ZoSysResolutionSubjob : public ZoSysSubjob {
public:
    void Execute(ZoScene& scene) override
    {
        const JobArgs args = GetArgs(scene, jobConfig);
        // A blank argument takes the given fallback: type 1, width 1920, height 1080.
        const auto read = [](const Structs::Game::Text& text, int blank) {
            return IsBlank(text.value_or("")) ? blank : Utils::Number::FromString(text.value_or(""));
        };
        const int type = read(args.type, 1);
        const int width = read(args.width, 1920);
        const int height = read(args.height, 1080);
        (void)Db::Set("sys.env.resolutionType.1", type);
        // The size is stored for type 1 only. Other types leave the stored size alone, though the
        // screen handler below still receives the width and height.
        if (type == 1) {
            (void)Db::Set("sys.env.resolutionWidth.1", width);
            (void)Db::Set("sys.env.resolutionHeight.1", height);
        }
        // Fired once, after all the writes, so that a watcher of the type also finds the matching
        // size. The width and height keys get no call of their own.
        scene.FireWatchHandler("sys.env.resolutionType.1");
        if (scene.Model().Screen)
            scene.Model().Screen(type, width, height);
    }
};

class ZoSysExitSubjob : public ZoSysSubjob {
public:
    void Execute(ZoScene& scene) override
    {
        // Without an Exit handler the command does nothing.
        if (scene.Model().Exit)
            scene.Model().Exit();
    }
};

class ZoSysInitDbSubjob : public ZoSysSubjob {
public:
    void Execute(ZoScene&) override
    {
        // The schema is optional in the story's data; without one an empty schema is installed.
        const Structs::Game::Map<Structs::Game::DbSchema>& schema = Models::Game::staticData.db;
        Db::Install(schema ? *schema : Db::Schema{}, true);
    }
};

bool SameIgnoringCase(std::string_view left, std::string_view right)
{
    // The sizes are compared first because std::equal reads as many characters from the right as
    // the left has. The cast is needed because tolower is undefined for negative char values.
    return left.size() == right.size() && std::equal(left.begin(), left.end(), right.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// Locks one CG again by setting its "unlock" to 0; the row itself stays.
class ZoSysEmptyCgSubjob : public ZoSysSubjob {
public:
    void Execute(ZoScene& scene) override
    {
        const std::string key = GetKey(scene, jobConfig);
        Database::DataAccessObject* cg = Db::GetDao("sys", "cg");
        if (!cg)
            return;
        // A uuid key is compared as the CG keys are: any letter case and version.
        const bool byUuid = App::IsUUID(key);
        for (Json& row : cg->Get()) {
            const auto field = row.find(byUuid ? "uuid" : "id");
            if (field == row.end())
                continue;
            // An id may be stored as a number: 7 is dumped as "7" and so matches the key "7".
            const std::string value = field->is_string() ? field->get<std::string>() : field->dump();
            // The update looks the row up by the stored field and not by the key's text, so a
            // numeric id keeps its type and a uuid its letter case. The search ends at the first
            // match.
            if (byUuid ? SameIgnoringCase(value, key) : value == key) {
                (void)cg->UpdateOne({{byUuid ? "uuid" : "id", *field}}, {{"unlock", 0}});
                return;
            }
        }
    }
};

class ZoSysEmptySaveSubjob : public ZoSysSubjob {
public:
    void Execute(ZoScene& scene) override
    {
        const std::string key = GetKey(scene, jobConfig);
        // The delete is tried only when a save has this key, so an unknown key changes nothing.
        if (Db::GetSaveByKey(key))
            (void)Db::GetDao("sys", "save")->DeleteOne({{"key", key}});
    }
};

class ZoSysAutoplaySubjob : public ZoSysSubjob {
public:
    void Execute(ZoScene& scene) override
    {
        const JobArgs args = GetArgs(scene, jobConfig);
        // A blank argument leaves its setting as it is and wakes no watcher. With open "1" and no
        // delay, only the autoplay setting is written.
        const auto number = [&](const Structs::Game::Text& text, const std::string& key) {
            if (!IsBlank(text.value_or("")))
                WriteAndFire(scene, key, Utils::Number::FromString(text.value_or("")));
        };
        number(args.open, "sys.env.autoplay.1");
        number(args.delay, "sys.env.autoplayDelay.1");
        // Kept as text, while the other three settings are stored as numbers. It is used as
        // written in the record, since GetArgs does not template it.
        if (!IsBlank(args.autoplayByType.value_or("")))
            WriteAndFire(scene, "sys.env.autoplayByType.1", args.autoplayByType.value_or(""));
        number(args.autoplayAdditionalDelay, "sys.env.autoplayAdditionalDelay.1");
    }
};

class ZoSysCheckpointSubjob : public ZoSysSubjob {
public:
    void Execute(ZoScene& scene) override
    {
        // Has no blank check, unlike autoplay: a job without a checkpoint argument still writes
        // the setting and runs its watchers.
        WriteAndFire(scene, "sys.env.checkpoint.1",
                     Utils::Number::FromString(GetArgs(scene, jobConfig).checkpoint.value_or("")));
    }
};

class ZoSysPlaytimeSubjob : public ZoSysSubjob {
public:
    void Execute(ZoScene& scene) override
    {
        const std::string text = GetArgs(scene, jobConfig).playtime.value_or("");
        if (IsBlank(text))
            return;
        const int32_t seconds = Utils::Number::FromString(text);
        // Multiplied in 64 bits and then limited to the 32-bit range: 3000000 seconds would be
        // 3000000000 ms and is stored as 2147483647, while the seconds keep their full value.
        const int64_t ms = std::clamp<int64_t>(int64_t{seconds} * 1000, std::numeric_limits<int32_t>::min(),
                                               std::numeric_limits<int32_t>::max());
        (void)Db::Set("sys.env.playtime.1", seconds);
        (void)Db::Set("sys.env.playtimeMs.1", static_cast<int32_t>(ms));
        // Only the seconds key has its watchers run, once both values are written, so they can
        // read either.
        scene.FireWatchHandler("sys.env.playtime.1");
    }
};

// Gives every class a plain function of the same signature, which lets them share one table. Each
// call makes a new object, so no two runs share a record.
template <class T>
std::shared_ptr<ZoSysSubjob> Make()
{
    return std::make_shared<T>();
}

// The position is the enumerator's value, so this table, the makers and ZoSysJobType must keep the
// same order. An entry left out at the end still compiles and becomes an empty name here or a null
// maker below.
constexpr std::array<std::string_view, 18> names = {
    "Default", "Save",       "Load", "Reload", "Language", "Cg",        "CgOpen",   "Music",      "Sound",
    "Voice",   "Resolution", "Exit", "InitDb", "EmptyCg",  "EmptySave", "Autoplay", "Checkpoint", "Playtime",
};

// The constructor of each enumerator; Default has none.
const std::array<std::shared_ptr<ZoSysSubjob> (*)(), 18> makers = {
    nullptr,
    Make<ZoSysSaveSubjob>,
    Make<ZoSysLoadSubjob>,
    Make<ZoSysReloadSubjob>,
    Make<ZoSysLanguageSubjob>,
    Make<ZoSysCgSubjob>,
    Make<ZoSysCgOpenSubjob>,
    Make<ZoSysMusicSubjob>,
    Make<ZoSysSoundSubjob>,
    Make<ZoSysVoiceSubjob>,
    Make<ZoSysResolutionSubjob>,
    Make<ZoSysExitSubjob>,
    Make<ZoSysInitDbSubjob>,
    Make<ZoSysEmptyCgSubjob>,
    Make<ZoSysEmptySaveSubjob>,
    Make<ZoSysAutoplaySubjob>,
    Make<ZoSysCheckpointSubjob>,
    Make<ZoSysPlaytimeSubjob>,
};

} // namespace

// The index is not checked, so the type must be one of the enumerators.
std::string_view ZoSysSubjobFactory::Name(ZoSysJobType type) { return names[static_cast<size_t>(type)]; }

ZoSysSubjobFactory::ZoSysJobType ZoSysSubjobFactory::GetZoSysJobType(const std::string& command)
{
    std::string name = command;
    if (!IsBlank(name)) {
        // Only the first letter is raised: "cgOpen" becomes "CgOpen" and is found at 6, but
        // "cgopen" becomes "Cgopen" and is not found.
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        // Starts at 1, so "default" is not accepted as a command and ends as an unknown one.
        for (size_t index = 1; index < names.size(); ++index)
            if (names[index] == name)
                return static_cast<ZoSysJobType>(index);
    }
    LogLog::Error("Not support sys command " + name);
    return ZoSysJobType::Default;
}

// Reads only the command from the job; the caller still has to pass the record with SetConfig
// before running the result.
std::shared_ptr<ZoSysSubjob> ZoSysSubjobFactory::Create(const Structs::Game::Job& job)
{
    const ZoSysJobType type = GetZoSysJobType(job.command.value_or(""));
    const auto make = makers[static_cast<size_t>(type)];
    // An unknown command arrives here as Default, whose maker is null, so the caller must expect a
    // null result.
    if (!make) {
        Platform::Console::Info("ZoSysSubjob(Render.Scenes.Jobs.SysJob.Subjobs.ZoSys" + std::string(Name(type)) +
                                "Subjob) not found.");
        return nullptr;
    }
    return make();
}

} // namespace Render::Scenes::Jobs::Sys
