// Components and groups in a running story: where their children land (the editor canvas shifted
// once into the design space, percentages of the component's rectangle), scaling, definitions that
// are missing, own props and translated texts, element jobs on the component's timers, effects,
// groups found through their scene, the frame update of nested media, and a reference picture of a
// component holding a group.
#include "ElementFixture.h"

#include "Render/Components/GameObjects/ZoComponent.h"
#include "Render/Components/GameObjects/ZoGroup.h"
#include "Render/Components/GameObjects/ZoSprite.h"
#include "Render/Scenes/Helpers/ZoSceneHelper.h"

#include "Platform/Core/Console.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ElementTesting {
namespace {

using Render::Components::GameObjects::ZoComponent;
using Render::Components::GameObjects::ZoGameObject;
using Render::Components::GameObjects::ZoGroup;
using Render::Scenes::Helpers::ZoSceneHelper;

// A child that remembers what reaches it: every patch text as "id:text" (a patch text "throw"
// throws), and the props of its last render.
class Counter : public ZoGameObject {
public:
    // Shared by all Counter instances and kept across tests within the process, so SetUp empties
    // it. Entries stay in the order the patches arrived.
    static inline std::vector<std::string> patches;

    // Story code makes these through the maker that SetUp registers for the type "counter"; the
    // tests don't construct one directly.
    Counter(StoryTesting::ZoScene& scene, const Element& record) : ZoGameObject(&scene, record)
    {
        zoType = "counter";
        Init();
    }
    // A bare node is enough: the tests read its parent and the child's config, not a picture.
    void Prepare() override { _container = Platform::Scene::Node::Create(GetFormattedId()); }
    void PatchConfig(const Element& patch) override
    {
        // A patch without text compares unequal here. The throw comes before the patch is logged
        // and before the base class sees it, so a throwing patch leaves no trace in the list or in
        // this child's config.
        if (patch.text == "throw")
            throw std::runtime_error("broken patch");
        if (patch.text)
            patches.push_back(GetId() + ":" + *patch.text);
        // The base class has to get the patch as well, since Left, Top and RawConfig are later
        // read to see its effect.
        ZoGameObject::PatchConfig(patch);
    }
    void Render(const PropsT& propsT, bool, bool) override
    {
        // A render without props keeps the earlier ones, so this holds the props of the last
        // render that brought some.
        if (propsT)
            lastProps = propsT;
        PostRender();
    }
    void OnDestroyed() override
    {
        // The node may already be gone, hence the check. It is destroyed before the base class
        // does its own part.
        if (Platform::Scene::Node* node = _container.Get())
            node->Destroy();
        ZoGameObject::OnDestroyed();
    }
    // Reads the position from the working config, after the component has converted and shifted
    // it; an unset value gives an empty string. The record the editor wrote is checked separately,
    // through CloneElements.
    [[nodiscard]] std::string Left() const { return _config.style.left.value_or(""); }
    [[nodiscard]] std::string Top() const { return _config.style.top.value_or(""); }

    PropsT lastProps;
};

// Fixture that starts a one-scene story from JSON text and finds its elements by id. The "counter"
// kind is registered for the length of one test, so component definitions can use it like a
// built-in type.
class ComponentTest : public ElementStoryTest {
protected:
    void SetUp() override
    {
        ElementStoryTest::SetUp();
        Counter::patches.clear();
        // This must come before StartGame, as the story makes its children by looking up the
        // record's type. The maker that was registered before is kept for TearDown to put back.
        m_previous = ZoSceneHelper::RegisterKind("counter", [](StoryTesting::ZoScene& scene, const Element& record) {
            return std::make_shared<Counter>(scene, record);
        });
    }
    void TearDown() override
    {
        // The story comes down first, while "counter" still maps to this file's maker; then the
        // earlier maker returns, so later tests find the registry as it was.
        ElementStoryTest::TearDown();
        ZoSceneHelper::RegisterKind("counter", m_previous);
    }

