// The job kinds in fixture stories on the headless clock: links, transitions, props, plugins, packs,
// branches, database writes and autoplay settings.
#include "Render/App/StoryHarness.h"

#include "Render/Scenes/Jobs/ZoPackJob.h"
#include "Render/Scenes/Jobs/ZoWebviewJob.h"

#include "Platform/Device/SystemBrowser.h"

#include <gtest/gtest.h>

namespace StoryTesting {
namespace {

using Render::Scenes::Jobs::ZoPackJob;
using Render::Scenes::Jobs::ZoWebviewJob;

// Runs jobs inside a small story of two scenes, with the browser recorded instead of opened and
// the clock of the pack limit held by the test. A test puts its jobs into one of the scenes,
// clicks to reach "b" where needed, and then reads the props, the database or the log.
class JobKindsTest : public StoryTest {
protected:
    void SetUp() override
    {
        StoryTest::SetUp();
        // App keeps these in static members, so they reach the jobs without being passed along,
        // and TearDown has to put them back for the tests that follow.
        App::systemBrowser = &browser;
        App::platform = "web";
        App::storeId = 7;
        // The clock reads the fixture's field at each call, so a test moves the time just by
        // changing utcSeconds.
        ZoPackJob::SetUtcClock([this] { return utcSeconds; });
    }
    void TearDown() override
    {
        // The story goes first, while the browser and the settings that its jobs may use are still
        // in place.
        StoryTest::TearDown();
        App::systemBrowser = nullptr;
        App::platform.clear();
        App::storeId = 0;
        // The clock function holds a pointer to this fixture and must not outlive it.
        ZoPackJob::SetUtcClock(nullptr);
    }
    // A story of scene "a" (advanced by a click) and scene "b" with the given fields, and packs.
    void Story(const std::string& aFields, const std::string& bFields, const std::string& packs = "[]")
    {
        // The fields are pasted into the JSON as they are, behind an existing member, so text that
        // is not empty has to begin with a comma. The scene job of "a" waits for a click before it
        // goes on to the next scene.
        Start(R"({"app": {"uuid": "kinds", "default_lang": "en", "packs": )" + packs + R"(},
                  "db": {"base": {"items": {"properties": {"score": {"type": "string", "default": ""}}},
                                  "default": [{"id": 1, "score": ""}]}},
                  "scenes": [{"uuid": "a", "type": "default", "seq": 0,
                              "mounted": [{"type": "scene", "for": "default", "event": "click"}])" +
              aFields + R"(},
                             {"uuid": "b", "type": "default", "seq": 1)" +
              bFields + "}]}");
        // Lets scene "a" be mounted and its first jobs run, so that a test can look at their
        // results directly after this call.
        Frames(2);
    }
    // Reads the translated props of the current scene. A missing prop, or a scene without props,
    // gives a JSON null, so a prop that holds null looks the same as one that is absent.
    [[nodiscard]] Json Prop(const std::string& name) const
    {
        const auto& props = app->currentZoScene->GetPropsT();
        if (!props || !props->contains(name))
            return nullptr;
        return props->find(name)->second;
    }

    Platform::Device::RecordingBrowser browser;
    double utcSeconds = 1000;
};

TEST(WebviewLink, TheUtmEntriesFollowTheLinksOwnQuery)
{
    struct Case {
        const char* link;
        const char* opened;
    };
    // Old utm entries of the link are removed and the new ones go behind the rest of the query but
    // before a "#" part. Escapes that are already valid stay, so "%26" is not escaped twice, while
    // "%zz" is no escape and its percent sign becomes "%25". A "+" is read as a space and written
    // as "%20", and entries with a repeated name or without a value are kept.
    const std::vector<Case> cases = {
        {"https://a.test/p?x=1&utm_source=old", "https://a.test/p?x=1&utm_source=S&utm_medium=M"},
        {"http://a.test", "http://a.test?utm_source=S&utm_medium=M"},
        {"https://a.test/?", "https://a.test/?utm_source=S&utm_medium=M"},
        {"https://a.test/p?x=1#top", "https://a.test/p?x=1&utm_source=S&utm_medium=M#top"},
        {"https://a.test/p?tag=a&tag=b&flag", "https://a.test/p?tag=a&tag=b&flag&utm_source=S&utm_medium=M"},
        {"https://a.test/my page?q=caf%C3%A9 au lait",
         "https://a.test/my%20page?q=caf%C3%A9%20au%20lait&utm_source=S&utm_medium=M"},
        {"https://a.test/café?name=Zoë", "https://a.test/caf%C3%A9?name=Zo%C3%AB&utm_source=S&utm_medium=M"},
        {"HTTPS://a.test/x?a=%26", "HTTPS://a.test/x?a=%26&utm_source=S&utm_medium=M"},
        {"https://a.test/x?a=%zz&b=1+2", "https://a.test/x?a=%25zz&b=1%202&utm_source=S&utm_medium=M"},
    };
    for (const Case& item : cases)
        EXPECT_EQ(ZoWebviewJob::BuildLink(item.link, "S", "M").value_or("none"), item.opened) << item.link;
    // These give no link at all: three have another scheme, one has no scheme, and the last has no
    // host.
    for (const char* refused :
         {"javascript:alert(1)", "file:///etc/passwd", "ftp://a.test/", "a.test/page", "https://"})
        EXPECT_FALSE(ZoWebviewJob::BuildLink(refused, "S", "M").has_value()) << refused;
}

TEST_F(JobKindsTest, AClickOpensTheLinkWithThePlayersUtmEntriesAndOtherSchemesAreSkipped)
{
    Platform::ConsoleCapture console;
    Story("", R"(, "mounted": [{"type": "webview", "openURL": "https://shop.test/item?x=1&utm_medium=ad"},
                               {"type": "webview", "openURL": "file:///etc/passwd"},
                               {"type": "webview", "openURL": ""}])");
    // The link jobs belong to scene "b", so nothing may be opened while "a" is still waiting for
    // the click.
    EXPECT_TRUE(browser.opened.empty());
    App::storeId = 7;
    Click();
    Frames(3);
    ASSERT_EQ(Current(), "b");
    // One link is opened from three jobs, as the file link is refused and the empty one is
    // skipped. The link's own utm_medium "ad" gives way to the new entry, whose 7 is App::storeId,
    // and "web" in the source is App::platform.
    EXPECT_EQ(browser.opened,
              (std::vector<std::string>{"https://shop.test/item?x=1&utm_source=app_platform_web&utm_medium=Linux_7"}));
    EXPECT_TRUE(console.Contains("only http and https links are opened: file:///etc/passwd"));
}

TEST_F(JobKindsTest, ALeftSceneIsRecycledAfterItsTransitionAlsoWhenTheTransitionFails)
{
    // Each text continues the job record after "effects". The second one closes the array and adds
    // a "repeat" field to the job, so the same story serves for both the finished and the failed
    // transition.
    for (const char* effects :
         {R"([{"type": "animate", "for": "fadeOut", "tweenConfig": {"duration": "200"}}])",
          R"([{"type": "animate", "for": "fadeOut", "tweenConfig": {"duration": "200"}}], "repeat": "twice")"}) {
        SCOPED_TRACE(effects);
        Platform::ConsoleCapture console;
        // A repeat that is no number makes the transition fail before it starts.
        Story(std::string(R"(, "elements": [{"_cid": "e", "type": "box"}],
                              "before_destroy": [{"type": "sceneTransition", "effects": )") +
                  effects + "}]",
              "");
        // Holding the scene here keeps it alive after the app has moved on, so that its state can
        // still be read once it has been left.
        const std::shared_ptr<ZoScene> left = app->currentZoScene;
        ASSERT_EQ(left->GetId(), "a");
        // The counter is static and goes on over both rounds and other tests, so only the
        // difference is meaningful.
        const int destroyedBefore = Box::destroyed;
        Click();
        // Enough frames for the 200 ms of the fade and the clean-up that follows it.
        Frames(30);
        EXPECT_EQ(Current(), "b");
        EXPECT_TRUE(left->IsDestroyed());
        EXPECT_EQ(left->Canvas(), nullptr) << "the canvas went back to the pool";
        EXPECT_EQ(Box::destroyed, destroyedBefore + 1);
        if (std::string(effects).find("twice") != std::string::npos) {
            EXPECT_TRUE(console.Contains("RunJobs failed")) << "the failure is still reported";
        }
        // Destroy runs over several frames, so the clock has to go on before the app is released
        // and the next round starts a new story.
        app->Destroy().Detach();
        Frames(30);
        app.reset();
    }
}

// A scene keeps raw and translated props side by side, and a prop job has to write both, or
// templates and later readers would disagree.
TEST_F(JobKindsTest, PropJobsSetBothPropMapsAlsoInASceneWithoutDefinitions)
{
    Story(R"(, "props": {"n": {"name": "n", "default": "0"}},
              "before_update": [{"type": "prop", "from": {"from": 5}, "to": "n"},
                                {"type": "prop", "from": {"from": "$${n}-more"}, "to": "m"}])",
          R"(, "mounted": [{"type": "prop", "from": {"from": "set"}, "to": "fresh"}])");
    // The number 5 is stored as text. The jobs run in order, so the second one already sees the
    // new value and makes "5-more", not "0-more"; its target "m" has no definition and is added.
    EXPECT_EQ(Prop("n"), "5");
    EXPECT_EQ(Prop("m"), "5-more");
    EXPECT_EQ(app->currentZoScene->GetProps()->find("n")->second, "5");
    Click();
    Frames(3);
    ASSERT_EQ(Current(), "b");
    // Scene "b" has no "props" at all, so the job first has to create the maps it writes to.
    EXPECT_EQ(Prop("fresh"), "set");
    EXPECT_EQ(app->currentZoScene->GetProps()->find("fresh")->second, "set");
}

TEST_F(JobKindsTest, PluginJobsRaiseTheDirectorWithTemplatedParametersOrNone)
{
    std::vector<std::pair<std::string, std::optional<Json>>> raised;
    Story(R"(, "props": {"who": {"name": "who", "default": "Ann"}})", "");
    // The delegate is set after the story has started and before the jobs are run by hand, so both
    // calls end up in the list.
    app->currentZoScene->Model().RunPluginJob = [&](const std::string& id, const auto&, const auto& parameters) {
        // Stays empty when the job has no "params", which keeps "no parameters" apart from an
        // empty object.
        std::optional<Json> seen;
        if (parameters) {
            seen = Json::object();
            for (const auto& [name, value] : *parameters)
                (*seen)[name] = value;
        }
        raised.emplace_back(id, seen);
    };
    app->currentZoScene
        ->RunJobsAsync(std::vector<ZoScene::Job>{
            Render::Structs::RecordFromJson<ZoScene::Job>(Json::parse(
                R"({"type": "plugin", "to": "${who}", "action": "open",
                    "params": {"title": "$Hi ${who}", "list": ["$${who}", 3, {"deep": "$${who}!"}], "n": 2}})")),
            Render::Structs::RecordFromJson<ZoScene::Job>(
                Json::parse(R"({"type": "plugin", "to": "p", "action": "close"})")),
        })
        .Detach();
    Frames(1);
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_EQ(raised[0].first, "${who}") << "the plugin id is taken as written";
    // Templates are filled in at any depth of the parameters: inside the list and inside the
    // object in it. Numbers pass through unchanged.
    EXPECT_EQ(*raised[0].second, Json::parse(R"({"title": "Hi Ann", "list": ["Ann", 3, {"deep": "Ann!"}], "n": 2})"));
    EXPECT_FALSE(raised[1].second.has_value());
}

// Logs the prop "v" its pack run sees when it runs.
class PeekPropJob : public ZoJob {
public:
    void Execute(ZoScene& scene) override
    {
        // The merged props contain those of the pack run the job belongs to, so the log shows
        // which run's values were visible at the moment of execution.
        const JsonMap props = GetMergedProps(scene);
        Log().push_back("v=" + (props.contains("v") ? props.find("v")->second.get<std::string>() : "none"));
    }
};

// Both runs use the same pack and differ in the parameter "v". The pack's first job waits 100 ms,
// so it runs when the other run has long started and shows whether the props were overwritten.
TEST_F(JobKindsTest, EachPackRunKeepsItsOwnPropsWhileRunsInterleave)
{
    Render::Scenes::Jobs::ZoJobFactory::Register("peekprop", [] { return std::make_shared<PeekPropJob>(); });
    // The last three packs have an unknown key, an empty job list and no key. They must pass
    // without a log entry and without stopping the others.
    Story("", R"(, "mounted": [{"_cid": "p1", "type": "pack", "key": "say", "params": {"v": "one"}},
                               {"_cid": "p2", "type": "pack", "key": "say", "params": {"v": "two"}},
                               {"type": "pack", "key": "nothing"}, {"type": "pack", "key": "empty"}, {"type": "pack"}])",
          R"([{"_cid": "say", "type": "jobs", "props": {"v": {"name": "v", "default": "none"}},
               "jobs": [{"type": "peekprop", "delay": "100"}, {"type": "peekprop"}]},
              {"_cid": "empty", "type": "jobs", "jobs": []}])");
    Click();
    Frames(2);
    ASSERT_EQ(Current(), "b");
    Frames(10);
    Render::Scenes::Jobs::ZoJobFactory::Unregister("peekprop");
    // The first two entries come from the jobs without delay, the last two from the delayed ones.
    // With props shared between the runs, the third entry would be "two".
    EXPECT_EQ(Log(), (std::vector<std::string>{"v=one", "v=two", "v=one", "v=two"}))
        << "each run's delayed job sees the props of its own run";
}

