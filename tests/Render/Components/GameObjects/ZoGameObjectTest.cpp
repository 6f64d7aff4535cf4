// Element objects: typed settings, layout, list edits, the registry and the end of an element.
#include "Render/App/StoryHarness.h"
#include "Render/Components/ElementCollection.h"

#include <gtest/gtest.h>

namespace StoryTesting {
namespace {

using Render::Components::ElementCollection;
using Render::Components::ZoElementConfig;
using Render::Structs::Game::Element;

// Keys left out of the JSON stay unset in the record, and the tests use that to tell a missing
// setting from one that is present but malformed.
Element Record(const std::string& json)
{
    return Render::Structs::RecordFromJson<Element>(Json::parse(json), "test element");
}

// Settings arrive as texts, and three outcomes are kept apart here: a missing text gives the
// default, a good one its value, and a malformed one usually zero or false instead of the default.
TEST(ZoElementConfig, ParsesTheRecordsTextsStrictly)
{
    const ZoElementConfig unset = ZoElementConfig::From(Record("{}"));
    EXPECT_EQ(unset.repeat, -1);
    EXPECT_TRUE(unset.autoplay);
    EXPECT_TRUE(unset.visible);
    EXPECT_FLOAT_EQ(unset.timeScale, 1);
    EXPECT_FLOAT_EQ(unset.alpha, 1);
    EXPECT_EQ(unset.align, "center");

    // Delays and durations are given in milliseconds and kept in seconds, so "1500" becomes 1.5
    // and "250" becomes 0.25. The volume is not scaled, and the spaces around its number are
    // ignored.
    const ZoElementConfig set = ZoElementConfig::From(Record(R"({"_cid": " ", "repeat": "abc", "delay": "1500",
        "autoplay": "yes", "timeScale": "fast", "volume": " 0.25 ", "mixDuration": "250", "repeatDelay": "1.5",
        "style": {"alpha": "half", "visible": "FALSE", "angle": "-45", "textAlign": "left", "color": "#fff"},
        "textStyle": {"textAlign": "right", "color": "  "}, "x": "12.5", "y": "1e3"})"));
    EXPECT_EQ(set.id, "");
    EXPECT_EQ(set.repeat, 0) << "a present text that does not parse gives 0, not the default";
    EXPECT_FLOAT_EQ(set.delay, 1.5f);
    // "yes" is not read as true, so it switches off a setting that is on when left out.
    EXPECT_FALSE(set.autoplay);
    EXPECT_FLOAT_EQ(set.timeScale, 1) << "a time scale that does not parse keeps 1";
    EXPECT_FLOAT_EQ(set.volume, 0.25f);
    EXPECT_FLOAT_EQ(set.mixDuration, 0.25f);
    EXPECT_FLOAT_EQ(set.repeatDelay, 0) << "milliseconds are whole numbers";
    EXPECT_FLOAT_EQ(set.alpha, 0);
    EXPECT_FALSE(set.visible);
    EXPECT_FLOAT_EQ(set.angle, -45);
    EXPECT_EQ(set.align, "right") << "the text style wins over the style";
    EXPECT_EQ(set.color, "#fff") << "a blank text-style colour leaves the style's";
    EXPECT_FLOAT_EQ(set.x, 12.5f);
    EXPECT_FLOAT_EQ(set.y, 0) << "decimals are plain, without exponent";
}

// Starts a story with a single scene, "s1", and hands that scene to the elements under test.
class ElementTest : public StoryTest {
protected:
    void SetUp() override
    {
        StoryTest::SetUp();
        Start(R"({"app": {"uuid": "elements", "default_lang": "en"}, "scenes": [{"uuid": "s1", "type": "stay", "seq": 0}]})");
        scene = app->currentZoScene;
    }
    // Builds the element directly instead of through the scene's AddGameObject, so it is not
    // checked against other ids and two boxes may share one.
    std::shared_ptr<Box> Make(const std::string& json) { return std::make_shared<Box>(*scene, Record(json)); }
    std::shared_ptr<ZoScene> scene;
};

TEST_F(ElementTest, PivotsAndPositionsFollowTheDesignSpace)
{
    // The anchor counts y downwards and the pivot upwards, so the pivot is (x, 1 - y): [1, 1]
    // gives (1, 0). A missing anchor acts like [0, 0].
    const std::vector<std::pair<std::string, Platform::Scene::Vec2>> pivots = {
        {"{}", {0, 1}}, {R"({"anchor": [0, 0]})", {0, 1}}, {R"({"anchor": [1, 1]})", {1, 0}},
        {R"({"anchor": [0.5, 0.5]})", {0.5f, 0.5f}}};
    for (const auto& [json, pivot] : pivots)
        EXPECT_EQ(Make(json)->GetPivotFromAnchorConfig(), pivot) << json;
    // A default-built config has to give the same positions as 1920 x 1080. The design origin is
    // the top left corner and the result is measured from the centre with y up: (0, 0) gives (0 -
    // 960, 540 - 0).
    for (const Render::Structs::App::Config& size : {Render::Structs::App::Config(1920, 1080, ""), Render::Structs::App::Config()}) {
        App::config = size;
        EXPECT_EQ(Box::CalcAnchoredPosition(0, 0), (Platform::Scene::Vec2 {-960, 540}));
        EXPECT_EQ(Box::CalcAnchoredPosition(960, 540), (Platform::Scene::Vec2 {0, 0}));
    }
}

TEST_F(ElementTest, AnglesTurnClockwiseAndOnlyWhenTheyChange)
{
    auto box = Make(R"({"_cid": "e1", "type": "img"})");
    Platform::Scene::Node* node = box->GetGameObject().Get();
    // Turned behind the element's back, so that a first SetAngle(0) skipped as "unchanged" would
    // show up as 30.
    node->Transform().SetLocalRotation(30);
    box->SetAngle(0);
    EXPECT_FLOAT_EQ(node->Transform().LocalRotation(), 0) << "a fresh element gets the identity rotation";
    box->SetAngle(90);
    // Node rotations count the other way round, so 90 clockwise reads as 360 - 90 = 270.
    EXPECT_FLOAT_EQ(node->Transform().LocalRotation(), 270);
    // A marker value: if the repeated SetAngle(90) wrote to the node, it would read 270 again.
    node->Transform().SetLocalRotation(5);
    box->SetAngle(90);
    EXPECT_FLOAT_EQ(node->Transform().LocalRotation(), 5) << "the same angle again does nothing";
    EXPECT_EQ(box->GetFormattedId(), "img:e1:s1");
}

TEST_F(ElementTest, ListEditsAddDeleteAndKeepTheLastOccurrences)
{
    struct Case {
        const char* edit;
        std::vector<std::string> skins;
    };
    // From a, b, dropping b and adding a and c gives a, a, c, and "unique" reduces that to a, c.
    // The last three edits change nothing: the key is case-sensitive, may not be blank and must
    // name a list.
    const std::vector<Case> cases = {
        {R"({"key": "skins", "add": ["a", "c"], "del": ["b"], "unique": true})", {"a", "c"}},
        {R"({"key": "skins", "add": ["a", "c"], "del": ["b"], "unique": false})", {"a", "a", "c"}},
        {R"({"key": "Skins", "add": ["x"]})", {"a", "b"}},
        {R"({"key": " ", "add": ["x"]})", {"a", "b"}},
        {R"({"key": "url", "add": ["x"]})", {"a", "b"}},
    };
    for (const Case& each : cases) {
        // A fresh box for each case, because an edit changes the box's own record.
        auto box = Make(R"({"skins": ["a", "b"]})");
        box->AddDelArrayList(Record(std::string(R"({"addDelArrayList": )") + each.edit + "}"));
        EXPECT_EQ(box->RawConfig().skins.value_or(std::vector<std::string> {}), each.skins) << each.edit;
    }
    auto bare = Make("{}");
    bare->AddDelArrayList(Record(R"({"addDelArrayList": {"key": "playList", "add": ["x"]}})"));
    EXPECT_FALSE(bare->RawConfig().playList) << "only skins get a list made for them";
    bare->AddDelArrayList(Record(R"({"addDelArrayList": {"key": "skins", "add": ["x"]}})"));
    EXPECT_EQ(bare->RawConfig().skins, std::vector<std::string> {"x"});
}

TEST_F(ElementTest, TheRegistryRefusesASecondIdAndRemovesOnlyTheSameObject)
{
    ElementCollection collection;
    auto first = Make(R"({"_cid": "e"})");
    auto second = Make(R"({"_cid": "e"})");
    EXPECT_TRUE(collection.AddElement(first));
    EXPECT_FALSE(collection.AddElement(second));
    // Removal compares the object and not just the id; otherwise ending a refused duplicate would
    // unregister the element that holds the id.
    EXPECT_FALSE(collection.RemoveElement(second));
    EXPECT_EQ(collection.GetElement("e"), first);
    EXPECT_TRUE(collection.RemoveElement(first));
    EXPECT_EQ(collection.Count(), 0u);
    EXPECT_EQ(collection.GetElement("e"), nullptr);
}

// A minimal group: a box that also exposes a collection of its own, which is what the group lookup
// descends into.
class Group : public Box, public Render::Components::IElementGroup {
public:
    Group(ZoScene& scene, const Element& record) : Box(scene, record) {}
    Render::Components::IElementCollection& Children() override { return children; }
    ElementCollection children;
};

TEST_F(ElementTest, TheGroupLookupGoesOneLevelDown)
{
    ElementCollection collection;
    auto outer = std::make_shared<Group>(*scene, Record(R"({"_cid": "g1", "type": "group"})"));
    auto inner = std::make_shared<Group>(*scene, Record(R"({"_cid": "g2", "type": "group"})"));
    auto child = Make(R"({"_cid": "child"})");
    auto grandchild = Make(R"({"_cid": "grandchild"})");
    collection.AddElement(outer);
    outer->children.AddElement(child);
    outer->children.AddElement(inner);
    // The grandchild sits two levels below the collection, through g1 and g2, so the lookup must
    // miss it.
    inner->children.AddElement(grandchild);
    EXPECT_EQ(collection.GetElementIncludeGroup("child"), child);
    EXPECT_EQ(collection.GetElementIncludeGroup("g1"), outer);
    EXPECT_EQ(collection.GetElementIncludeGroup("grandchild"), nullptr);
}

TEST_F(ElementTest, ASceneDropsAndEndsASecondElementOfTheSameId)
{
    Platform::ConsoleCapture console;
    EXPECT_TRUE(scene->AddGameObject(Record(R"({"_cid": "dup", "type": "box"})")));
    EXPECT_FALSE(scene->AddGameObject(Record(R"({"_cid": "dup", "type": "box"})")));
    // The duplicate is already built when its id is refused, so the scene has to destroy it; the
    // first element stays alive, hence one and not two.
    EXPECT_EQ(Box::destroyed, 1);
    EXPECT_TRUE(console.Contains("element id \"dup\" is used twice"));
    EXPECT_FALSE(scene->AddGameObject(Record(R"({"_cid": "off", "type": "box", "isActive": "false"})")));
    EXPECT_FALSE(scene->AddGameObject(Record(R"({"_cid": "x", "type": "unknown-kind"})")));
}

TEST_F(ElementTest, DestroyEndsOnceAndForgetsTheNode)
{
    auto box = Make(R"({"_cid": "e"})");
    EXPECT_EQ(box->Lifecycle(), "beforeMount");
    box->Destroy();
    // A repeated call must do nothing; a second pass would raise the counter to 2.
    box->Destroy();
    EXPECT_EQ(Box::destroyed, 1);
    EXPECT_EQ(box->Lifecycle(), "destroyed");
    EXPECT_FALSE(box->GetGameObject().Get());
}

TEST_F(ElementTest, PatchesMergeIntoTheRecordAndRebuildTheSettings)
{
    auto box = Make(R"({"_cid": "e", "repeat": "2", "url": "a.png"})");
    // A patch overwrites the keys it carries and keeps the rest, so the url survives.
    box->PatchConfig(Record(R"({"repeat": "5"})"));
    EXPECT_EQ(box->ElementConfig().repeat, 5);
    EXPECT_EQ(box->ElementConfig().url, "a.png");
    // SetConfig replaces the whole record instead of merging, so the patched repeat of 5 is gone
    // and the default of -1 returns.
    box->SetConfig(Record(R"({"_cid": "e"})"));
    EXPECT_EQ(box->ElementConfig().repeat, -1);
}

} // namespace
} // namespace StoryTesting