    // A game of one scene of these elements, with these component definitions.
    void StartGame(const std::string& components, const std::string& elements)
    {
        Render::Request::SetCacheFolder(Folder());
        // Both arguments are pasted in as raw JSON arrays, brackets included. A malformed one
        // breaks the whole story, not just its own part.
        Start(R"({"app": {"uuid": "components", "default_lang": "en"}, "components": )" + components +
              R"(, "scenes": [{"uuid": "s1", "type": "stay", "seq": 0, "elements": )" + elements + "}]}");
        // The scene is read after a few frames, because the story needs to run before it has a
        // current one. The wait below then holds the test until the scene is mounted, so tests
        // start with their children made.
        Frames(3);
        current = app->currentZoScene;
        ASSERT_TRUE(current);
        ASSERT_TRUE(engine.RunUntil([&] { return current->IsMounted(); }, 120));
    }

    // Gives null when the id is unknown or the element is of another type than T. The lookup also
    // reaches into groups, which a plain GetElement on the scene does not.
    template <class T = ZoComponent>
    std::shared_ptr<T> Scene(const std::string& id) const
    {
        return std::dynamic_pointer_cast<T>(current->Elements.GetElementIncludeGroup(id));
    }
    // Accepts a ZoGroup too, as a group is itself a component; the nested group test relies on
    // this.
    static std::shared_ptr<Counter> Child(ZoComponent& component, const std::string& id)
    {
        return std::dynamic_pointer_cast<Counter>(component.Elements().GetElementIncludeGroup(id));
    }
    // Compares the whole entry, id and text together, so "c1:tick" counts neither another child's
    // tick nor another text on c1.
    static size_t Count(const std::string& entry)
    {
        return static_cast<size_t>(std::count(Counter::patches.begin(), Counter::patches.end(), entry));
    }

    // The language changes and the scene re-renders its elements for translation, as the director
    // has it do.
    void ChangeLanguage(const std::string& code)
    {
        // The order matters: the language is switched and the scene marked for a full render
        // before RerenderAll runs, and two frames then let the result settle.
        app->Language("change", code);
        current->needRenderAll = true;
        current->RerenderAll(true);
        Frames(2);
    }

    ZoSceneHelper::Maker m_previous;
};

// A definition of a 400 x 300 editor canvas.
constexpr const char* Card = R"({"id": "card", "meta": {"editorConfig": {"width": 400, "height": 300}}, "elements": [
    {"_cid": "c1", "type": "counter", "style": {"left": "50", "top": "40"}},
    {"_cid": "c2", "type": "counter", "style": {"left": "10%", "top": "50%"}},
    {"_cid": "off", "type": "counter", "isActive": "false", "style": {"left": "5", "top": "6"}}]})";

