/*
 * Runs JSON paths against one shared document and compares what they select, in order, with
 * expected JSON. A path is compiled once by the JsonPath constructor, which reports a malformed
 * text through IsValid and Error instead of throwing; Select then returns pointers into the
 * document it is given. The tests cover plain steps, filters, malformed and too deeply nested
 * paths, and writing through a selection.
 */
#include "Platform/Json/JsonPath.h"

#include <gtest/gtest.h>

using Platform::Json::JsonPath;
using Platform::Json::Value;

namespace {

const Value& Store()
{
    // Built once and shared by the tests, so changing a row shifts many expectations. The rows
    // differ on purpose: an integer id, a real 3.0, a text "1", a null note where other rows have
    // none, and a last row without "seen".
    static const Value store = Value::parse(R"({
        "data": {"user": {"name": "Ann", "tags": ["a", "b"]}},
        "errors": [{"message": "first"}, {"message": "second"}],
        "rows": [
            {"id": 1, "name": "one", "seen": true, "note": null},
            {"id": 2, "name": "two", "seen": false},
            {"id": 3.0, "name": "it's", "seen": true},
            {"id": "1", "name": "text one"}
        ],
        "odd key": {"a.b": 7}
    })");
    return store;
}

std::vector<Value> Selected(std::string_view path)
{
    JsonPath compiled(path);
    EXPECT_TRUE(compiled.IsValid()) << path << ": " << compiled.Error();
    std::vector<Value> values;
    // The pointers refer into the static store; the values are copied so that callers can compare
    // them as one array.
    for (const Value* found : compiled.Select(Store()))
        values.push_back(*found);
    return values;
}

} // namespace

