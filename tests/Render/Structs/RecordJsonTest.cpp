/*
 * Checks the reading and writing of records as JSON: ReadRecord and ReadRoot take document text,
 * RecordFromJson takes a parsed value, and RecordToJson writes a record back. Two levels of
 * failure are kept apart. A value that does not fit its field is skipped with a warning and the
 * rest is read, while text that cannot be read as a JSON object gives one error line and no
 * record. Many tests open a ConsoleCapture before reading, because the logged lines are part of
 * the expected result. The last tests cover small methods of the records that interpret the texts
 * read into them.
 */
#include "Render/Structs/RecordJson.h"

#include "Platform/Core/Console.h"

#include <gtest/gtest.h>

using namespace Render::Structs;
using namespace Render::Structs::Game;
using Platform::ConsoleCapture;
using Platform::LogLevel;

namespace {

// Counts the captured lines of one level, so that a test can demand an exact number of warnings
// and not merely that some text appeared.
size_t CountLevel(const ConsoleCapture& capture, LogLevel level)
{
    size_t count = 0;
    for (const auto& line : capture.Lines())
        count += line.level == level;
    return count;
}

// Reads a Job and reports a failed read with its text. The default Job returned then lets a table
// loop go on to its remaining rows.
Job ReadJob(const std::string& text)
{
    auto job = ReadRecord<Job>(text, "test");
    EXPECT_TRUE(job.has_value()) << text;
    return job.value_or(Job{});
}

} // namespace

TEST(RecordJson, TextFieldsKeepMissingNullEmptyAndTheExactTokenText)
{
    struct Case {
        const char* json;
        Text type;
        Text delay;
    };
    // A missing key keeps the field's default, "bind" for type, while null clears it to missing
    // and "" is stored as an empty text. Numbers and flags become texts exactly as spelled in the
    // document, so 0.50 does not shrink to 0.5 and 1e2 is not worked out to 100.
    const Case cases[] = {
        {R"({})", "bind", std::nullopt},
        {R"({"type": null, "delay": null})", std::nullopt, std::nullopt},
        {R"({"type": "", "delay": ""})", "", ""},
        {R"({"type": "scene", "delay": 500})", "scene", "500"},
        {R"({"delay": "500"})", "bind", "500"},
        {R"({"delay": 0.50})", "bind", "0.50"},
        {R"({"delay": 1e2})", "bind", "1e2"},
        {R"({"delay": -12})", "bind", "-12"},
        {R"({"delay": true})", "bind", "true"},
        {R"({"delay": false})", "bind", "false"},
    };
    for (const Case& c : cases) {
        ConsoleCapture capture;
        Job job = ReadJob(c.json);
        EXPECT_EQ(job.type, c.type) << c.json;
        EXPECT_EQ(job.delay, c.delay) << c.json;
        // None of these forms is a mistake for a text field, null included, so nothing may be
        // logged.
        EXPECT_TRUE(capture.Lines().empty()) << c.json;
    }
}