// The loop repeats the same checks after each of two further renders, because a shift applied to
// an already shifted value would move a child on every render: c1 would go from 810 to 1570.
TEST_F(ComponentTest, ChildrenLandOnTheEditorCanvasShiftedOnceAndWorkingRecordsKeepTheirPlace)
{
    StartGame(std::string("[") + Card + "]",
              R"([{"_cid": "comp", "type": "component", "from": "card",
                   "style": {"left": "100", "top": "200", "width": "800", "height": "600"}}])");
    auto comp = Scene("comp");
    ASSERT_TRUE(comp);
    EXPECT_EQ(comp->GetZoType(), "component");
    // The style's size over the editor's size: 800 / 400 and 600 / 300.
    EXPECT_FLOAT_EQ(comp->ComponentConfig().scaleX, 2);
    EXPECT_FLOAT_EQ(comp->ComponentConfig().scaleY, 2);
    const auto& transform = comp->ViewObject()->GetNode().Transform();
    // The node keeps the editor canvas as its size and the scale enlarges it, so 400 at scale 2
    // covers the 800 the style asks for.
    EXPECT_FLOAT_EQ(transform.Size().x, 400);
    EXPECT_FLOAT_EQ(transform.Size().y, 300);
    EXPECT_FLOAT_EQ(transform.LocalScale().x, 2);

    // Shift: (1920 - 400) / 2 = 760 across, (1080 - 300) / 2 = 390 down; percentages are of 400 x 300.
    for (int render = 0; render < 3; ++render) {
        auto c1 = Child(*comp, "c1");
        auto c2 = Child(*comp, "c2");
        ASSERT_TRUE(c1 && c2);
        // Plain numbers are taken as canvas units and shifted: 50 + 760 = 810, and 40 + 390 = 430.
        EXPECT_EQ(c1->Left(), "810");
        EXPECT_EQ(c1->Top(), "430");
        // Percentages are resolved before the shift: 10% of 400 is 40, giving 800, and 50% of 300
        // is 150, giving 540. They refer to the unscaled canvas, not to the 800 x 600 style.
        EXPECT_EQ(c2->Left(), "800");
        EXPECT_EQ(c2->Top(), "540");
        EXPECT_EQ(c1->parentId, "comp");
        EXPECT_EQ(c1->GetGameObject().Get()->Parent(), comp->GetGameObject().Get());
        // The text "false" in isActive keeps the child from being made, though its record stays in
        // the working list at index 2.
        EXPECT_FALSE(comp->Elements().GetElement("off"));
        const std::vector<Element>& working = *comp->CloneElements();
        // The shifted position lives in the child's config and is not written back here; that is
        // what makes a repeated render start from 50 again.
        EXPECT_EQ(working[0].style.left, "50");
        EXPECT_EQ(working[2].style.left, "5") << "a record that is not made stays where the editor put it";
        EXPECT_EQ(working[2].style.top, "6");
        comp->Render(std::nullopt, false, false);
    }
}

TEST_F(ComponentTest, SizesWithoutAStyleSizeAnEditorSizeOrADefinition)
{
    // The expected scale and node size for one component, looked up by its id.
    struct Case {
        const char* id;
        float scaleX, scaleY, width, height;
    };
    // In "noWidth" the height still scales, 600 / 300 = 2, while the node keeps the canvas height
    // of 300. The other two have no usable editor size, so the style's size goes to the node
    // directly at scale 1.
    const std::vector<Case> cases = {
        {"noWidth", 1, 2, 0, 300},   // style without width: not scaled across, no width
        {"missing", 1, 1, 300, 200}, // `from` names nothing: the style's size
        {"flat", 1, 1, 500, 250},    // editor size 0: never 0 / 0
    };
    StartGame(std::string("[") + Card + R"(, {"id": "flat", "elements": [{"_cid": "f", "type": "counter"}],
                   "data": {"jobs": [{"type": "element", "element": "f", "payload": {"text": "ran"}}]}}])",
              R"([{"_cid": "noWidth", "type": "component", "from": "card", "style": {"left": "0", "top": "0", "height": "600"}},
                  {"_cid": "missing", "type": "component", "from": "nothing", "style": {"width": "300", "height": "200"}},
                  {"_cid": "flat", "type": "component", "from": "flat", "style": {"width": "500", "height": "250"}}])");
    for (const Case& each : cases) {
        auto comp = Scene(each.id);
        ASSERT_TRUE(comp) << each.id;
        const auto& config = comp->ComponentConfig();
        EXPECT_FLOAT_EQ(config.scaleX, each.scaleX) << each.id;
        EXPECT_FLOAT_EQ(config.scaleY, each.scaleY) << each.id;
        const auto size = comp->ViewObject()->GetNode().Transform().Size();
        EXPECT_FLOAT_EQ(size.x, each.width) << each.id;
        EXPECT_FLOAT_EQ(size.y, each.height) << each.id;
    }
    // A missing definition still yields a component, just one without children or timers.
    EXPECT_EQ(Scene("missing")->Elements().Count(), 0u);
    EXPECT_EQ(Scene("missing")->TimerCount(), 0u);
    ASSERT_TRUE(Child(*Scene("flat"), "f"));
    EXPECT_EQ(Child(*Scene("flat"), "f")->RawConfig().text, "ran") << "a job without delay patches the record before mount";
}