TEST_F(JobKindsTest, TheTwelfthRunOfAPackInOneSecondIsDroppedAndTheNextSecondLetsItThrough)
{
    // The pack is the default value of a scene prop and is not in the app's list, so the key "box"
    // has to be looked up in the props.
    Story(
        R"(, "props": {"box": {"name": "box", "default": {"_cid": "inline", "type": "jobs", "jobs": [{"type": "probe", "name": "inline"}]}}})",
        "");
    const std::shared_ptr<ZoScene> scene = app->currentZoScene;
    const auto run = [&] {
        scene
            ->RunJobsAsync(std::vector<ZoScene::Job>{Render::Structs::RecordFromJson<ZoScene::Job>(
                Json::parse(R"({"_cid": "r", "type": "pack", "key": "box"})"))})
            .Detach();
        Frames(1);
    };
    // The clock stands at 1000 during all twelve runs, so they count as one second however many
    // frames pass.
    for (int index = 0; index < 12; ++index)
        run();
    EXPECT_EQ(Count("a:inline"), 11u) << "a pack held by a scene prop runs, at most 11 times in a second";
    // One second on, the count starts again and a single further run goes through, which makes 12
    // executed runs out of 13.
    utcSeconds += 1;
    run();
    EXPECT_EQ(Count("a:inline"), 12u);
}