TEST(RecordJson, RenamedKeysAndTheLetterCaseFallback)
{
    // The keys "for", "event", "params" and "else" fill members with other names. The member's own
    // name is not a key: "forString" in the document must not overwrite "default".
    Job job = ReadJob(R"({"for": "default", "event": "click", "params": {"x": 1, "y": [true]},
                         "else": {"to": "s9"}, "forString": "ignored"})");
    EXPECT_EQ(job.forString, "default");
    EXPECT_EQ(job.eventName, "click");
    ASSERT_TRUE(job.paramsObj.has_value());
    EXPECT_EQ(Json(*job.paramsObj), Json::parse(R"({"x": 1, "y": [true]})"));
    EXPECT_EQ(job.elseObj.to, "s9");

    struct Case {
        const char* json;
        const char* forString;
    };
    // A key in another letter case is used only when the exact one is absent. With both present
    // the exact key wins in either order, so the result does not depend on which comes last.
    const Case cases[] = {
        {R"({"For": "b"})", "b"},
        {R"({"FOR": "b"})", "b"},
        {R"({"for": "a", "For": "b"})", "a"},
        {R"({"For": "b", "for": "a"})", "a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadJob(c.json).forString, c.forString) << c.json;

    auto lang = ReadRecord<AppMetaLangConfig>(R"({"code": "en-US", "short": "EN"})");
    ASSERT_TRUE(lang);
    EXPECT_EQ(lang->shortName, "EN");
    auto prop = ReadRecord<Prop>(R"({"name": "n", "default": {"a": [1, 2.5, null]}})");
    ASSERT_TRUE(prop);
    // A free-form value keeps its nested JSON types, including the null inside the array, instead
    // of being turned into text.
    EXPECT_EQ(*prop->defaultValue, Json::parse(R"({"a": [1, 2.5, null]})"));
}

TEST(RecordJson, ListsAndMapsTellMissingFromEmpty)
{
    auto scene = ReadRecord<Scene>(R"({"uuid": "a", "created": [], "mounted": null, "props": {}})");
    ASSERT_TRUE(scene);
    // A missing key and null both leave a list or map missing, while [] and {} give a present,
    // empty one. Code that uses these fields must check has_value before it looks at the size.
    EXPECT_FALSE(scene->elements.has_value());
    ASSERT_TRUE(scene->created.has_value());
    EXPECT_TRUE(scene->created->empty());
    EXPECT_FALSE(scene->mounted.has_value());
    ASSERT_TRUE(scene->props.has_value());
    EXPECT_TRUE(scene->props->empty());
}

TEST(RecordJson, DefaultsApplyOnlyToMissingKeys)
{
    auto anims = ReadRecord<Element>(R"({"anims": [{"key": "idle"}, {"trackId": null, "isActive": false}]})");
    ASSERT_TRUE(anims && anims->anims && anims->anims->size() == 2);
    EXPECT_EQ((*anims->anims)[0].trackId, "0");
    EXPECT_TRUE((*anims->anims)[0].isActive);
    // The second anim gives trackId as null, which clears the default "0" to missing. The first
    // has no such key and keeps the default.
    EXPECT_EQ((*anims->anims)[1].trackId, std::nullopt);
    EXPECT_FALSE((*anims->anims)[1].isActive);

    // The defaults must appear even when the objects that hold them are missing: neither render
    // nor initSysVolume is in this document.
    auto none = ReadRecord<Root>(R"({"app": {"meta": {}}})");
    ASSERT_TRUE(none);
    const auto& volume = none->app.meta.render.initSysVolume;
    EXPECT_EQ(volume.music, "0.6");
    EXPECT_EQ(volume.video, "0.6");

    // A partly given object keeps the defaults of its other fields: music becomes "1", voice is
    // cleared by null, and sound and video stay "0.6".
    auto some = ReadRecord<Root>(R"({"app": {"meta": {"render": {"initSysVolume": {"music": 1, "voice": null}}}}})");
    ASSERT_TRUE(some);
    const auto& partial = some->app.meta.render.initSysVolume;
    EXPECT_EQ(partial.music, "1");
    EXPECT_EQ(partial.sound, "0.6");
    EXPECT_EQ(partial.voice, std::nullopt);
    EXPECT_EQ(partial.video, "0.6");
}

TEST(RecordJson, NumbersAndFlagsConvertFromTextAndNumbers)
{
    struct Case {
        const char* json;
        int sortOrder;
        bool useAsync;
        bool warned;
    };
    // Numbers are also taken from text, with spaces ignored, and from reals without a fraction, so
    // 4.0 gives 4 but 1.5 is refused. 3000000000 is refused because it exceeds the largest 32-bit
    // int, 2147483647. Flags accept true and false in any letter case, and numbers, where
    // everything but 0 is true. Unlike for a text field, null does not fit here and is warned
    // about.
    const Case cases[] = {
        {R"({"__sortOrder": 3, "useAsync": true})", 3, true, false},
        {R"({"__sortOrder": "7", "useAsync": "TRUE"})", 7, true, false},
        {R"({"__sortOrder": " -2 ", "useAsync": " false "})", -2, false, false},
        {R"({"__sortOrder": 4.0, "useAsync": 1})", 4, true, false},
        {R"({"useAsync": 0})", 0, false, false},
        {R"({"useAsync": 2.5})", 0, true, false},
        {R"({"__sortOrder": "abc"})", 0, false, true},
        {R"({"__sortOrder": ""})", 0, false, true},
        {R"({"__sortOrder": 1.5})", 0, false, true},
        {R"({"__sortOrder": 3000000000})", 0, false, true},
        {R"({"__sortOrder": null})", 0, false, true},
        {R"({"useAsync": "yes"})", 0, false, true},
        {R"({"useAsync": ""})", 0, false, true},
        {R"({"useAsync": null})", 0, false, true},
        {R"({"useAsync": {}})", 0, false, true},
    };
    for (const Case& c : cases) {
        ConsoleCapture capture;
        Job job = ReadJob(c.json);
        EXPECT_EQ(job.__sortOrder, c.sortOrder) << c.json;
        EXPECT_EQ(job.useAsync, c.useAsync) << c.json;
        // A refused value costs exactly one warning and leaves the field at 0 or false. An
        // accepted one is silent.
        EXPECT_EQ(CountLevel(capture, LogLevel::Warning), c.warned ? 1u : 0u) << c.json;
    }
}

TEST(RecordJson, UnconvertibleValuesAreWarnedAndSkippedWhileTheRestIsRead)
{
    ConsoleCapture capture;
    auto root = ReadRecord<Root>(R"({
        "unknownTop": {"deep": [1, {"x": [2]}]},
        "scenes": [
            {"uuid": "s1", "elements": "not a list", "name": {"an": "object"}, "seq": 2, "whatever": [1, 2]},
            null,
            "text",
            [1],
            {"uuid": "s2", "tags": ["a", null, 3, {"b": 1}, "c"],
             "props": {"p": {"name": "P"}, "q": 5, "r": null},
             "elements": [{"_cid": "e1", "style": "big", "anchor": [0.5, "1", "x"]}]}
        ],
        "dataVersion": "7"
    })",
                                       "game.json");
    ASSERT_TRUE(root);
    ASSERT_TRUE(root->scenes);
    // Null, "text" and [1] are not scenes and are dropped, so the five list items leave two scenes
    // that sit next to each other.
    ASSERT_EQ(root->scenes->size(), 2u);
    const Scene& first = (*root->scenes)[0];
    EXPECT_EQ(first.uuid, "s1");
    EXPECT_FALSE(first.elements.has_value());
    EXPECT_FALSE(first.name.has_value());
    EXPECT_EQ(first.seq, 2);
    const Scene& second = (*root->scenes)[1];
    // Within a list of texts the number 3 is converted to "3", while null and the object are
    // dropped and the order of the others is kept.
    EXPECT_EQ(second.tags, (std::vector<std::string>{"a", "3", "c"}));
    ASSERT_TRUE(second.props);
    EXPECT_EQ(second.props->size(), 1u);
    EXPECT_EQ(second.props->at("p").name, "P");
    ASSERT_TRUE(second.elements && second.elements->size() == 1);
    EXPECT_EQ((*second.elements)[0]._cid, "e1");
    // The text "1" converts to a number and only "x" is left out, so the list is shorter than the
    // one in the document.
    EXPECT_EQ((*second.elements)[0].anchor, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(root->dataVersion, "7");

    // elements, name, null scene, "text" scene, [1] scene, tag null, tag object, prop q, prop r,
    // style, anchor "x".
    EXPECT_EQ(CountLevel(capture, LogLevel::Warning), 11u);
    EXPECT_EQ(CountLevel(capture, LogLevel::Error), 0u);
    EXPECT_TRUE(capture.Contains("忽略錯誤: scenes[0].elements: the text \"not a list\" is not a list"));
    // Paths in the warnings count positions in the document, not in the result: the second scene
    // that was kept is reported as scenes[4], because the three dropped items still count.
    EXPECT_TRUE(capture.Contains("scenes[4].tags[1]: null is not a text"));
    EXPECT_TRUE(capture.Contains("scenes[4].props.q: the number 5 is not an object"));
    EXPECT_TRUE(capture.Contains("scenes[4].elements[0].anchor[2]"));
}