// Covers two sources of text: the definition's own translations and those carried by a job's
// payload, which must win over the element in both languages.
TEST_F(ComponentTest, OwnPropsAndTextsTranslatedFromTheDefinitionWithJobOverrides)
{
    StartGame(R"([{"id": "card", "meta": {"editorConfig": {"width": 400, "height": 300}},
                   "props": {"name": {"name": "name", "type": "text", "default": "World"},
                             "mood": {"name": "mood", "type": "text", "default": "calm"}},
                   "elements": [
                     {"_cid": "label", "type": "counter", "text": "Hello", "t": [{"key": "text", "value": "Bonjour", "lang": "fr"}]},
                     {"_cid": "note", "type": "counter", "text": "Note"}],
                   "data": {"jobs": [{"type": "element", "element": "note", "payload": {"text": "Job note",
                     "t": [{"key": "text", "value": "Note du job", "lang": "fr"}]},
                     "t": [{"key": "payload.text", "value": "Note du job", "lang": "fr"}]}]}}])",
              R"([{"_cid": "comp", "type": "component", "from": "card", "params": {"name": "Ann"}}])");
    auto comp = Scene("comp");
    ASSERT_TRUE(comp);
    // A value in params beats the definition's default "World"; mood has no param and falls back
    // to "calm".
    EXPECT_EQ(comp->Props().at("name"), "Ann");
    EXPECT_EQ(comp->Props().at("mood"), "calm");
    auto label = Child(*comp, "label");
    ASSERT_TRUE(label);
    comp->Render(std::nullopt, false, false); // existing children render with the component's props
    ASSERT_TRUE(label->lastProps);
    EXPECT_EQ(label->lastProps->at("name"), "Ann");
    EXPECT_EQ(Child(*comp, "note")->RawConfig().text, "Job note");

    ChangeLanguage("fr");
    EXPECT_EQ(label->RawConfig().text, "Bonjour");
    // The job is applied again after the translation, with its own French text. Otherwise the note
    // would show "Note", which has no translation of its own.
    EXPECT_EQ(Child(*comp, "note")->RawConfig().text, "Note du job");
    ChangeLanguage("en");
    // English has no entry in the translation list, so the original text can come back only if it
    // was not overwritten.
    EXPECT_EQ(label->RawConfig().text, "Hello") << "read again from the definition, not from the translated copy";
    EXPECT_EQ(Child(*comp, "note")->RawConfig().text, "Job note");
}

