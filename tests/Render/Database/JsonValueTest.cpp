/*
 * Tests, in tables of cases, the strict comparison of JSON values, the matching of a row against
 * conditions, and the lenient reading of ids and flags.
 */
#include "Render/Database/JsonValue.h"

#include <gtest/gtest.h>

using Render::Database::Json;

// Whole and real numbers are different kinds, even inside an array, while member order does not
// matter. The largest unsigned number and -1 share the same 64 bits and must still differ.
TEST(DatabaseJsonValue, SameValueComparesKindAndValue)
{
    struct Case {
        Json a, b;
        bool same;
    };
    const Case cases[] = {
        {1, "1", false},
        {1, 1.0, false},
        {Json::parse("1"), -1 + 2, true}, // the reader's unsigned 1 and a signed 1 are one kind
        {Json::parse("18446744073709551615"), -1, false},
        {"a", "a", true},
        {true, 1, false},
        {nullptr, "", false},
        {nullptr, nullptr, true},
        {Json::array({1, 2}), Json::array({1, 2.0}), false},
        {Json::parse(R"({"a":1,"b":[true]})"), Json::parse(R"({"b":[true],"a":1})"), true},
        {Json::parse(R"({"a":1})"), Json::parse(R"({"a":1,"b":2})"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Render::Database::SameValue(c.a, c.b), c.same) << c.a.dump() << " vs " << c.b.dump();
        // The comparison has to give the same answer with its sides exchanged.
        EXPECT_EQ(Render::Database::SameValue(c.b, c.a), c.same) << c.b.dump() << " vs " << c.a.dump();
    }
}

TEST(DatabaseJsonValue, ConditionsNeedEveryMemberAndAreNeverEmpty)
{
    const Json row = Json::parse(R"({"id":1,"name":"x"})");
    EXPECT_TRUE(Render::Database::MatchesConditions(row, Json::parse(R"({"id":1,"name":"x"})")));
    EXPECT_FALSE(Render::Database::MatchesConditions(row, Json::parse(R"({"id":1,"name":"y"})")));
    // A member the row lacks does not match, not even against null.
    EXPECT_FALSE(Render::Database::MatchesConditions(row, Json::parse(R"({"missing":null})")));
    EXPECT_FALSE(Render::Database::MatchesConditions(row, Json::object()));
}

TEST(DatabaseJsonValue, IdsAndFlagsReadThroughText)
{
    struct Case {
        Json value;
        int id;
    };
    // Text is trimmed and may carry a sign, and a real number counts if it is whole. Everything
    // else gives 0, including 99999999999, which is too large for an int.
    const Case ids[] = {
        {7, 7}, {"7", 7}, {" 7 ", 7}, {"+7", 7}, {"-3", -3}, {"7.5", 0}, {"x", 0}, {3.0, 3},
        {3.5, 0}, {"", 0}, {nullptr, 0}, {"99999999999", 0}, {true, 0},
    };
    for (const Case& c : ids)
        EXPECT_EQ(Render::Database::IdOf(c.value), c.id) << c.value.dump();

    EXPECT_TRUE(Render::Database::FlagOf(true));
    EXPECT_TRUE(Render::Database::FlagOf(" TRUE "));
    // A number is no flag, not even 1 or its text; true in any letter case is.
    EXPECT_FALSE(Render::Database::FlagOf("1"));
    EXPECT_FALSE(Render::Database::FlagOf(1));
    EXPECT_FALSE(Render::Database::FlagOf(nullptr));
}