TEST_F(JobKindsTest, IfDbDefaultAndAutoplayJobsInAStory)
{
    Platform::ConsoleCapture console;
    // The first database job names its column through a template and writes "7". The next two have
    // an empty target and a target that resolves to nothing, and neither may write or stop the
    // list. The second "if" has no "else" and a false condition, so it does nothing.
    Story(R"(, "props": {"target": {"name": "target", "default": "score"}},
              "before_update": [
                {"type": "db", "to": "$${target}", "from": {"from": "7"}},
                {"type": "db", "to": "", "from": {"from": "1"}},
                {"type": "db", "to": "$${nothing}", "from": {"from": "1"}},
                {"type": "if", "ifs": [{"conds": [{"a": {"from": "$${target}"}, "b": {"from": "score"}, "op": "="}],
                                        "jobs": [{"type": "probe", "name": "then"}]}],
                 "else": {"jobs": [{"type": "probe", "name": "else"}]}},
                {"type": "if", "ifs": [{"conds": [{"a": {"from": "1"}, "b": {"from": "2"}, "op": "="}],
                                        "jobs": [{"type": "probe", "name": "never"}]}]},
                {"type": "default", "name": "no event"},
                {"type": "autoplay", "scene": {"autoplayByType": "voice", "autoplayAdditionalDelay": "250"}}])",
          R"(, "mounted": [{"type": "autoplay", "scene": {}}])");
    // The column is declared as a string, so the value is the text "7" and not a number.
    EXPECT_EQ(Render::Models::Db::Get("score"), Json("7"));
    EXPECT_EQ(Count("a:then"), 1u);
    EXPECT_EQ(Count("a:else") + Count("a:never"), 0u);
    EXPECT_EQ(app->currentZoScene->autoplayByType, "voice");
    // The delay is text in the record and a whole number in the scene.
    EXPECT_EQ(app->currentZoScene->autoplayAdditionalDelay, 250);
    // A scene reached by loading a save writes nothing until it is mounted.
    app->currentZoScene->skipDBJob = true;
    app->currentZoScene
        ->RunJobsAsync(std::vector<ZoScene::Job>{Render::Structs::RecordFromJson<ZoScene::Job>(
            Json::parse(R"({"type": "db", "to": "score", "from": {"from": "8"}})"))})
        .Detach();
    Frames(1);
    // The job ran but its write of "8" was held back by the flag, so the old value is still there.
    EXPECT_EQ(Render::Models::Db::Get("score"), Json("7"));
    app->currentZoScene->skipDBJob = false;
    Click();
    Frames(3);
    ASSERT_EQ(Current(), "b");
    // An autoplay job with an empty "scene" record leaves no mode and a delay of 0.
    EXPECT_EQ(app->currentZoScene->autoplayByType, "");
    EXPECT_EQ(app->currentZoScene->autoplayAdditionalDelay, 0);
    // A "default" job without an event does nothing, but its kind must still be known to the
    // factory.
    EXPECT_FALSE(console.Contains("Cannot create new job named default"));
}