// Times are counted from one render at 0. Job c1 is due every 500 ms for three runs; c2 has no
// delay and runs once for each start of the list.
TEST_F(ComponentTest, TimedJobsRunOnTheComponentsTimersAndClearedTimersNeverRunTheirPendingJob)
{
    StartGame(R"([{"id": "card", "meta": {"editorConfig": {"width": 400, "height": 300}},
                   "elements": [{"_cid": "c1", "type": "counter", "style": {"left": "0", "top": "0"}},
                                {"_cid": "c2", "type": "counter"}],
                   "data": {"jobs": [
                     {"type": "element", "element": "c1", "delay": "500", "repeat": "2",
                      "payload": {"text": "tick", "style": {"left": "25%", "top": "10"}}},
                     {"type": "element", "element": "c2", "repeat": "-1", "payload": {"text": "once"}}]}}])",
              R"([{"_cid": "comp", "type": "component", "from": "card", "style": {"width": "400", "height": "300"}}])");
    auto comp = Scene("comp");
    ASSERT_TRUE(comp);
    // The timeline starts with a render, which starts the list anew.
    Counter::patches.clear();
    comp->Render(std::nullopt, false, false);
    const double start = engine.GetClock().NowMs();
    // Takes a point in time since start, not a further wait: after(520) following after(480)
    // advances about 40 ms.
    const auto after = [&](double ms) { ASSERT_TRUE(engine.RunUntil([&] { return engine.GetClock().NowMs() - start >= ms; }, 600)); };
    // Checks sit 20 ms either side of a due time, here 500, to leave room for the length of a
    // frame.
    after(480);
    EXPECT_EQ(Count("c1:tick"), 0u);
    EXPECT_EQ(Count("c2:once"), 1u) << "repeat -1 runs once, through a timer";
    after(520);
    EXPECT_EQ(Count("c1:tick"), 1u);
    // 25% of the 400 wide rectangle, then shifted by (1920 - 400) / 2.
    EXPECT_EQ(Child(*comp, "c1")->Left(), "860");
    EXPECT_EQ(Child(*comp, "c1")->Top(), "400");

    // A re-render stops the timer (its pending run is dropped) and starts the list again.
    after(700);
    // The old timer would have fired at 1000; the new one starts at 700 and is first due at 1200.
    // One tick at 1180 and two at 1220 therefore show both the drop and the restart.
    comp->Render(std::nullopt, false, false);
    after(1180);
    EXPECT_EQ(Count("c1:tick"), 1u);
    after(1220);
    EXPECT_EQ(Count("c1:tick"), 2u);
    // The restarted list ticks at 1200, 1700 and 2200. Waiting past 2700 shows that no fourth run
    // follows: one tick before the render plus three after it makes four.
    after(2800);
    EXPECT_EQ(Count("c1:tick"), 4u) << "repeat 2: three runs";
    // One run for each of the two renders since the list of patches was cleared.
    EXPECT_EQ(Count("c2:once"), 2u);

    // This render makes a tick due at about 3300. Destroying at 3100 leaves it pending, and 4000
    // is well past it.
    comp->Render(std::nullopt, false, false);
    after(3100);
    comp->Destroy();
    after(4000);
    EXPECT_EQ(Count("c1:tick"), 4u) << "a destroyed component runs no pending job";
    EXPECT_EQ(comp->TimerCount(), 0u);
}

// The order of the jobs is the point: "late" is queued before the if job and is cleared by it,
// while "branch" is queued by the else side afterwards and survives. The condition 1 = 2 is false,
// so else is taken.
TEST_F(ComponentTest, AnIfBranchClearsTheTimersOfTheListAndAFailingListIsLoggedWithTheComponentsId)
{
    StartGame(R"([{"id": "card", "elements": [{"_cid": "c1", "type": "counter"}, {"_cid": "c2", "type": "counter"}],
                   "data": {"jobs": [
                     {"type": "element", "element": "c1", "delay": "200", "payload": {"text": "late"}},
                     {"type": "if", "ifs": [{"conds": [{"a": {"from": "1"}, "op": "=", "b": {"from": "2"}}], "jobs": []}],
                      "else": {"jobs": [{"type": "element", "element": "c2", "delay": "100", "payload": {"text": "branch"}}]}}]}},
                  {"id": "broken", "elements": [{"_cid": "b", "type": "counter"}],
                   "data": {"jobs": [{"type": "element", "element": "b", "payload": {"text": "throw"}},
                                     {"type": "element", "element": "b", "payload": {"text": "after"}}]}}])",
              R"([{"_cid": "comp", "type": "component", "from": "card"},
                  {"_cid": "bad", "type": "component", "from": "broken"}])");
    // The frames must span more than the 200 ms delay, or finding no "late" patch would prove
    // nothing.
    Frames(60);
    EXPECT_EQ(Count("c1:late"), 0u);
    EXPECT_EQ(Count("c2:branch"), 1u);

    // Mounted, the jobs patch the child itself: the first throws and ends the list.
    Platform::ConsoleCapture capture;
    // The exception must stay inside Render and turn into a single log line; if it escaped, the
    // test would fail here.
    Scene("bad")->Render(std::nullopt, false, false);
    EXPECT_EQ(capture.Count("component bad: RunJobs failed : broken patch"), 1u);
    EXPECT_EQ(Count("b:after"), 0u);
}

