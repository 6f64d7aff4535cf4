// Props resolution, translation of records and jobs, record formatting, bounds and groups.
#include "Render/Scenes/Helpers/ZoSceneHelper.h"

#include "Render/LogLog.h"
#include "Render/Models/DbFixture.h"
#include "Render/Models/I18n.h"
#include "Render/Structs/RecordJson.h"

#include "Platform/Core/Console.h"

#include <gtest/gtest.h>

namespace {

using Render::Models::I18n;
using Render::Scenes::Helpers::ZoSceneHelper;
using Render::Structs::Game::Element;
using Render::Structs::Game::I18nConfig;
using Render::Structs::Game::Job;
using Render::Structs::Game::Json;
using Render::Structs::Game::JsonMap;
using Render::Structs::Game::Prop;

// Goes through the same record reader as the stories, so a test record gets the reader's
// conversions and defaults instead of fields set by hand.
template <class T>
T Read(const std::string& json)
{
    return Render::Structs::RecordFromJson<T>(Json::parse(json), "test");
}

// Builds the definitions one by one in an ordered map, because a default may refer to a prop
// defined before it.
Render::Structs::Game::Map<Prop> Props(const std::string& json)
{
    Render::Structs::Game::OrderedMap<Prop> map;
    // The parsed object needs a name of its own: items() only refers to it, so a temporary would
    // be gone before the loop reads it.
    const Json parsed = Json::parse(json);
    for (const auto& [name, value] : parsed.items())
        map[name] = Read<Prop>(value.dump());
    return map;
}

Render::Structs::Game::List<I18nConfig> Entries(const std::string& json)
{
    std::vector<I18nConfig> entries;
    for (const Json& each : Json::parse(json))
        entries.push_back(Read<I18nConfig>(each.dump()));
    return entries;
}

// Runs each test in the locale "fr", so entries for that language apply and entries for another
// one do not. The locale and the global translation table are shared state, and TearDown clears
// both so that later tests start untranslated.
class PropsTest : public DbTesting::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        I18n::SetLocale("fr");
    }
    void TearDown() override
    {
        I18n::SetLocale("");
        I18n::SetConfig(std::nullopt);
        DbTest::TearDown();
    }
};

TEST_F(PropsTest, ValuesComeFromParametersThenDefaultsAndTranslateOnlyWhenNotGiven)
{
    // An "options" default is an index into the list, given as text or number: "1" picks "b",
    // while 5 and "-1" lie outside the two items and give an empty string. The translation keys
    // are paths inside the definition, so "list.1" replaces the picked item and "default.1" the
    // second word of an array.
    const auto definitions = Props(R"({
      "pick": {"type": "options", "list": ["a", "b"], "default": "1",
               "t": [{"key": "list.1", "value": "B-fr", "lang": "fr"}]},
      "far": {"type": "options", "list": ["a", "b"], "default": 5},
      "below": {"type": "options", "list": ["a", "b"], "default": "-1"},
      "title": {"default": "Hello", "t": [{"key": "default", "value": "Bonjour", "lang": "fr"}]},
      "given": {"default": "Hello", "t": [{"key": "default", "value": "Bonjour", "lang": "fr"}]},
      "words": {"type": "array", "default": ["one", "two"], "t": [{"key": "default.1", "value": "deux", "lang": "fr"}]},
      "later": {"default": "$${title}!"},
      "nulled": {"default": "kept"}})");
    JsonMap parameters;
    parameters["given"] = "Hi";
    parameters["nulled"] = nullptr;
    JsonMap props;
    // The call has two results: props is filled with the raw values, and the returned map holds
    // the same props translated. A case below therefore names both.
    const std::optional<JsonMap> translated = ZoSceneHelper::SetProps(props, definitions, &parameters, std::nullopt);
    ASSERT_TRUE(translated);
    struct Case {
        const char* name;
        Json raw, shown;
    };
    // "given" has the same French entry as "title" but keeps "Hi", because a value passed as a
    // parameter is not translated. "later" shows "Hello!" in both maps: its template reads the raw
    // title, not "Bonjour".
    const Case cases[] = {
        {"pick", "b", "B-fr"},
        {"far", "", ""},
        {"below", "", ""},
        {"title", "Hello", "Bonjour"},
        {"given", "Hi", "Hi"},
        {"words", Json::array({"one", "two"}), Json::array({"one", "deux"})},
        {"later", "Hello!", "Hello!"},
        // A null parameter counts as given: the default fills in, no translation would apply.
        {"nulled", "kept", "kept"},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(props.at(each.name), each.raw) << each.name;
        EXPECT_EQ(translated->at(each.name), each.shown) << each.name;
    }
    EXPECT_FALSE(ZoSceneHelper::SetProps(props, std::nullopt, &parameters, std::nullopt)) << "no definitions, no props";
}