TEST(RecordJson, MalformedDocumentsGiveOneErrorLineAndNoRecord)
{
    struct Case {
        const char* text;
        const char* fragment;
    };
    const Case cases[] = {
        {"{\n  \"app\": {\n    \"uuid\": \"x\",,\n  }\n}", "line 3, column 17"},
        {"{\"scenes\": [", "line 1, column 13"},
        {"", "line 1, column 1"},
        {"[1, 2]", "top level is not a JSON object"},
        {"\"text\"", "top level is not a JSON object"},
        {"{} {}", "line 1, column 4"},
    };
    for (const Case& c : cases) {
        ConsoleCapture capture;
        EXPECT_FALSE(ReadRoot(c.text, "game.json").has_value()) << c.text;
        // Exactly one line may appear: a broken document must not also produce warnings for the
        // parts read before the fault.
        ASSERT_EQ(capture.Lines().size(), 1u) << c.text;
        EXPECT_EQ(capture.Lines()[0].level, LogLevel::Error);
        EXPECT_TRUE(capture.Contains(c.fragment)) << capture.Lines()[0].text;
        EXPECT_TRUE(capture.Contains("game.json")) << capture.Lines()[0].text;
    }
}

TEST(RecordJson, DeepNestingFailsTheDocumentInsteadOfTheStack)
{
    std::string deep = R"({"scenes": [{"elements": [)";
    // Each round opens two objects and one array, so 3000 rounds go about 9000 levels deep, and
    // the next loop closes them in reverse order.
    for (int level = 0; level < 3000; ++level)
        deep += R"({"component": {"elements": [)";
    for (int level = 0; level < 3000; ++level)
        deep += "]}}";
    deep += "]}]}";
    // The second text nests plain arrays inside a free-form value, which is not read as records,
    // so the depth limit has to hold on that path too.
    std::string deepJson = R"({"plugins": [{"props": {"p": {"default": )" + std::string(5000, '[') +
                           std::string(5000, ']') + "}}}]}";
    for (const std::string& text : {deep, deepJson}) {
        ConsoleCapture capture;
        // Both texts are well formed and are refused for their depth alone, which makes the
        // failure an ordinary error line and not an overflow of the call stack.
        EXPECT_FALSE(ReadRoot(text, "game.json").has_value());
        ASSERT_EQ(capture.Lines().size(), 1u);
        EXPECT_TRUE(capture.Contains("nested deeper than 1000 levels"));
    }
}