// Of the three children, "fading" alone yields an animation. The dry run is spelled "TRUE" to show
// that case doesn't matter, and the pack key names no known pack.
TEST_F(ComponentTest, ChildEffectsArePreparedExceptDryRunsAndUnknownPacks)
{
    StartGame(R"([{"id": "card", "elements": [
                     {"_cid": "fading", "type": "img", "effects": [{"type": "animate", "for": "fadeIn", "tweenConfig": {"duration": "500"}}]},
                     {"_cid": "dry", "type": "img", "effects": [{"type": "animate", "for": "fadeIn", "dryrun": "TRUE"}]},
                     {"_cid": "packed", "type": "img", "effects": [{"type": "pack", "key": "nope"}]}]}])",
              R"([{"_cid": "comp", "type": "component", "from": "card"}])");
    EXPECT_EQ(Scene("comp")->animationCount(), 1u);
    // The scene still finds the component after Destroy, which is why its animation count can be
    // read again below.
    Scene("comp")->Destroy();
    EXPECT_EQ(Scene("comp")->animationCount(), 0u);
}

TEST_F(ComponentTest, GroupsReportTheirKindHoldTheirMembersAndNestInsideComponents)
{
    StartGame(R"([{"id": "card", "meta": {"editorConfig": {"width": 400, "height": 300}}, "elements": [
                     {"_cid": "n2", "type": "counter", "groupId": "ng", "style": {"left": "120", "top": "30", "width": "50", "height": "50"}},
                     {"_cid": "ng", "type": "group", "style": {"left": "20", "top": "30"}},
                     {"_cid": "n1", "type": "counter", "groupId": "ng", "style": {"left": "20", "top": "30", "width": "50", "height": "50"}}]}])",
              R"([{"_cid": "g", "type": "group", "style": {"left": "100", "top": "50"}},
                  {"_cid": "m1", "type": "counter", "groupId": "g", "style": {"left": "100", "top": "50", "width": "200", "height": "100"}},
                  {"_cid": "m2", "type": "counter", "groupId": "g", "style": {"left": "250", "top": "80", "width": "100", "height": "100"}},
                  {"_cid": "comp", "type": "component", "from": "card"},
                  {"_cid": "empty", "type": "group", "style": {"left": "10", "top": "10"}}])");
    auto group = Scene<ZoGroup>("g");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetZoType(), "group");
    // rfind from position 0 is a starts-with test: a group's node name begins with "component:"
    // although its kind is "group".
    EXPECT_EQ(group->GetGameObject().Get()->Name().rfind("component:g:", 0), 0u);
    // The canvas of a group is the box around its members: across from 100 to 250 + 100 = 350, so
    // 250, and down from 50 to 80 + 100 = 180, so 130.
    EXPECT_EQ(group->ComponentConfig().editorWidth, 250);
    EXPECT_EQ(group->ComponentConfig().editorHeight, 130);
    auto m1 = std::dynamic_pointer_cast<Counter>(current->Elements.GetElementIncludeGroup("m1"));
    ASSERT_TRUE(m1);
    EXPECT_EQ(m1->parentId, "g");
    EXPECT_FALSE(current->Elements.GetElement("m1")) << "members belong to their group";
    // Relative (0, 0) on a 250 x 130 canvas.
    EXPECT_EQ(m1->Left(), "835");
    // A group's canvas is centred like a component's: (1920 - 250) / 2 = 835 and (1080 - 130) / 2
    // = 475.
    EXPECT_EQ(m1->Top(), "475");

    // Inside a component, its members listed before and after it: relative to the group alike.
    auto comp = Scene("comp");
    auto nested = std::dynamic_pointer_cast<ZoGroup>(comp->Elements().GetElement("ng"));
    ASSERT_TRUE(nested);
    // The members span 20 to 170 across and 30 to 80 down, a canvas of 150 x 50. Relative to it n1
    // is at 0 and n2 at 100, hence 885 and 985.
    auto n1 = Child(*nested, "n1");
    auto n2 = Child(*nested, "n2");
    ASSERT_TRUE(n1 && n2);
    EXPECT_EQ(n1->Left(), "885"); // (1920 - 150) / 2
    EXPECT_EQ(n2->Left(), "985");
    EXPECT_EQ(n1->Top(), "515");  // (1080 - 50) / 2
    EXPECT_EQ(nested->GetGameObject().Get()->Parent(), comp->GetGameObject().Get());

    auto empty = Scene<ZoGroup>("empty");
    // A group that no element names is still made, with nothing in it.
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Elements().Count(), 0u);
}

