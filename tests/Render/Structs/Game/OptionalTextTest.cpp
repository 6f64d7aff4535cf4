/*
 * Checks that Text behaves like std::optional<std::string> while taking the room of a single
 * pointer. Most tests are tables that put a Text and a real optional through the same operation
 * and expect equal results. StateOf turns a Text back into an optional and checks on the way that
 * its accessors agree with each other. The distinction guarded throughout is the one between a
 * missing text and a present but empty one, through building, assigning, moving, comparing,
 * hashing and JSON.
 */
#include "Render/Structs/Game/Types.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

using Render::Structs::Game::Json;
using Render::Structs::Game::Text;

namespace {

using Optional = std::optional<std::string>;

// The text's state as an optional string, read through the calls the records' users make.
Optional StateOf(const Text& text)
{
    // The bool conversion must report presence, not content, so an empty text is still true.
    EXPECT_EQ(text.has_value(), static_cast<bool>(text));
    if (!text.has_value()) {
        EXPECT_EQ(text.value_or("<missing>"), "<missing>");
        // On a missing text value() throws as std::optional does, while value_or gives the
        // fallback.
        EXPECT_THROW((void)text.value(), std::bad_optional_access);
        return std::nullopt;
    }
    // Both accessors must refer to the same stored string, not to copies, or a change made through
    // one would not be seen through the other.
    EXPECT_EQ(&text.value(), &*text);
    EXPECT_EQ(text->size(), text.value().size());
    EXPECT_EQ(text.value_or("<missing>"), *text);
    return *text;
}

} // namespace

TEST(OptionalText, HoldsOnePointer)
{
    // With room for one pointer only, there is no separate presence flag, so the missing state has
    // to be told from the pointer-sized content. Both checks run at compile time.
    static_assert(sizeof(Text) == sizeof(void*));
    // std::vector moves its items when it grows only if the move cannot throw, or if they cannot
    // be copied. Without this guarantee a growing list of records would copy its texts.
    static_assert(std::is_nothrow_move_constructible_v<Text> && std::is_nothrow_move_assignable_v<Text>);
}

TEST(OptionalText, BuildsFromEveryKindOfSourceKeepingMissingAndEmptyApart)
{
    const std::string word = "word";
    struct Case {
        const char* name;
        Text text;
        Optional expected;
    };
    // The pairs to watch are nullopt against "" and Optional{} against Optional{""}: each differs
    // only in presence and must come out differently. The in-place row passes its arguments to the
    // string constructor, so (3, 'z') gives "zzz".
    const Case cases[] = {
        {"default", Text{}, std::nullopt},
        {"nullopt", std::nullopt, std::nullopt},
        {"empty literal", "", ""},
        {"literal", "abc", "abc"},
        {"string", word, "word"},
        {"moved string", std::string(40, 'x'), std::string(40, 'x')},
        {"string view", Text(std::string_view("view")), "view"},
        {"missing optional", Optional{}, std::nullopt},
        {"empty optional", Optional{""}, ""},
        {"optional", Optional{"opt"}, "opt"},
        {"in place", Text(std::in_place, 3, 'z'), "zzz"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StateOf(c.text), c.expected) << c.name;
        // The way back to a standard optional must keep the missing state too.
        const Optional converted = c.text;
        EXPECT_EQ(converted, c.expected) << c.name;
    }
}

TEST(OptionalText, AssignmentFromEachSourceOverMissingAndPresentTexts)
{
    struct Case {
        const char* name;
        void (*assign)(Text&);
        Optional expected;
    };
    // The lambdas capture nothing and so convert to plain function pointers. Each performs one
    // form of assignment, which also proves that the overload is not ambiguous: a literal, a char
    // pointer, nullopt and {} must all compile and pick the right meaning, with {} giving a
    // missing text.
    const Case cases[] = {
        {"string", [](Text& t) { t = std::string("s"); }, "s"},
        {"const string", [](Text& t) { const std::string s = "cs"; t = s; }, "cs"},
        {"literal", [](Text& t) { t = "lit"; }, "lit"},
        {"char pointer", [](Text& t) { const char* p = "ptr"; t = p; }, "ptr"},
        {"empty literal", [](Text& t) { t = ""; }, ""},
        {"string view", [](Text& t) { t = std::string_view("sv"); }, "sv"},
        {"nullopt", [](Text& t) { t = std::nullopt; }, std::nullopt},
        {"braces", [](Text& t) { t = {}; }, std::nullopt},
        {"missing optional", [](Text& t) { t = Optional{}; }, std::nullopt},
        {"optional", [](Text& t) { const Optional o = "o"; t = o; }, "o"},
        {"missing text", [](Text& t) { const Text other; t = other; }, std::nullopt},
        {"text", [](Text& t) { const Text other = "t"; t = other; }, "t"},
        {"moved text", [](Text& t) { t = Text("mt"); }, "mt"},
        {"reset", [](Text& t) { t.reset(); }, std::nullopt},
        {"emplace", [](Text& t) { EXPECT_EQ(t.emplace(2, 'e'), "ee"); }, "ee"},
    };
    for (const Case& c : cases) {
        // Each assignment runs over a missing and over a present text, since one has to create the
        // string and the other has to replace or release it.
        for (const Optional& start : {Optional{}, Optional{"before, long enough to be on the heap"}}) {
            Text text = start;
            c.assign(text);
            EXPECT_EQ(StateOf(text), c.expected) << c.name << " over " << start.value_or("missing");
        }
    }
}

