// Element jobs before and after mount, elements made by jobs, and audio jobs.
#include "Render/Scenes/LabelElement.h"

#include "Platform/Core/Console.h"

#include <gtest/gtest.h>

namespace StoryTesting {
namespace {

using Render::Scenes::Jobs::ZoJobFactory;

// Labels note the text they show and the actions they receive in static members keyed by element
// id, so a test can check an object without holding it. Checks on the working records go through
// Working instead, since a record and its object can change at different times.
class ElementJobTest : public LabelStoryTest {
protected:
    void SetUp() override
    {
        LabelStoryTest::SetUp();
        // An object of this kind is also added to App::audios, which is where the audio jobs look
        // for their targets.
        Render::Scenes::Helpers::ZoSceneHelper::RegisterKind(
            "music", [](ZoScene& scene, const Render::Structs::Game::Element& record) {
                auto made = std::make_shared<Label>(scene, record);
                App::audios.push_back(made);
                return made;
            });
        // An enter transition that takes 100 ms.
        ZoJobFactory::Register("sceneTransition", [] { return std::make_shared<SlowJob>(); });
    }
    void TearDown() override
    {
        // The factory's table outlives the test, so the slow transition is taken out again before
        // the base class cleans up.
        ZoJobFactory::Unregister("sceneTransition");
        LabelStoryTest::TearDown();
    }
    void Scene(const std::string& fields)
    {
        // The fields are spliced in after "seq", so they must be JSON members without outer braces
        // or a trailing comma.
        Start(R"({"app": {"uuid": "jobs", "default_lang": "en"}, "scenes": [{"uuid": "s", "type": "stay", "seq": 0, )" +
              fields + "}]}");
    }
    // Gives null when no record has the id, which tests also use to show that a record does not
    // exist.
    [[nodiscard]] const Render::Structs::Game::Element* Working(const std::string& id) const
    {
        for (const auto& record : app->currentZoScene->ModelElements())
            if (record._cid == id)
                return &record;
        return nullptr;
    }
    // Entries have the form id:action, such as "a:play".
    [[nodiscard]] static size_t Invoked(const std::string& entry)
    {
        return static_cast<size_t>(std::count(Label::invoked.begin(), Label::invoked.end(), entry));
    }
};

TEST_F(ElementJobTest, BeforeMountAPatchChangesTheRecordAndAMediaActionWaitsForTheObject)
{
    // The play action is listed before the patch but has no object to act on yet, so it is held
    // back while the patch is applied to the record at once. A left of 50% becomes x 960, half of
    // a width of 1920.
    Scene(R"("elements": [{"_cid": "a", "type": "label", "text": "old"}],
             "before_mount": [{"type": "element", "element": "a", "action": "play"},
                              {"type": "element", "element": "a", "payload": {"text": "new", "style": {"left": "50%"}}}])");
    Frames(3);
    EXPECT_EQ(Label::shown["a"], "new") << "the object is made from the patched record";
    EXPECT_EQ(Invoked("a:play"), 1u);
    const auto object = app->currentZoScene->Elements.GetElement("a");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->RawConfig().x, "960") << "the record is formatted as it is made";
    EXPECT_TRUE(app->currentZoScene->needRenderAll);
}

// Both timers fire at 50 ms, inside the 100 ms transition, when the object exists but the scene is
// not mounted. A patch is applied straight away then, while a media action is kept until the
// mount.
TEST_F(ElementJobTest, ATimedJobDuringTheEnterTransitionReachesTheObjectThatExists)
{
    Scene(R"("elements": [{"_cid": "a", "type": "label", "text": "old"}],
             "before_mount": [{"type": "element", "element": "a", "action": "play", "delay": "50"},
                              {"type": "element", "element": "a", "payload": {"text": "late"}, "delay": "50"},
                              {"type": "sceneTransition", "name": "enter"}])");
    Frames(4); // 66 ms: the timed jobs ran, the transition still runs
    ASSERT_EQ(app->currentZoScene->CurrentLifecycle(), "beforeMount");
    EXPECT_EQ(Label::shown["a"], "late") << "the patch went to the object as well as to the record";
    EXPECT_EQ(Working("a")->text, "late");
    EXPECT_EQ(Invoked("a:play"), 0u);
    // Ten frames are about 166 ms in all, past the end of the transition.
    Frames(6);
    EXPECT_TRUE(app->currentZoScene->IsMounted());
    EXPECT_EQ(Invoked("a:play"), 1u) << "it ran with the waiting jobs after the enter transition";
}

TEST_F(ElementJobTest, AfterMountJobsActOnTheObjectAndMakeElementsThatWereNotThere)
{
    // The element "later" starts inactive and so has no object until its job switches it on. The
    // payload's "TRUE" is accepted and stored in the record as "True".
    Scene(R"("elements": [{"_cid": "a", "type": "label", "text": "old"},
                          {"_cid": "later", "type": "label", "text": "shown", "isActive": "false"}],
             "mounted": [{"type": "element", "element": "a", "action": "pause"},
                         {"type": "element", "element": "a", "payload": {"text": "patched"}},
                         {"type": "element", "element": "later", "payload": {"isActive": "TRUE", "text": "now"},
                          "jobs": [{"type": "probe", "name": "after"}]}])");
    Frames(3);
    EXPECT_EQ(Invoked("a:pause"), 1u);
    EXPECT_EQ(Label::shown["a"], "patched");
    ASSERT_TRUE(app->currentZoScene->Elements.GetElement("later"));
    EXPECT_EQ(Label::shown["later"], "now") << "made from its record, then patched";
    EXPECT_EQ(Working("later")->isActive, "True") << "the working record says it is shown";
    EXPECT_EQ(Count("s:after"), 1u) << "the sub-jobs ran";
}