// A definition with neither source must not stop the loop over the props: "lost" becomes null with
// one message, and "next" still gets its default.
TEST_F(PropsTest, APropWithoutValueIsNullAndTheOnesAfterItStillResolve)
{
    Platform::ConsoleCapture console;
    JsonMap props;
    const auto translated =
        ZoSceneHelper::SetProps(props, Props(R"({"lost": {}, "next": {"default": "n"}})"), nullptr, std::nullopt);
    ASSERT_TRUE(translated);
    EXPECT_TRUE(props.at("lost").is_null());
    EXPECT_EQ(translated->at("next"), "n");
    EXPECT_EQ(console.Count("prop \"lost\" has neither a parameter nor a default value"), 1u);
}

// Here the translations come with the job that opens the scene, under keys starting with
// "params.". Unlike the entries of a definition, they do apply to values given as parameters.
TEST_F(PropsTest, EntriesOfTheOpeningJobTranslateWholePropsAndPathsInside)
{
    Render::LogLog::SetEnv("dev");
    Platform::ConsoleCapture console;
    JsonMap parameters;
    parameters["title"] = "Title";
    parameters["info"] = Json{{"name", "Ann"}, {"age", 3}};
    JsonMap props;
    // The six entries cover the possible targets: a whole prop, a member inside a prop, a member
    // of an unknown prop, an unknown member of a known prop, a whole prop that has no definition,
    // and a key with nothing after "params".
    const auto translated =
        ZoSceneHelper::SetProps(props, Props(R"({"title": {}, "info": {}, "after": {"default": "a"}})"), &parameters,
                                Entries(R"([{"key": "params.title", "value": "Titre", "lang": "fr"},
                                            {"key": "params.info.name", "value": "Anne", "lang": "fr"},
                                            {"key": "params.missing.name", "value": "x", "lang": "fr"},
                                            {"key": "params.info.none", "value": "x", "lang": "fr"},
                                            {"key": "params.extra", "value": "Extra", "lang": "fr"},
                                            {"key": "params", "value": "blank", "lang": "fr"}])"));
    // The environment is shared state, so it is reset before the first ASSERT, which would leave
    // the test at once on failure.
    Render::LogLog::SetEnv("");
    ASSERT_TRUE(translated);
    EXPECT_EQ(translated->at("title"), "Titre");
    EXPECT_EQ(translated->at("info"), (Json{{"name", "Anne"}, {"age", 3}})) << "only the member, nothing added";
    EXPECT_EQ(translated->at("extra"), "Extra") << "a whole-prop entry adds the prop";
    EXPECT_EQ(translated->at("after"), "a");
    EXPECT_EQ(props.at("info"), (Json{{"name", "Ann"}, {"age", 3}})) << "the raw props stay untranslated";
    EXPECT_FALSE(translated->contains("missing"));
    EXPECT_FALSE(translated->contains("")) << "a blank target is skipped";
    EXPECT_EQ(console.Count("names no prop \"missing\""), 1u);
}