TEST(OptionalText, CopiesAreIndependentAndMovedFromTextsStayUsable)
{
    Text original = "original";
    Text copy = original;
    *copy += " changed";
    copy->append("!");
    EXPECT_EQ(original, "original");
    EXPECT_EQ(copy, "original changed!");

    Text assigned = "other";
    assigned = original;
    // Clearing the string leaves the text present and empty; only reset or a missing source makes
    // it missing. The earlier assigned copy must not notice the change.
    original->clear();
    EXPECT_EQ(assigned, "original");
    EXPECT_EQ(original, "");
    EXPECT_TRUE(original.has_value());

    // Assigning a text to itself must keep its content, which would be lost if the old string were
    // released before the source was read.
    Text& self = assigned;
    assigned = self;
    EXPECT_EQ(assigned, "original");

    const Text missing;
    Text fromMissing = missing;
    EXPECT_FALSE(fromMissing.has_value());

    // A moved-from text is missing, and can be read, compared and reused.
    Text moved = std::move(assigned);
    EXPECT_EQ(moved, "original");
    EXPECT_EQ(StateOf(assigned), std::nullopt); // NOLINT(bugprone-use-after-move)
    assigned = "again";
    EXPECT_EQ(assigned, "again");
    Text target = "target";
    // Move assignment over a present text drops "target", takes "original" and again leaves the
    // source missing.
    target = std::move(moved);
    EXPECT_EQ(target, "original");
    EXPECT_EQ(moved, std::nullopt); // NOLINT(bugprone-use-after-move)

    // Taking the string out of a text leaves the text present and its string valid.
    Text source = "taken";
    // Dereferencing an rvalue text hands out the string itself as an rvalue. This moves the
    // string's content, not the text, which is why the source stays present here, unlike after a
    // move of the whole text.
    std::string taken = *std::move(source);
    EXPECT_EQ(taken, "taken");
    EXPECT_TRUE(source.has_value()); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(std::move(Text{}).value_or("fallback"), "fallback");

    Text a = "a";
    Text b;
    // The swap exchanges presence as well as content: a becomes missing and b becomes "a".
    swap(a, b);
    EXPECT_EQ(a, std::nullopt);
    EXPECT_EQ(b, "a");
}

TEST(OptionalText, ComparesAsAnOptionalString)
{
    struct Case {
        Optional a;
        Optional b;
    };
    // Missing sorts before every present text, even the empty one, and present texts follow string
    // order, so "a" comes before "ab". The pair of missing and "" appears in both orders to check
    // the ordering from each side.
    const Case cases[] = {
        {std::nullopt, std::nullopt}, {std::nullopt, ""}, {"", std::nullopt}, {"", ""},
        {"a", "b"},                   {"b", "a"},         {"a", "ab"},        {"same", "same"},
    };
    for (const Case& c : cases) {
        const Text a = c.a;
        const Text b = c.b;
        const std::string where = c.a.value_or("missing") + " / " + c.b.value_or("missing");
        // The expected value is always the standard optional's own answer to the same comparison,
        // so no ordering rule is written out a second time.
        EXPECT_EQ(a == b, c.a == c.b) << where;
        EXPECT_EQ(a != b, c.a != c.b) << where;
        EXPECT_EQ(a < b, c.a < c.b) << where;
        EXPECT_EQ(a >= b, c.a >= c.b) << where;
        EXPECT_EQ(a == c.b, c.a == c.b) << where;
        EXPECT_EQ(c.b == a, c.b == c.a) << where;
        EXPECT_EQ(a < c.b, c.a < c.b) << where;
        EXPECT_EQ(a == std::nullopt, !c.a) << where;
        EXPECT_EQ(std::nullopt != a, c.a.has_value()) << where;
        // Plain strings, views and char pointers have no missing state, so these comparisons run
        // only where b is present. The left side may still be missing, and then must differ from
        // any plain text.
        if (c.b) {
            const std::string& plain = *c.b;
            EXPECT_EQ(a == plain, c.a == plain) << where;
            EXPECT_EQ(plain == a, plain == c.a) << where;
            EXPECT_EQ(a != std::string_view(plain), c.a != plain) << where;
            EXPECT_EQ(a == plain.c_str(), c.a == plain) << where;
            EXPECT_EQ(a < plain, c.a < plain) << where;
        }
    }
    EXPECT_EQ(Text("x"), "x");
    EXPECT_NE(Text(), "");
    EXPECT_NE(Text(""), std::nullopt);
}

TEST(OptionalText, HashesAndConvertsToJsonAsItsText)
{
    const std::hash<Text> hash;
    // A present text hashes exactly like its string. A missing one has no string to hash but must
    // give the same value each time, or it could not be found in a set again.
    EXPECT_EQ(hash(Text("key")), std::hash<std::string>{}("key"));
    EXPECT_EQ(hash(Text()), hash(Text()));
    // Four inserts leave three entries: missing, empty and "a", with the second "a" recognized as
    // a duplicate.
    std::unordered_set<Text> set = {Text(), Text(""), Text("a"), Text("a")};
    EXPECT_EQ(set.size(), 3u);
    EXPECT_TRUE(set.contains(Text("")));
    EXPECT_TRUE(set.contains(Text()));

    // JSON null stands for missing and "" for empty, in both directions, so a round trip keeps the
    // two apart.
    EXPECT_EQ(Json(Text()), Json(nullptr));
    EXPECT_EQ(Json(Text("")), Json(""));
    EXPECT_EQ(Json(Text("x")), Json("x"));
    EXPECT_EQ(Json(nullptr).get<Text>(), std::nullopt);
    EXPECT_EQ(Json("").get<Text>(), "");
    EXPECT_EQ(Json::parse(R"({"k":"v"})").at("k").get<Text>(), "v");
    // This direct conversion is strict: a number is a type error here and is not turned into its
    // text.
    EXPECT_THROW((void)Json(3).get<Text>(), nlohmann::json::type_error);
}
