/*
 * Checks the JSON helpers: reading and replacing values by path, typed getters, filtering rows by
 * conditions, merging, and conversion to and from text. Get is the base case, returning a pointer
 * that is null when a path leads nowhere, malformed paths included. The typed getters give a
 * default of their own type when the value is missing or of another kind.
 */
#include "Render/Utils/JSON.h"

#include <gtest/gtest.h>

using Render::Utils::JSON;
using Json = JSON::Json;

TEST(JSON, GetWithTheBracketRetry)
{
    const Json token = Json::parse(R"({
        "a": [5], "list": [{"name": "x"}, {"name": "y"}], "2": "member two",
        "data": {"login": {"token": "t"}}, "errors": [{"message": "bad"}], "dotted.key": 1
    })");
    const Json array = Json::parse(R"([10, 20, 30])");
    const Json rows = Json::parse(R"([{"name": "x"}, {"name": "y", "tags": ["t0", "t1"]}])");
    struct Case {
        const Json* token;
        const char* path;
        const char* expected;  // JSON text, or nullptr for none
    };
    // Dots and brackets reach the same element: "list.1.name" and "list[1].name" both give "y".
    // The path "0.x" fails because element 0 is the number 10, which has no members, and the empty
    // path gives the whole token.
    const Case cases[] = {
        {&token, "a.0", "5"},
        {&token, "a", "[5]"},
        {&token, "list.1.name", R"("y")"},
        {&token, "list[1].name", R"("y")"},
        {&token, "data.login.token", R"("t")"},
        {&token, "errors[0].message", R"("bad")"},
        {&token, "2", R"("member two")"},  // a member named by digits is found first
        {&array, "2", "30"},               // on an array the digits are an index
        {&array, "0.x", nullptr},
        {&rows, "1.name", R"("y")"},     // a leading index is tried as "[1].name"
        {&rows, "1.tags.0", R"("t0")"},
        {&array, "", "[10,20,30]"},
        {&token, "missing", nullptr},
        {&token, "list.5.name", nullptr},
        {&token, "dotted.key", nullptr},  // a dot always separates
        {&token, "a[", nullptr},          // malformed: none, no exception
        {&token, "list[?(@.name==", nullptr},
        {nullptr, "a", nullptr},
        {&array, "a", nullptr},
    };
    for (const Case& c : cases) {
        // Null stands for "not found", which keeps that case apart from a JSON null that is
        // present in the token.
        const Json* found = nullptr;
        EXPECT_NO_THROW(found = JSON::Get(c.token, c.path)) << c.path;
        if (!c.expected) {
            EXPECT_EQ(found, nullptr) << c.path;
            continue;
        }
        ASSERT_NE(found, nullptr) << c.path;
        EXPECT_EQ(*found, Json::parse(c.expected)) << c.path;
    }
}

TEST(JSON, SetReplacesOnlyWhatIsThere)
{
    Json token = Json::parse(R"({"a": [1, 2], "b": {"c": "old"}})");
    JSON::Set(token, "a.1", "two");
    // The braces hold a pair that starts with a string, so the library builds the object {"new":
    // true} and not an array.
    JSON::Set(token, "b.c", Json{{"new", true}});
    // Neither a missing member nor a malformed path changes the token: nothing is added and
    // nothing is thrown.
    JSON::Set(token, "b.missing", 1);
    JSON::Set(token, "a[", 1);
    EXPECT_EQ(token, Json::parse(R"({"a": [1, "two"], "b": {"c": {"new": true}}})"));
    JSON::Set(token, "", 7);  // the empty path is the token itself
    EXPECT_EQ(token, Json(7));
}

TEST(JSON, TypedGetters)
{
    const Json token = Json::parse(R"({"i": 7, "f": 2.5, "g": 3.5, "h": -2.5, "b": true, "s": "1",
                                       "arr": [1], "obj": {"k": 1}, "big": 3000000000, "bigf": 1e10})");
    EXPECT_EQ(JSON::IntGet(&token, "i"), 7);
    EXPECT_EQ(JSON::IntGet(&token, "f"), 2);  // halves go to the even neighbour
    EXPECT_EQ(JSON::IntGet(&token, "g"), 4);
    EXPECT_EQ(JSON::IntGet(&token, "h"), -2);
    // The text "1" is not parsed as a number, so the getter answers with its default of 0.
    EXPECT_EQ(JSON::IntGet(&token, "s"), 0);
    EXPECT_EQ(JSON::IntGet(nullptr, "i"), 0);
    // 3000000000 is above the 32-bit maximum of 2147483647. Whole numbers and reals out of range
    // throw instead of being cut off or limited.
    EXPECT_THROW((void)JSON::IntGet(&token, "big"), std::overflow_error);
    EXPECT_THROW((void)JSON::IntGet(&token, "bigf"), std::overflow_error);

    EXPECT_FLOAT_EQ(JSON::FloatGet(&token, "i"), 7.0f);
    EXPECT_FLOAT_EQ(JSON::FloatGet(&token, "f"), 2.5f);
    EXPECT_FLOAT_EQ(JSON::FloatGet(&token, "s"), 0.0f);
    EXPECT_TRUE(JSON::BoolGet(&token, "b"));
    // The number 7 does not count as true; the value has to be a JSON boolean.
    EXPECT_FALSE(JSON::BoolGet(&token, "i"));
    EXPECT_FALSE(JSON::BoolGet(nullptr, "b"));

    EXPECT_EQ(JSON::JArrayGet(&token, "arr"), Json::parse("[1]"));
    // A value of the wrong kind gives an empty array here and an empty object below, so callers
    // can loop over the result without a null check.
    EXPECT_EQ(JSON::JArrayGet(&token, "obj"), Json::array());
    EXPECT_EQ(JSON::JArrayGet(nullptr, "arr"), Json::array());
    EXPECT_EQ(JSON::JObjectGet(&token, "obj"), Json::parse(R"({"k": 1})"));
    EXPECT_EQ(JSON::JObjectGet(&token, "arr"), Json::object());
}