TEST(RecordJson, WriterGivesEveryKeyWithNullForAbsentValues)
{
    Element element;
    element._cid = "m1";
    element.type = "music";
    element.stopList = std::vector<std::string>{};
    element.newVolume = 0.6f;
    element.isPlaying = true;
    const Json json = RecordToJson(element);

    // The count covers every key that an Element writes, set or not. Adding or removing a written
    // field changes it, and this number has to follow.
    EXPECT_EQ(json.size(), 54u);
    EXPECT_EQ(json["_cid"], "m1");
    EXPECT_TRUE(json["url"].is_null());
    // The writer uses the document's key names, the same ones the reader looks for, and not the
    // names of the members.
    EXPECT_TRUE(json.contains("for"));
    EXPECT_TRUE(json.contains("params"));
    EXPECT_FALSE(json.contains("forString"));
    // An empty list is written as [] and a missing one as null, which keeps the two apart when
    // they are read back.
    EXPECT_EQ(json["stopList"], Json::array());
    EXPECT_TRUE(json["playList"].is_null());
    // The float 0.6f is not exactly 0.6, and widened to a double it would print with extra digits.
    // The writer must give the short form.
    EXPECT_EQ(json["newVolume"].dump(), "0.6");
    EXPECT_EQ(json["isPlaying"], true);
    EXPECT_TRUE(json["style"].is_object());
    EXPECT_TRUE(json["style"]["left"].is_null());
    // Style and component are written as objects even when nothing in them was set, so a reader of
    // the output can look inside without a null check.
    EXPECT_TRUE(json["component"].is_object());

    // What is written reads back as the same record.
    const Element back = RecordFromJson<Element>(json);
    // The records are compared through their JSON, so every written field takes part in the check.
    EXPECT_EQ(RecordToJson(back), json);
}

TEST(RecordJson, ReadingAParsedValueWritesRealsInTheGeneralForm)
{
    ConsoleCapture capture;
    // A parsed value no longer knows how its numbers were spelled, so 100.0 becomes "100" here,
    // whereas reading from text would keep "100.0".
    const Json row = Json::parse(R"({"_cid": "s", "volume": 100.0, "delay": 0.5, "repeat": 3, "isActive": true})");
    const Element element = RecordFromJson<Element>(row);
    EXPECT_EQ(element.volume, "100");
    EXPECT_EQ(element.delay, "0.5");
    EXPECT_EQ(element.repeat, "3");
    EXPECT_EQ(element.isActive, "true");

    const I18nConfig entry = I18nConfig::FromJson(Json::parse(R"({"key": "k", "value": 12, "other": 1})"));
    EXPECT_EQ(entry.key, "k");
    EXPECT_EQ(entry.value, "12");
    EXPECT_EQ(entry.lang, std::nullopt);
    // The unknown key "other" and the missing lang are both accepted silently.
    EXPECT_TRUE(capture.Lines().empty());

    // A value that is no object gives a default record with one warning. The capture was still
    // empty before this read, so the count belongs to it alone.
    const Element fromText = RecordFromJson<Element>(Json("just text"));
    EXPECT_FALSE(fromText._cid.has_value());
    EXPECT_EQ(CountLevel(capture, LogLevel::Warning), 1u);
}