// Two sources are at work: the global table maps one url to another for the language, and the
// record's own "t" entries replace single fields by their path.
TEST_F(PropsTest, ElementsAndJobsTranslateUrlByTheGlobalTableAndFieldsByTheirEntries)
{
    I18n::SetConfig(Entries(R"([{"key": "img/en.png", "value": "img/fr.png", "lang": "fr"}])"));
    Element record = Read<Element>(R"({"url": "img/en.png", "texture": "old", "text": "Hi",
        "t": [{"key": "text", "value": "Salut", "lang": "fr"}]})");
    ZoSceneHelper::TranslateElement(record);
    EXPECT_EQ(record.url, "img/fr.png");
    // For an element the texture follows the translated url, even though the record had "old"
    // there. The job payload below differs: its texture stays "keep".
    EXPECT_EQ(record.texture, "img/fr.png");
    EXPECT_EQ(record.text, "Salut");

    Element bare = Read<Element>(R"({"t": [{"key": "url", "value": "u", "lang": "de"}]})");
    ZoSceneHelper::TranslateElement(bare);
    EXPECT_FALSE(bare.url) << "a record without url or text gains none";
    EXPECT_FALSE(bare.text);

    // The path of a job's entry starts at the job, so the text of its payload is "payload.text"
    // and not just "text" as in an element.
    Job job = Read<Job>(R"({"type": "element", "payload": {"url": "img/en.png", "texture": "keep", "text": "Bye"},
        "t": [{"key": "payload.text", "value": "Au revoir", "lang": "fr"}]})");
    ZoSceneHelper::TranslateJob(job);
    EXPECT_EQ(job.payload->url, "img/fr.png");
    EXPECT_EQ(job.payload->texture, "keep");
    EXPECT_EQ(job.payload->text, "Au revoir");
}

// Percentages are worked out before templates are filled in, and the two steps must stay in this
// order for the results below. A value starting with "$" is a template, and one starting with "="
// is a formula, so "=${x}*2" with x = 30 gives 60.
TEST_F(PropsTest, StylesResolvePercentagesAndTemplates)
{
    JsonMap parameters;
    parameters["w"] = "25%";
    parameters["x"] = 30;
    Element record =
        Read<Element>(R"({"url": "$img/${x}.png", "style": {"left": "50%", "top": "$${x}", "width": "$${w}",
        "height": "10%", "fontSize": "50%", "opacity": "0.5", "color": "$red", "textStrokeColor": "$${x}",
        "anchor": [0.5, 1]}, "textStyle": {"left": "=${x}*2", "top": "50%"}})");
    ZoSceneHelper::FormatGameObjData(record, &parameters, 1920, 1080);
    EXPECT_EQ(record.url, "img/30.png");
    EXPECT_EQ(record.texture, "img/30.png");
    // 50% of the width of 1920 is 960, and the height of 10% below is 108 of 1080. The position is
    // also copied to x and y of the record, which must agree with the style.
    EXPECT_EQ(record.style.left, "960");
    EXPECT_EQ(record.x, "960");
    EXPECT_EQ(record.style.top, "30");
    EXPECT_EQ(record.y, "30");
    EXPECT_EQ(record.style.width, "25%") << "no \"%\" before templating, so no share of the parent";
    EXPECT_EQ(record.style.height, "108");
    // A font size is no length on the canvas, so its percentage stays as written.
    EXPECT_EQ(record.style.fontSize, "50%");
    EXPECT_EQ(record.style.alpha, "0.5");
    EXPECT_EQ(record.style.color, "$red") << "colours are not templated";
    EXPECT_EQ(record.style.textStrokeColor, "30") << "the colour test is case-sensitive";
    EXPECT_EQ(record.anchor, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(record.textStyle.left, "60");
    // The text style goes through the same steps as the main style: 50% of 1080 is 540.
    EXPECT_EQ(record.textStyle.top, "540");
}