// A pack given a database path as a prop of a "dbPathFor" type names the path's value in its
// formula through the prop; other props are plain values.
TEST_F(JobKindsTest, APackDbJobReadsTheValueAtThePathItWasGiven)
{
    // The first run uses the defaults: the target is "score", whose value 7 plus the step 1 gives
    // 8. The second run passes "gold" and "5", so 20 + 5 = 25. The same "target" serves as a path
    // in "to" and as the value at that path in the formula.
    Start(R"({"app": {"uuid": "dbpath", "default_lang": "en", "packs": [
        {"_cid": "add", "type": "jobs",
         "props": {"target": {"name": "target", "type": "dbPathFor", "default": "score"},
                   "step": {"name": "step", "type": "string", "default": "1"}},
         "jobs": [{"type": "db", "to": "$${target}", "from": {"from": "=${target}+${step}"}}]}]},
      "db": {"base": {"items": {"properties": {"score": {"type": "integer", "default": 0},
                                               "gold": {"type": "integer", "default": 0}}},
                      "default": [{"id": 1, "score": 7, "gold": 20}]}},
      "scenes": [{"uuid": "a", "type": "stay", "seq": 0, "mounted": [
        {"_cid": "p1", "type": "pack", "key": "add"},
        {"_cid": "p2", "type": "pack", "key": "add", "params": {"target": "gold", "step": "5"}}]}]})");
    Frames(3);
    EXPECT_EQ(Render::Models::Db::Get("score"), Json(8));
    EXPECT_EQ(Render::Models::Db::Get("gold"), Json(25));
}

} // namespace
} // namespace StoryTesting
