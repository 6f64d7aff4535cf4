/*
 * Runs a story without a window and lets a test read what happened from one shared log. StoryTest
 * registers the job and element kinds, Start builds the App from a description and hooks its
 * Update into the engine's frames, and Frames moves time on. Meanwhile the jobs append to Log()
 * and Box counts in its statics, which the tests then compare. Log, Box's counters and several App
 * members are static and outlive a test, so SetUp clears the first two and TearDown the last.
 * Settings and hooks meant for the start go in between building the App and its Init.
 */
#pragma once
// A headless story per test: a fresh game database, an engine on the fixed frame clock, a director
// over a game description, and job and element kinds of our own that make the life cycle visible.
//
// Job kinds: "probe" logs "scene:name"; "peek" logs "scene:name=<value of key>"; "dbset" writes the
// JSON of `name` to `key` and fires the watchers of `key`; "slow" waits `delay`-free 100 ms in its
// ExecuteAsync before it logs like "probe"; "fail" throws; "cg" starts the replay of CG `name`;
// "type" gives the scene an unfinished typewriter. Element kinds "box", "animation", "video" and
// "music" make `Box` objects that count their destruction.
#include "Render/Models/DbFixture.h"

#include "Render/App/App.h"
#include "Render/Components/GameObjects/ZoGameObject.h"
#include "Render/LogLog.h"
#include "Render/Scenes/Helpers/ZoSceneHelper.h"
#include "Render/Scenes/Jobs/ZoJob.h"
#include "Render/Scenes/Jobs/ZoJobFactory.h"
#include "Render/Structs/RecordJson.h"

#include "Platform/Core/Console.h"
#include "Platform/Core/Engine.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace StoryTesting {

using Render::App;
using Render::Scenes::ZoScene;
using Render::Scenes::Jobs::ZoJob;
using Json = Render::Models::Json;

// An inline function's local static is one object for the whole program, so jobs and tests in
// different source files share this log.
inline std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

class ProbeJob : public ZoJob {
public:
    void Execute(ZoScene& scene) override { Log().push_back(scene.GetId() + ":" + jobConfig.name.value_or("")); }
};

class PeekJob : public ZoJob {
public:
    void Execute(ZoScene& scene) override
    {
        // The value is logged as JSON: a stored 99 read by a job named "in" in scene "c1" gives
        // "c1:in=99", and a string keeps its quotes.
        const std::optional<Json> value = Render::Models::Db::Get(jobConfig.key.value_or(""));
        Log().push_back(scene.GetId() + ":" + jobConfig.name.value_or("") + "=" + (value ? value->dump() : "none"));
    }
};

class DbSetJob : public ZoJob {
public:
    void Execute(ZoScene& scene) override
    {
        // The name is parsed as JSON, so a text value needs its own quotes, and a record without a
        // name writes null. The watchers fire only when Set reports success.
        const std::string key = jobConfig.key.value_or("");
        if (Render::Models::Db::Set(key, Json::parse(jobConfig.name.value_or("null"))))
            scene.FireWatchHandler(key);
    }
};

class SlowJob : public ZoJob {
public:
    Platform::Task<void> ExecuteAsync(std::shared_ptr<ZoScene> scene) override
    {
        // The coroutine holds only a raw `this`, so it keeps the job alive itself across the wait;
        // the scene is passed by value for the same reason.
        std::shared_ptr<ZoJob> self = shared_from_this();
        Log().push_back(scene->GetId() + ":" + jobConfig.name.value_or("") + ".begin");
        co_await Platform::Delay(100);
        Log().push_back(scene->GetId() + ":" + jobConfig.name.value_or("") + ".end");
    }
};

class FailJob : public ZoJob {
public:
    void Execute(ZoScene&) override { throw std::runtime_error("job " + jobConfig.name.value_or("") + " failed"); }
};

class CgJob : public ZoJob {
public:
    void Execute(ZoScene& scene) override
    {
        // The hook may be unset, in which case the job does nothing.
        if (scene.Model().CgPlayback)
            scene.Model().CgPlayback(jobConfig.name.value_or(""));
    }
};

// Never finishes by itself: it reports playing all the time and is completed only through Complete
// or by a test setting the flag.
class Typewriter : public Render::Scenes::IAnimationRunner {
public:
    bool completed = false;
    void PlayAnim() override {}
    [[nodiscard]] bool IsPlaying() const override { return true; }
    [[nodiscard]] bool HasTypewriter() const override { return true; }
    [[nodiscard]] bool IsCompleted() const override { return completed; }
    void Complete(Platform::Complete) override { completed = true; }
};

class TypeJob : public ZoJob {
public:
    void Execute(ZoScene& scene) override { scene.animations.push_back(std::make_shared<Typewriter>()); }
};

class Box : public Render::Components::GameObjects::ZoGameObject {
public:
    static inline int destroyed = 0;
    static inline int updates = 0;
    static inline std::vector<std::string> made;