TEST(JSON, FilterAndFind)
{
    // The rows differ in small ways on purpose: id is a number or a text, and tag is null, a text,
    // absent or empty.
    const Json rows = Json::parse(R"([
        {"id": 1, "name": "a", "tag": null},
        {"id": 2, "name": "it's", "tag": "x"},
        {"id": "1", "name": "text id"},
        {"id": 1, "name": "b", "tag": ""}
    ])");
    struct Case {
        const char* conditions;
        const char* names;
    };
    // Several conditions must all hold, so id 1 with name "b" leaves one row of two. The condition
    // "" on tag finds row "a", whose tag is null, but neither row "b", whose tag is the empty
    // text, nor the row without a tag.
    const Case cases[] = {
        {R"({"id": 1})", R"(["a", "b"])"},
        {R"({"id": "1"})", R"(["text id"])"},  // a text condition is compared as text
        {R"({"id": 1, "name": "b"})", R"(["b"])"},
        {R"({"tag": ""})", R"(["a"])"},        // the empty text stands for null
        {R"({"tag": null})", R"(["a"])"},
        {R"({"name": "it's"})", R"(["it's"])"},  // quotes in values cannot break the filter
        {R"({"name": "' || @.id==2 || @.name=='"})", "[]"},
        {R"({"no such": 1})", "[]"},
    };
    for (const Case& c : cases) {
        Json names = Json::array();
        for (const Json& row : JSON::Filter(rows, Json::parse(c.conditions)))
            names.push_back(row["name"]);
        // Arrays are compared element by element, so this also holds Filter to the order of the
        // rows.
        EXPECT_EQ(names, Json::parse(c.names)) << c.conditions;
    }
    // Rows "a" and "b" both have id 1, and the earlier one is returned.
    auto first = JSON::Find(rows, Json{{"id", 1}});
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ((*first)["name"], "a");
    EXPECT_FALSE(JSON::Find(rows, Json{{"id", 9}}).has_value());
}

TEST(JSON, MergeWithArrayUnion)
{
    Json target = Json::parse(R"({"a": [1, 2], "o": {"x": 1, "keep": true}, "s": "old", "n": 5, "t": [1]})");
    // Arrays are united: [1, 2] with [2, 3, {"k": 1}] adds 3 and the object but no second 2.
    // Objects merge member by member, so "keep" stays. A null does not overwrite the existing 5,
    // yet it is stored for the new member "added". Where the kinds differ, as in "t", the incoming
    // value replaces the old one.
    JSON::Merge(target, Json::parse(R"({"a": [2, 3, {"k": 1}], "o": {"x": 2, "y": 3}, "s": "new",
                                       "n": null, "t": {"now": "object"}, "added": null})"));
    EXPECT_EQ(target, Json::parse(R"({"a": [1, 2, 3, {"k": 1}], "o": {"x": 2, "keep": true, "y": 3},
                                      "s": "new", "n": 5, "t": {"now": "object"}, "added": null})"));
}

TEST(JSON, ParseStringifyAndCloneDeep)
{
    Json parsed = JSON::Parse(R"({"b": 1, "a": [true, 1.5]})");
    EXPECT_EQ(parsed.begin().key(), "b");  // key order is kept
    EXPECT_EQ(JSON::Stringify(parsed), "{\n  \"b\": 1,\n  \"a\": [\n    true,\n    1.5\n  ]\n}");
    EXPECT_THROW((void)JSON::Parse("{broken"), Json::parse_error);
    // The byte ff cannot occur in UTF-8, and the library's default dump would throw on it. Here it
    // is written as the replacement character, bytes EF BF BD.
    EXPECT_EQ(JSON::Stringify(Json("bad \xff byte")), "\"bad \xEF\xBF\xBD byte\"");
    // A plain text becomes a JSON string with its quotes kept; it is not parsed as JSON.
    EXPECT_EQ(JSON::CloneDeep("a \"quoted\" text"), Json("a \"quoted\" text"));
}