TEST(JsonPath, SelectsByNamesIndexesWildcardsAndSlices)
{
    struct Case {
        const char* path;
        const char* expected;  // the selected values as a JSON array
    };
    // Slices follow start:end:step with the end left out: rows[1:3] gives rows 1 and 2, and
    // rows[::-2] starts at row 3 and goes on to row 1. The two extreme steps would overflow a
    // 64-bit index if simply added to it, so they must yield just the starting row.
    const Case cases[] = {
        {"", "[{}]"},  // placeholder, replaced below by the whole store
        {"data.user.name", R"(["Ann"])"},
        {"$.data.user.name", R"(["Ann"])"},
        {"$['data']['user'][\"name\"]", R"(["Ann"])"},
        {"errors[0].message", R"(["first"])"},
        {"errors[-1].message", R"(["second"])"},
        {"errors[5].message", "[]"},
        {"errors.0.message", "[]"},  // ".0" is a member name, and arrays have none
        {"errors[*].message", R"(["first","second"])"},
        {"errors[0,1].message", R"(["first","second"])"},
        {"rows[1:3].name", R"(["two","it's"])"},
        {"rows[::-2].name", R"(["text one","two"])"},
        {"rows[1::9223372036854775807].name", R"(["two"])"},  // a step past the end stops there
        {"rows[::-9223372036854775808].name", R"(["text one"])"},
        {"$..message", R"(["first","second"])"},
        {"$..tags[1]", R"(["b"])"},
        {"data.*.name", R"(["Ann"])"},
        {"['odd key']['a.b']", "[7]"},
        {"odd key", R"([{"a.b":7}])"},
        {"data.nothing.deeper", "[]"},
        {"data.user.name.length", "[]"},
    };
    for (const Case& c : cases) {
        if (std::string_view(c.path).empty()) {
            auto whole = Selected("");
            ASSERT_EQ(whole.size(), 1u);
            EXPECT_EQ(whole[0], Store());
            continue;
        }
        // The selected values are wrapped into one array, so number and order have to match as
        // well as content.
        EXPECT_EQ(Value(Selected(c.path)), Value::parse(c.expected)) << c.path;
    }
}

TEST(JsonPath, Filters)
{
    struct Case {
        const char* path;
        const char* names;  // the "name" of each selected row
    };
    // A bare @.x tests that the member exists, not that it is true: the null note passes, and
    // !@.seen picks only the row that has no "seen", not the one where it is false.
    const Case cases[] = {
        {"rows[?(@.id==1)]", R"(["one"])"},          // 3.0 is no 1, the text "1" neither
        {"rows[?(@.id==3)]", R"(["it's"])"},         // integer and real compare by value
        {"rows[?(@.id=='1')]", R"(["text one"])"},   // a text is no number
        {"rows[?(@.id==1 && @.seen==true)]", R"(["one"])"},
        {"rows[?(@.id==2 || @.name=='it\\'s')]", R"(["two","it's"])"},
        {"rows[?(@.note==null)]", R"(["one"])"},     // a missing member is not null
        {"rows[?(@.note)]", R"(["one"])"},
        {"rows[?(!@.seen)]", R"(["text one"])"},
        {"rows[?(@.id>1)]", R"(["two","it's"])"},
        {"rows[?(@.id<=2 && @.id!=1)]", R"(["two"])"},
        {"rows[?(@['name']==\"two\")]", R"(["two"])"},
        {"rows[?((@.id==1 || @.id==2) && !(@.seen==false))]", R"(["one"])"},
        {"rows[?(@.name==$.data.user.name)]", "[]"},
        {"$..[?(@.message=='second')]", R"(["second"])"},
    };
    for (const Case& c : cases) {
        // Starts as an empty array, because a default Value is null and would not equal the "[]"
        // expected when nothing matches.
        Value names = Value::array();
        // Rows are known by "name"; the entries under "errors" have only "message", which the
        // recursive filter case relies on.
        for (const Value& row : Selected(c.path))
            names.push_back(row.value("name", row.value("message", "")));
        EXPECT_EQ(names, Value::parse(c.names)) << c.path;
    }
}

TEST(JsonPath, MalformedPathsSelectNothingWithoutThrowing)
{
    // These cover brackets, texts and filters left open, a filter comparison lacking its right
    // side, a bare number as a filter, a slice step of zero and an index too large for 64 bits.
    for (const char* path : {"a[", "a[1", "a['x", "a[?(@.x==)]", "a[?(@.x==1]", "a[?(1)]", "$$", "a[x]",
                             "a..", "a.[0]", "a[1:2:0]", "a[?(@.x=='unterminated)]", "a[99999999999999999999]"}) {
        JsonPath compiled(path);
        EXPECT_FALSE(compiled.IsValid()) << path;
        EXPECT_FALSE(compiled.Error().empty()) << path;
        EXPECT_TRUE(compiled.Select(Store()).empty()) << path;
    }
}

TEST(JsonPath, NestingTooDeepIsAMalformedPathNotAStackOverflow)
{
    // Each case: how a path nests `depth` times.
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        std::string (*build)(int depth);
    };
    const Case cases[] = {
        {"filters", [](int depth) {
             // For depth 2 this builds $[?(@[?(@)])], a filter inside a filter.
             std::string path = "$";
             for (int i = 0; i < depth; ++i)
                 path += "[?(@";
             for (int i = 0; i < depth; ++i)
                 path += ")]";
             return path;
         }},
        {"parentheses", [](int depth) { return "rows[?(" + std::string(size_t(depth), '(') + "@.id" + std::string(size_t(depth), ')') + ")]"; }},
        {"negations", [](int depth) { return "rows[?(" + std::string(size_t(depth), '!') + "@.id)]"; }},
        {"a chain of ||", [](int depth) {
             // The chain has no brackets inside one another, yet a long one has to be refused like
             // real nesting.
             std::string path = "rows[?(@.id==1";
             for (int i = 0; i < depth; ++i)
                 path += " || @.id==1";
             return path + ")]";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The limit has to lie between the two depths: 100 levels must still compile and run,
        // 10000 must be refused.
        JsonPath shallow(c.build(100));
        EXPECT_TRUE(shallow.IsValid()) << shallow.Error();
        EXPECT_NO_THROW((void)shallow.Select(Store()));
        const std::string deep = c.build(10000);  // tens of kilobytes
        JsonPath compiled(deep);
        EXPECT_FALSE(compiled.IsValid());
        // The message is cut to 100 characters so that a failure does not flood the log if it
        // quotes the path.
        EXPECT_NE(compiled.Error().find("nested deeper"), std::string::npos) << compiled.Error().substr(0, 100);
        EXPECT_TRUE(compiled.Select(Store()).empty());
    }
}

TEST(JsonPath, MutableSelectionWritesIntoTheDocument)
{
    // A copy, since Store() is const and shared; writing to a non-const document makes Select hand
    // out writable pointers.
    Value document = Store();
    // The filter reads "seen" while the loop writes "name", so the writes cannot change which rows
    // match: rows 0 and 2.
    JsonPath path("rows[?(@.seen==true)].name");
    for (Value* name : path.Select(document))
        *name = "changed";
    EXPECT_EQ(document["rows"][0]["name"], "changed");
    EXPECT_EQ(document["rows"][1]["name"], "two");
    EXPECT_EQ(document["rows"][2]["name"], "changed");
}
