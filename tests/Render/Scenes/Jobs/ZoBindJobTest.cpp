/*
 * Checks how pointer, key and completion events on scene elements turn into job runs. The tests
 * start small stories from JSON, send simulated input, advance frames and then count the probe
 * jobs that ran, by name. A job need not run in the frame of its event, so frames are advanced
 * between input and check. Counts add up over the life of a story, which is why later checks
 * expect a running total or subtract an earlier one. The key combinations are driven from one
 * table; the other tests build the bindings they need themselves.
 */
#include "Render/Components/EventHandlers/InputFixture.h"

#include "Render/Components/GameObjects/ZoText.h"

#include <gtest/gtest.h>

namespace InputTesting {
namespace {

class ZoBindJobTest : public InputTest {
protected:
    // One click binding of "pic" with the keyboard config given as JSON.
    void StartWithKeys(const std::string& event, const std::string& keyboardConfig)
    {
        // Both arguments are pasted into the JSON unescaped, so the config has to be a complete
        // JSON object and the event plain text. The probe is named "fired" because the key tests
        // count that name.
        StartWithBindings(R"([{"_cid": "k", "element": "pic", "event": ")" + event +
                          R"(", "keyboardConfig": )" + keyboardConfig +
                          R"(, "jobs": [{"type": "probe", "name": "fired"}]}])");
    }
    void Keys(const std::vector<std::pair<KeyCode, bool>>& steps)
    {
        // The steps go out back to back with no frame between them. Waiting runs are spread over
        // the following frames, so a new case expecting more than 2 runs may need more frames than
        // the two below.
        for (const auto& [key, down] : steps)
            down ? KeyDown(key) : KeyUp(key);
        Frames(2);
    }
};

using K = KeyCode;
// In steps, true is a key going down and false a key coming up, in the order sent. The field fired
// is the total number of runs after the last step.
struct KeyCase {
    const char* name;
    const char* event;
    const char* config;
    std::vector<std::pair<K, bool>> steps;
    size_t fired;
};

// AllOnPress counts 2 because the set is completed twice: when B joins A, and after a full release
// when A joins B, so the order of pressing does not matter. In Sequential the stray Q does not
// break the sequence, and W going down completes it without a release. Names match in either case
// ("B" and "b"), and an unknown name leaves the other keys of its list working.
const KeyCase KeyCases[] = {
    // Releasing only one key of a held combination does not end the press.
    {"AllHeldThenOneReleased", "click", R"({"type": "all", "keys": ["a", "B"]})",
     {{K::A, true}, {K::B, true}, {K::A, false}}, 0},
    {"AllReleased", "click", R"({"type": "all", "keys": ["a", "B"]})",
     {{K::A, true}, {K::B, true}, {K::A, false}, {K::B, false}}, 1},
    {"AllOnPress", "pointerdown", R"({"type": "all", "keys": ["a", "b"]})",
     {{K::A, true}, {K::B, true}, {K::A, false}, {K::B, false}, {K::B, true}, {K::A, true}}, 2},
    // Kept as authored games expect: "any" fires on the key going down, also for a release binding.
    {"Any", "click", R"({"type": "any", "keys": ["a", "b"]})", {{K::B, true}, {K::B, false}, {K::A, true}}, 2},
    {"Sequential", "click", R"({"type": "sequential", "keys": ["x", "y", "w"]})",
     {{K::X, true}, {K::X, false}, {K::Q, true}, {K::Q, false}, {K::Y, true}, {K::Y, false}, {K::W, true}}, 1},
    {"SequentialOutOfOrder", "click", R"({"type": "sequential", "keys": ["x", "y"]})",
     {{K::Y, true}, {K::Y, false}, {K::X, true}}, 0},
    {"Partial", "click", R"({"type": "partial", "keys": ["a"]})", {{K::A, true}, {K::A, false}}, 0},
    {"TypeOnlyContainingAWord", "click", R"({"type": "allKeys", "keys": ["a"]})", {{K::A, true}, {K::A, false}}, 0},
    {"UnknownKeyName", "click", R"({"type": "any", "keys": ["nokey", "a"]})", {{K::A, true}}, 1},
    {"EmptyKeys", "click", R"({"type": "any", "keys": []})", {{K::A, true}}, 0},
    {"BlankType", "click", R"({"type": " ", "keys": ["a"]})", {{K::A, true}}, 0},
    {"EventWithoutKeys", "pointerenter", R"({"type": "any", "keys": ["a"]})", {{K::A, true}}, 0},
};

class KeyCombinationTest : public ZoBindJobTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyCombinationTest, FiresOncePerTrigger)
{
    const KeyCase& test = GetParam();
    StartWithKeys(test.event, test.config);
    Keys(test.steps);
    EXPECT_EQ(Ran("fired"), test.fired);
}