TEST(RecordJson, SchemaLimitsAsText)
{
    auto schema = ReadRecord<DbSchema>(R"({"keepAlive": "true", "items": {"properties": {
        "a": {"type": "integer", "maximum": "10", "minimum": 10, "maxLength": true, "minLength": null},
        "b": {"maximum": 100.0, "minimum": 0.5, "precision": [1], "roundingMode": {"x": 1}},
        "c": {}
    }}, "default": [{"id": 1, "name": "x"}, 5, {"id": 2}]})");
    ASSERT_TRUE(schema);
    EXPECT_TRUE(schema->keepAlive);
    ASSERT_TRUE(schema->defaultValue);
    // The 5 is not an object and is dropped from the default rows, which leaves the two objects in
    // their order.
    ASSERT_EQ(schema->defaultValue->size(), 2u);
    EXPECT_EQ(Json((*schema->defaultValue)[0]), Json::parse(R"({"id": 1, "name": "x"})"));
    const auto& properties = *schema->items.properties;

    struct Case {
        const char* property;
        // A pointer to a const member function, so one table can call a different limit getter in
        // each row.
        std::optional<std::string> (DbSchemaProperty::*limit)() const;
        std::optional<std::string> text;
    };
    // A limit may be given as text or as a number, and "10" and 10 both come out as "10". A flag,
    // null, list, object or missing key gives no limit. Reals lose an empty fraction, so 100.0
    // gives "100".
    const Case cases[] = {
        {"a", &DbSchemaProperty::maximumStr, "10"},
        {"a", &DbSchemaProperty::minimumStr, "10"},
        {"a", &DbSchemaProperty::maxLengthStr, std::nullopt},
        {"a", &DbSchemaProperty::minLengthStr, std::nullopt},
        {"b", &DbSchemaProperty::maximumStr, "100"},
        {"b", &DbSchemaProperty::minimumStr, "0.5"},
        {"b", &DbSchemaProperty::precisionStr, std::nullopt},
        {"b", &DbSchemaProperty::roundingModeStr, std::nullopt},
        {"c", &DbSchemaProperty::precisionStr, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ((properties.at(c.property).*c.limit)(), c.text) << c.property;
}

TEST(RecordJson, FurtherArchivesLeaveOutOnlyTheExactMainKey)
{
    auto build = ReadRecord<Build>(R"({"ab": {"list": [{"key": "main"}, {"key": "Main"}, {"key": "extra"}]}})");
    ASSERT_TRUE(build);
    // The comparison is exact and case-sensitive: "main" is left out and "Main" stays, with the
    // order kept.
    const auto further = build->ab.GetFilteredList();
    ASSERT_EQ(further.size(), 2u);
    EXPECT_EQ(further[0].key, "Main");
    EXPECT_EQ(further[1].key, "extra");
    // An archive record without a list gives an empty result, so callers can loop over it without
    // a check.
    EXPECT_TRUE(Build::BuildAb{}.GetFilteredList().empty());
}

TEST(RecordJson, ActivityFlagsFollowTheFlagRule)
{
    struct Case {
        Text text;
        bool active;
    };
    // A missing text counts as active; otherwise only "true" does, in any letter case and with
    // spaces ignored. The text "1" is therefore inactive, although the number 1 read into a flag
    // field such as useAsync gives true, and an empty text is inactive, unlike a missing one.
    const Case cases[] = {
        {std::nullopt, true}, {"true", true}, {"True", true}, {" true ", true}, {"FALSE", false},
        {"0", false},         {"1", false},   {"yes", false}, {"", false},
    };
    // The same text goes through all four getters, so a change to the rule in just one of them
    // fails here.
    for (const Case& c : cases) {
        Element element;
        element.isActive = c.text;
        element.isWebPosition = c.text;
        Job job;
        job.isActive = c.text;
        ElementAnimation animation;
        animation.autoplay = c.text;
        EXPECT_EQ(element.IsActive(), c.active) << c.text.value_or("(missing)");
        EXPECT_EQ(element.IsWebPosition(), c.active);
        EXPECT_EQ(job.IsActive(), c.active);
        EXPECT_EQ(animation.IsAutoplay(), c.active);
    }
}