    Box(ZoScene& scene, const Element& record) : ZoGameObject(&scene, record)
    {
        made.push_back(record.type.value_or("") + ":" + record._cid.value_or(""));
        zoType = record.type.value_or("box");
        // Called from this constructor and not the base's, because virtual calls reach Box's
        // overrides only once the base part has been built.
        Init();
    }
    void Prepare() override { _container = Platform::Scene::Node::Create(GetFormattedId()); }
    void Update() override
    {
        // An element with the text "throw" fails on each update and is not counted, so `updates`
        // holds the successful ones only.
        if (_config.text == "throw")
            throw std::runtime_error("broken element");
        ++updates;
    }
    void OnDestroyed() override
    {
        ++destroyed;
        // The node may already be gone. The destruction is counted either way, and the base's part
        // comes last.
        if (Platform::Scene::Node* node = _container.Get())
            node->Destroy();
        ZoGameObject::OnDestroyed();
    }
    // The text "speaking" makes a box that never counts as completed.
    [[nodiscard]] bool IsCompleted() const override { return _config.text != "speaking"; }
};

class StoryTest : public DbTesting::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        Log().clear();
        Box::destroyed = Box::updates = 0;
        Box::made.clear();
        Render::LogLog::SetEnv("dev");
        using Render::Scenes::Jobs::ZoJobFactory;
        ZoJobFactory::Register("probe", [] { return std::make_shared<ProbeJob>(); });
        ZoJobFactory::Register("peek", [] { return std::make_shared<PeekJob>(); });
        ZoJobFactory::Register("dbset", [] { return std::make_shared<DbSetJob>(); });
        ZoJobFactory::Register("slow", [] { return std::make_shared<SlowJob>(); });
        ZoJobFactory::Register("fail", [] { return std::make_shared<FailJob>(); });
        ZoJobFactory::Register("cg", [] { return std::make_shared<CgJob>(); });
        ZoJobFactory::Register("type", [] { return std::make_shared<TypeJob>(); });
        // Element records in job lists are logged like probes, so a test can count how often one
        // ran.
        ZoJobFactory::Register("element", [] { return std::make_shared<ProbeJob>(); });
        for (const char* kind : {"box", "animation", "video", "music"})
            Render::Scenes::Helpers::ZoSceneHelper::RegisterKind(
                kind, [](ZoScene& scene, const Render::Structs::Game::Element& record) {
                    return std::make_shared<Box>(scene, record);
                });
    }

    void TearDown() override
    {
        // Destroy is a task, so it is detached and given 30 frames to end before the App is
        // deleted. The two frames after the reset let the engine work off what is left; the Update
        // hook is still there and skips the missing App.
        if (app)
            app->Destroy().Detach();
        engine.RunFrames(30);
        app.reset();
        engine.RunFrames(2);
        App::audios.clear();
        App::UrlZoAudioDic.clear();
        App::config = {};
        Render::LogLog::SetEnv("");
        DbTest::TearDown();
    }

    static std::string Fixture(const std::string& name)
    {
        // A file that cannot be opened gives an empty text here, not an error.
        std::ifstream file(std::string(STORYPLAYER_FIXTURES) + "/games/mainroad/" + name);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Reads the description, makes the director and starts the story.
    void Start(const std::string& gameJson, bool init = true)
    {
        std::optional<Render::Structs::Game::Root> root = Render::Structs::ReadRoot(gameJson, "test game");
        // A failure returns from Start only and leaves `app` empty.
        ASSERT_TRUE(root.has_value());
        app = std::make_unique<App>(Render::Structs::App::Config(1920, 1080, ""), std::move(*root));
        // The hook stays for the engine's lifetime and looks at `app` each frame. Each Start adds
        // one, so a second Start in a test would update twice per frame.
        engine.AddHook(Platform::FrameStep::Update, [this] {
            if (app)
                app->Update();
        });
        if (init)
            app->Init();
    }

    // Starts with settings written before the director's Init.
    void StartWithSettings(const std::string& gameJson, const std::vector<std::pair<std::string, Json>>& settings)
    {
        Start(gameJson, false);
        // Init has not run yet, so the database is opened here under the game's uuid; the values
        // written next are then in place when Init reads them.
        Render::Database::LocalDb::Init(Render::Models::Game::staticData.app.uuid.value_or(""));
        Render::Models::Db::SetLanguage("en", "");
        for (const auto& [key, value] : settings)
            EXPECT_TRUE(Render::Models::Db::Set(key, value)) << key;
        app->Init();
    }

    void Frames(int count) { engine.RunFrames(count); }
    [[nodiscard]] std::string Current() const { return app && app->currentZoScene ? app->currentZoScene->GetId() : ""; }
    // A tap on the current scene's click catcher, then one frame.
    void Click(std::optional<std::string> element = std::nullopt)
    {
        // Needs a current scene.
        app->currentZoScene->Canvas()->Tap(element);
        Frames(1);
    }
    [[nodiscard]] static size_t Count(const std::string& entry)
    {
        // Matches whole entries only: "a:mounted" does not count "a:mounted2".
        return static_cast<size_t>(std::count(Log().begin(), Log().end(), entry));
    }

    // Declared before the App, so that the App is destroyed first, while its engine still exists.
    Platform::Engine engine;
    std::unique_ptr<App> app;
};

} // namespace StoryTesting