// The name of a row becomes the end of its test name, so GoogleTest needs it to be unique and made
// of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Keys, KeyCombinationTest, ::testing::ValuesIn(KeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// The same record is bound three times, once at the start and twice through RunJobs. Its press
// effect, its click action and its key callback must each stay single.
TEST_F(ZoBindJobTest, ABindJobRunAgainDoesNotDoubleItsActions)
{
    const std::string binding = R"([{"_cid": "b1", "element": "pic", "event": "click",
        "keyboardConfig": {"type": "any", "keys": ["k"]}, "jobs": [{"type": "probe", "name": "clicked"}]}])";
    StartWithBindings(binding);
    RunJobs(binding);
    RunJobs(binding);
    // The alpha is read while the press is still held. One dimming gives 0.24; applying either
    // factor once more would give 0.072 or 0.192, far outside the tolerance.
    Press(OnPic);
    // One dimming, not three.
    EXPECT_NEAR(GroupOf("pic")->Alpha(), 0.8f * 0.3f, 1e-5);
    Release(OnPic);
    Frames(3);
    EXPECT_EQ(Ran("clicked"), 1u);
    // The key is a second way into the same binding, so the total goes from 1 to 2; leftover key
    // callbacks would push it higher.
    KeyDown(KeyCode::K);
    Frames(3);
    EXPECT_EQ(Ran("clicked"), 2u);
    EXPECT_EQ(current->keyboardEventCallbacks.size(), 1u);
}

// The same rule when the record has no _cid to recognise it by: after two bindings one click still
// gives one run.
TEST_F(ZoBindJobTest, ABindingWithoutAnIdRunAgainIsKeptOnce)
{
    const std::string binding = R"([{"element": "pic", "event": "click", "jobs": [{"type": "probe", "name": "clicked"}]}])";
    StartWithBindings(binding);
    RunJobs(binding);
    Click(OnPic);
    Frames(3);
    EXPECT_EQ(Ran("clicked"), 1u);
}

TEST_F(ZoBindJobTest, AHeldPressRepeatsTheBindingEveryInterval)
{
    StartWithBindings(R"([{"_cid": "lp", "element": "pic", "event": "pointerdown",
        "keyboardConfig": {"type": "all", "keys": ["l"]},
        "enableLongPress": {"isActive": true, "interval": 200}, "jobs": [{"type": "probe", "name": "held"}]}])");
    // The mouse: one run at the press, then one per 200 ms held.
    Press(OnPic);
    // At about 60 frames a second this holds the press for one second, so 1 + 1000 / 200 = 6 runs
    // are due. The last falls right at the release, which is why 5 is accepted too.
    Frames(60);
    Release(OnPic);
    // Lets runs already waiting at the release finish before the count is taken as final.
    Frames(10);
    const size_t mouseRuns = Ran("held");
    EXPECT_GE(mouseRuns, 5u);
    EXPECT_LE(mouseRuns, 6u);
    // Half a second is more than two intervals, so a repeat that outlived the release would show
    // in the count.
    Frames(30);
    EXPECT_EQ(Ran("held"), mouseRuns);

    // The key of the binding does the same.
    KeyDown(KeyCode::L);
    Frames(59);
    KeyUp(KeyCode::L);
    Frames(10);
    const size_t keyRuns = Ran("held") - mouseRuns;
    EXPECT_GE(keyRuns, 5u);
    EXPECT_LE(keyRuns, 6u);
    Frames(30);
    EXPECT_EQ(Ran("held") - mouseRuns, keyRuns);
}

TEST_F(ZoBindJobTest, TenEventsInOneFrameRunOverTheNextTenFramesInOrder)
{
    StartWithBindings(R"([{"_cid": "b", "element": "pic", "event": "complete", "jobs": [{"type": "probe", "name": "done"}]}])");
    auto pic = current->Elements.GetElement("pic");
    // No frame passes between the ten completions, so all of them are waiting at once.
    for (int i = 0; i < 10; ++i)
        pic->OnComplete();
    Frames(1);
    // One run at most shows that the events are not handled together. Zero is accepted because the
    // first run may come a frame later; the ten further frames leave room for that.
    const size_t afterOne = Ran("done");
    EXPECT_LE(afterOne, 1u);
    Frames(10);
    EXPECT_EQ(Ran("done"), 10u);
}

// The four records cover an element that is not there, an empty event, a blank element name and an
// event name that is not known.
TEST_F(ZoBindJobTest, BindingsToMissingElementsOrWithoutEventsAreNotMade)
{
    StartWithBindings(R"([
        {"_cid": "a", "element": "ghost", "event": "click", "keyboardConfig": {"type": "any", "keys": ["a"]}, "jobs": []},
        {"_cid": "b", "element": "pic", "event": "", "jobs": []},
        {"_cid": "c", "element": " ", "event": "click", "jobs": []},
        {"_cid": "d", "element": "other", "event": "unknownevent", "jobs": []}])");
    auto pic = current->Elements.GetElement("pic");
    EXPECT_FALSE(pic->hasClickEvent);
    // The record for "ghost" also carries a key config, so the empty list shows that keys are not
    // bound when the element is missing.
    EXPECT_TRUE(current->keyboardEventCallbacks.empty());
    // Kept as authored games expect: an unknown event name still makes its element block raycasts.
    EXPECT_TRUE(current->Elements.GetElement("other")->hasClickEvent);
}