TEST_F(ComponentTest, TheFrameUpdateReachesMediaInsideComponentsAndGroups)
{
    // "animation" and "video" are the harness's counting boxes.
    StartGame(R"([{"id": "card", "elements": [
                     {"_cid": "a", "type": "animation"}, {"_cid": "v", "type": "video", "url": "v.mp4"},
                     {"_cid": "ng", "type": "group"}, {"_cid": "na", "type": "animation", "groupId": "ng"},
                     {"_cid": "t", "type": "counter"}]}])",
              R"([{"_cid": "comp", "type": "component", "from": "card"},
                  {"_cid": "g", "type": "group"}, {"_cid": "ga", "type": "animation", "groupId": "g"}])");
    // The count is static and has been running since the story started, so the test compares
    // differences.
    const int before = StoryTesting::Box::updates;
    Frames(10);
    // The four are a, v, na inside the nested group, and ga in the scene's group. An exact total
    // also catches an update delivered twice, say by both a group and the component around it.
    EXPECT_EQ(StoryTesting::Box::updates - before, 40) << "four media, ten frames";
}

TEST_F(ComponentTest, AComponentWithANestedGroupLooksLikeItsReference)
{
    // The screen size is set before the story starts, so that the whole run is laid out and drawn
    // at the reference's size.
    Platform::Scene::Screen::SetSize(ReferenceWidth, ReferenceHeight);
    // StartGame sets the same folder, but the pictures are cached before it is called, so it is
    // needed here already.
    Render::Request::SetCacheFolder(Folder());
    CachePicture("img/checker.png", *Checker(64, 64, 16, {30, 90, 200, 255}, {240, 200, 40, 255}));
    // Cells as large as the picture, with both colours the same, give one plain area.
    CachePicture("img/plain.png", *Checker(40, 40, 40, {200, 60, 60, 255}, {200, 60, 60, 255}));
    // One definition is drawn twice, at scale 2 and at scale 1 with half alpha, so the picture
    // shows scaling and transparency reaching the images inside the nested group.
    StartGame(R"([{"id": "card", "meta": {"editorConfig": {"width": 400, "height": 300}}, "elements": [
                     {"_cid": "back", "type": "img", "url": "img/checker.png",
                      "style": {"left": "0", "top": "0", "width": "400", "height": "300"}},
                     {"_cid": "ng", "type": "group", "style": {"left": "200", "top": "100", "alpha": "1"}},
                     {"_cid": "r1", "type": "img", "url": "img/plain.png", "groupId": "ng",
                      "style": {"left": "200", "top": "100", "width": "80", "height": "80"}},
                     {"_cid": "r2", "type": "img", "url": "img/plain.png", "groupId": "ng",
                      "style": {"left": "300", "top": "180", "width": "60", "height": "60"}}]}])",
              R"([{"_cid": "big", "type": "component", "from": "card", "style": {"left": "100", "top": "100", "width": "800", "height": "600"}},
                  {"_cid": "small", "type": "component", "from": "card", "style": {"left": "1200", "top": "500", "width": "400", "height": "300", "alpha": "0.5"}}])");
    // Puts the scene's root at a fixed place, so the picture doesn't depend on where it stood
    // before; the frames that follow draw it there.
    current->GetRootGameObject()->Transform().SetAnchoredPosition({0, 0});
    Frames(5);
    ExpectMatchesReference("component_group");
}

} // namespace
} // namespace ElementTesting