TEST_F(ElementJobTest, AJobForAnUnknownElementIsLoggedAndRunsNoSubJobs)
{
    // The capture has to exist before the story starts, or messages logged during the start would
    // be missed.
    Platform::ConsoleCapture console;
    // "off" has a record, but its payload does not set isActive, so it counts as not found just
    // like "nope". "wrong" gets no object because its type is written "Label" and not "label".
    Scene(R"("elements": [{"_cid": "off", "type": "label", "isActive": "false"}, {"_cid": "wrong", "type": "Label"}],
             "mounted": [{"type": "element", "element": "nope", "jobs": [{"type": "probe", "name": "sub"}]},
                         {"type": "element", "element": "off", "payload": {"text": "x"}}])");
    Frames(3);
    EXPECT_EQ(console.Count("RunElementJob: nope not found!"), 1u);
    EXPECT_EQ(console.Count("RunElementJob: off not found!"), 1u) << "an inactive element the job does not switch on";
    EXPECT_EQ(Count("s:sub"), 0u);
    EXPECT_FALSE(app->currentZoScene->Elements.GetElement("wrong")) << "types are compared exactly";
}

TEST_F(ElementJobTest, AudioJobsSelectTheAppWideAudioObjectsByKindOrId)
{
    // The last two jobs, one with an unknown action and one without a payload, must add nothing to
    // the list of calls.
    Scene(
        R"("elements": [{"_cid": "m1", "type": "music", "url": "a.mp3"}, {"_cid": "m2", "type": "music", "url": "b.mp3"},
                          {"_cid": "v1", "type": "voice", "url": "c.mp3"}, {"_cid": "silent", "type": "music"}],
             "mounted": [{"type": "audio", "action": "stopTypeList", "payload": {"stopTypeList": ["music"]}},
                         {"type": "audio", "action": "pauseList", "payload": {"pauseList": ["v1", "m2"]}},
                         {"type": "audio", "action": "unknown", "payload": {"playList": ["m1"]}},
                         {"type": "audio", "action": "playList"}])");
    Frames(3);
    // The pauses come as m2, v1 although the job lists v1 first: the audio objects are walked in
    // their own order and the list only selects among them.
    EXPECT_EQ(Label::invoked, (std::vector<std::string>{"m1:stop", "m2:stop", "m2:pause", "v1:pause"}));
    EXPECT_EQ(App::audios.size(), 3u) << "a music record without url makes no object";
    EXPECT_FALSE(app->currentZoScene->Elements.GetElement("m1")) << "audio objects stay out of the element tree";
}

TEST_F(ElementJobTest, APlayListBeforeMountMarksTheRecordsWithoutRenamingThem)
{
    // The payload has a _cid of its own, which must not replace that of m1, and it lists "ghost",
    // which has no record and is passed over. No frame is advanced, so the checks see the records
    // before anything plays.
    Scene(R"("elements": [{"_cid": "m1", "type": "music", "url": "a.mp3", "volume": "1"}],
             "before_mount": [{"type": "audio", "action": "playList",
                               "payload": {"_cid": "job", "playList": ["m1", "ghost"], "volume": "0.5"}}])");
    const auto* record = Working("m1");
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->isPlaying);
    EXPECT_EQ(record->volume, "0.5");
    EXPECT_FALSE(Working("job"));
    EXPECT_TRUE(Label::invoked.empty()) << "nothing plays yet";
}

} // namespace
} // namespace StoryTesting