// The scene being left still shows while its destroy hooks run; of its bindings only the menu's
// still act then.
TEST_F(ZoBindJobTest, AfterTheAdvanceOnlyTheMenuElementStillActs)
{
    // The three slow jobs in before_destroy keep s1 on screen after the advance has begun, which
    // gives the test time to click on it while it is leaving.
    StartStory(R"({"app": {"uuid": "menu", "default_lang": "en"}, "scenes": [
      {"uuid": "s1", "type": "default", "seq": 0,
       "elements": [)" + std::string(Pictures) +
               R"(, {"_cid": "scene_el_menu", "type": "img", "texture": "img/a.png", "x": "1000", "y": "500",
                      "style": {"width": "240", "height": "240"}}],
       "created_bind": [
         {"_cid": "b1", "element": "pic", "event": "click", "jobs": [{"type": "probe", "name": "pic"}]},
         {"_cid": "b2", "element": "scene_el_menu", "event": "click", "jobs": [{"type": "probe", "name": "menu"}]}],
       "mounted": [{"type": "scene", "for": "default", "event": "click"}],
       "before_destroy": [{"type": "slow", "name": "leaving"}, {"type": "slow", "name": "leaving"},
                          {"type": "slow", "name": "leaving"}]},
      {"uuid": "s2", "type": "stay", "seq": 1}]})");
    // The centre of the menu picture: 1000 + 240 / 2 and 500 + 240 / 2.
    constexpr Vec2 OnMenu {1120, 620};
    // Both bindings act before the advance, which sets the counts the later checks build on.
    Click(OnPic);
    Click(OnMenu);
    Frames(2);
    ASSERT_EQ(Ran("pic"), 1u);
    ASSERT_EQ(Ran("menu"), 1u);

    // This click hits neither picture, so it is left to the scene's own click job, which starts
    // the advance.
    Click(Nowhere);
    Frames(1);
    ASSERT_TRUE(current->StopAllEvents()) << "the advance has been dispatched";
    // Only one of the three slow jobs has begun, so the destroy hooks run one after another and
    // the scene is still in the first.
    ASSERT_EQ(Ran("leaving.begin"), 1u);
    Click(OnPic);
    Click(OnMenu);
    Frames(2);
    EXPECT_EQ(Current(), "s1") << "still leaving";
    // The second click on "pic" was ignored, while the one on the menu raised its count from 1 to
    // 2.
    EXPECT_EQ(Ran("pic"), 1u);
    EXPECT_EQ(Ran("menu"), 2u);
    Frames(30);
    EXPECT_EQ(Current(), "s2");
}

TEST_F(ZoBindJobTest, AClickShowsWhatItsSubJobsWroteInTheTextsThatReadIt)
{
    struct Case {
        const char* event;
        const char* job;
        const char* shown;
    };
    // The story starts with score 3 and state "idle", so adding 1 shows 4. The press in the last
    // case runs the same job as the first, yet the label keeps its old text.
    const Case cases[] = {
        {"click", R"({"type": "db", "to": "score", "from": {"from": "=${score}+1"}})", "Score 4 idle"},
        {"click", R"({"type": "prop", "to": "state", "from": {"from": "clicked"}})", "Score 3 clicked"},
        // Only a click re-renders the scene; what a press changed shows with the next re-render.
        {"pointerdown", R"({"type": "db", "to": "score", "from": {"from": "=${score}+1"}})", "Score 3 idle"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.event) + " " + test.job);
        UseFixedFont();
        StartStory(R"({"app": {"uuid": "rerender", "default_lang": "en"},
          "db": {"base": {"items": {"properties": {"score": {"type": "integer", "default": 0}}}, "default": [{"id": 1, "score": 3}]}},
          "scenes": [{"uuid": "s1", "type": "stay", "seq": 0, "props": {"state": {"name": "state", "default": "idle"}},
            "elements": [)" + std::string(Pictures) +
                   R"(, {"_cid": "label", "type": "text", "text": "Score ${score} ${state}", "x": "100", "y": "600",
                          "style": {"fontSize": "20", "width": "600"}}],
            "created_bind": [{"_cid": "b", "element": "pic", "event": ")" +
                   test.event + R"(", "jobs": [)" + test.job + "]}]}]}");
        const auto label =
            std::dynamic_pointer_cast<Render::Components::GameObjects::ZoText>(current->Elements.GetElement("label"));
        // The cast gives null if the element is missing or of another kind, and the lines below
        // dereference it.
        ASSERT_TRUE(label);
        ASSERT_EQ(label->GetText()->GetText(), "Score 3 idle");
        Click(OnPic);
        Frames(3);
        EXPECT_EQ(label->GetText()->GetText(), test.shown);
        // The loop starts several stories in one test, so the fixture is reset by hand. The
        // closing SetUp matters even after the last case, because GoogleTest calls TearDown once
        // more when the test ends.
        TearDown();
        SetUp();
    }
}

} // namespace
} // namespace InputTesting