TEST(ZoSceneHelperGroups, AGroupHoldsItsChildrenRelativeToItsCorner)
{
    const std::vector<Element> records = {
        Read<Element>(R"({"_cid": "g", "type": "group", "style": {"left": "100", "top": "50", "opacity": "0.5",
                          "color": "#fff"}, "effects": [{"type": "animate", "for": "fadeIn"}]})"),
        Read<Element>(
            R"({"_cid": "a", "groupId": "g", "type": "img", "style": {"left": "100", "top": "50", "width": "200",
                          "height": "100"}, "effects": [{"type": "animate", "for": "move"}]})"),
        Read<Element>(
            R"({"_cid": "b", "groupId": "g", "type": "img", "style": {"left": "250", "top": "80", "width": "100",
                          "height": "100"}})"),
        Read<Element>(R"({"_cid": "c", "groupId": "G", "type": "img"})"),
    };
    // ConvertGroup searches the whole list for records whose groupId equals the group's id. It
    // therefore gets all the records, including the group itself and "c", whose "G" does not
    // match.
    const Element group = ZoSceneHelper::ConvertGroup(records[0], records);
    // The children's bounds are 100 to 350 by 50 to 180. With the anchor in the middle the group
    // stands at 100 + 125 = 225 and 50 + 65 = 115, so that the children stay where they were on
    // the canvas.
    EXPECT_EQ(group.style.left, "225");
    EXPECT_EQ(group.style.top, "115");
    EXPECT_EQ(group.style.width, "250");
    EXPECT_EQ(group.style.height, "130");
    EXPECT_EQ(group.style.anchor, (std::vector<float>{0.5f, 0.5f}));
    EXPECT_EQ(group.style.opacity, "0.5");
    EXPECT_FALSE(group.style.color) << "every other style value is empty";
    ASSERT_TRUE(group.component->elements);
    const std::vector<Element>& children = *group.component->elements;
    ASSERT_EQ(children.size(), 2u) << "group ids are compared exactly";
    // Children are moved by the corner of the bounds at (100, 50): "a" goes from 100 to 0, and "b"
    // from (250, 80) to (150, 30).
    EXPECT_EQ(children[0].style.left, "0");
    EXPECT_EQ(children[1].style.left, "150");
    EXPECT_EQ(children[1].style.top, "30");
    EXPECT_FALSE(children[0].effects) << "the group's effects act on the whole";
    EXPECT_EQ(group.component->id, "g");
    EXPECT_EQ(group.component->meta.editorConfig.width, 250);
    EXPECT_EQ(group.component->meta.editorConfig.height, 130);

    const Element lonely = ZoSceneHelper::ConvertGroup(
        Read<Element>(R"({"_cid": "empty", "type": "group", "style": {"left": "40", "top": "no number"}})"), records);
    // Without children there are no bounds to take the place from, so the group keeps its own
    // left, and a top that is no number counts as 0.
    EXPECT_EQ(lonely.style.left, "40");
    EXPECT_EQ(lonely.style.top, "0");
    EXPECT_EQ(lonely.style.width, "0") << "an empty group is 0 x 0, not the bounds' sentinels";
    EXPECT_EQ(lonely.style.height, "0");
    EXPECT_TRUE(lonely.component->elements && lonely.component->elements->empty());
}

TEST(ZoSceneHelperGroups, BoundsTakeTheAnchorIntoAccount)
{
    const auto bound = ZoSceneHelper::CalcBound({Read<Element>(
        R"({"style": {"left": "100", "top": "100", "width": "50", "height": "20", "anchor": [0.5, 1]}})")});
    // The anchor is the fraction of the size that lies before the position: left is 100 - 0.5 * 50
    // = 75 and top is 100 - 1 * 20 = 80. The size added to these gives 125 and 100.
    EXPECT_FLOAT_EQ(bound.left, 75);
    EXPECT_FLOAT_EQ(bound.top, 80);
    EXPECT_FLOAT_EQ(bound.right, 125);
    EXPECT_FLOAT_EQ(bound.bottom, 100);
}

} // namespace
