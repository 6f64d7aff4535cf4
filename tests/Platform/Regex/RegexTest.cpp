/*
 * Pins down what callers may rely on from Regex: compile state, captures, options, replacement,
 * splitting, the match limit and escaping. Each test builds its own patterns from literals and
 * compares the results with exact strings or offsets, so no state passes between tests. A pattern
 * that does not compile is reported by IsValid() and Error(), and the matching calls then act as
 * if nothing matched. A match carries its groups, which Replace can put back into the output by
 * number, by name or through a callback.
 */
#include "Platform/Regex/Regex.h"

#include <gtest/gtest.h>

using Platform::Regex;
using Platform::RegexOptions;

TEST(Regex, InvalidPatternsReportAndMatchNothing)
{
    // Broken in turn by an open group, reversed repeat bounds, a cut-off group name, a reversed
    // range and a byte that is not valid UTF-8.
    for (const char* pattern : {"(", "a{2,1}", "(?<n>a)(?<", "[z-a]", "\xff"}) {
        Regex regex(pattern);
        EXPECT_FALSE(regex.IsValid()) << pattern;
        EXPECT_FALSE(regex.Error().empty()) << pattern;
        // The subject contains "(" and "a", so a pattern that fell back to literal text would be
        // caught here.
        EXPECT_FALSE(regex.IsMatch("anything ( a")) << pattern;
        EXPECT_EQ(regex.Replace("abc", "x"), "abc") << pattern;
        EXPECT_EQ(regex.Split("abc"), std::vector<std::string>{"abc"}) << pattern;
    }
    EXPECT_FALSE(Regex().IsValid());
}

TEST(Regex, GroupsNamedGroupsAndLookaround)
{
    Regex colour(R"((rgb|hsl)a?\((\d{1,3},?\s?)(\d{1,3},?\s?)(\d{1,3},?\s?)(?<alpha>1|0?\.\d+)?\))",
                 RegexOptions::IgnoreCase);
    ASSERT_TRUE(colour.IsValid()) << colour.Error();
    // The a? outside group 1 takes the "A" of RGBA, and each number group includes its separator.
    // "fill: " is six bytes long, hence offset 6.
    auto match = colour.Match("fill: RGBA(10, 20, 30, 0.5);");
    ASSERT_TRUE(match);
    EXPECT_EQ(match.Offset(), 6u);
    EXPECT_EQ(match[1], "RGB");
    EXPECT_EQ(match[2], "10, ");
    EXPECT_EQ(match[4], "30, ");
    EXPECT_EQ(match["alpha"], "0.5");
    EXPECT_TRUE(match.Group("alpha").matched);

    auto noAlpha = colour.Match("rgb(1 2 3)");
    ASSERT_TRUE(noAlpha);
    // A group that took no part, an unknown name and a number past the last group all read as
    // unmatched instead of failing.
    EXPECT_FALSE(noAlpha.Group("alpha").matched);
    EXPECT_EQ(noAlpha["alpha"], "");
    EXPECT_FALSE(noAlpha.Group("nosuchname").matched);
    EXPECT_FALSE(noAlpha.Group(42).matched);

    // Lookahead and lookbehind, UTF-8 text.
    Regex price(R"((?<=€)\d+(?=,-))");
    EXPECT_EQ(price.Match("Preis: €42,- heute").Value(), "42");
    EXPECT_FALSE(price.IsMatch("€42 heute"));

    // A name used twice gives the branch that matched.
    Regex either(R"((?<v>\d+)px|(?<v>[a-z]+))");
    EXPECT_EQ(either.Match("auto")["v"], "auto");
    EXPECT_EQ(either.Match("12px")["v"], "12");
}

TEST(Regex, OptionsAndFullMatch)
{
    EXPECT_FALSE(Regex("^#?([a-f\\d])$").IsMatch("#A"));
    EXPECT_TRUE(Regex("^#?([a-f\\d])$", RegexOptions::IgnoreCase).IsMatch("#A"));
    EXPECT_TRUE(Regex("^b", RegexOptions::Multiline).IsMatch("a\nb"));
    EXPECT_FALSE(Regex("^b").IsMatch("a\nb"));
    EXPECT_TRUE(Regex("a.b", RegexOptions::DotAll).IsMatch("a\nb"));
    EXPECT_TRUE(Regex("a b # comment", RegexOptions::Extended).IsMatch("ab"));
    EXPECT_FALSE(Regex(R"(^\d+$)").IsMatch("\xd9\xa3"));  // Arabic-Indic three: ASCII digits only by default
    EXPECT_TRUE(Regex(R"(^\d+$)", RegexOptions::Unicode).IsMatch("\xd9\xa3"));

    Regex digits(R"(\d+)");
    EXPECT_TRUE(digits.FullMatch("123"));
    EXPECT_FALSE(digits.FullMatch("123a"));
    EXPECT_FALSE(digits.FullMatch("a123"));
    // Searching from an offset still sees what is before it.
    EXPECT_EQ(Regex(R"(\b\d)").Match("a1 2", 1).Value(), "2");
}

TEST(Regex, ReplaceForms)
{
    struct Case {
        const char* pattern;
        const char* subject;
        const char* replacement;
        // -1 replaces every match; 2 stops after the second, so "foo boo" keeps its last two o's.
        int count;
        const char* expected;
    };
    // Empty matches count too: a* on "baaa" gives X before b, X for "aaa" and X at the end, thus
    // "XbXX". Group 2 of (a)(b)? is unmatched and becomes nothing, while $9 and ${x}, which name
    // no group, stay as written.
    const Case cases[] = {
        {R"(\.(\d+))", "list.0.name.12", "[$1]", -1, "list[0].name[12]"},
        {R"(^(\d+)\.)", "3.a", "[$1].", -1, "[3].a"},
        {R"(.+?Render)", "/src/Render/App", "Render", -1, "Render/App"},
        {R"((?<word>\w+))", "hello world", "<${word}>", -1, "<hello> <world>"},
        {R"(o)", "foo boo", "0", 2, "f00 boo"},
        {R"(a)", "banana", "$$&$&", -1, "b$&an$&an$&a"},
        {R"(a*)", "baaa", "X", -1, "XbXX"},
        {R"((a)(b)?)", "ac", "[$2|$1|$9|${x}]", -1, "[|a|$9|${x}]c"},
        {R"((a))", "a", "${99999999999999999999999}${01}", -1, "${99999999999999999999999}a"},
        {R"(x)", "", "y", -1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Regex(c.pattern).Replace(c.subject, c.replacement, c.count), c.expected) << c.pattern << " on " << c.subject;

    // The callback sees each match with its groups.
    Regex number(R"(-?\d+)");
    EXPECT_EQ(number.Replace("a1 b-22 c", [](const Platform::RegexMatch& m) { return "(" + m.Value() + ")"; }),
              "a(1) b(-22) c");
    // Empty matches step over whole UTF-8 characters.
    EXPECT_EQ(Regex("").Replace("é", "|"), "|é|");
}

TEST(Regex, SplitMatchesAndTheMatchLimit)
{
    EXPECT_EQ(Regex(R"(\s*,\s*)").Split("a , b,,c"), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(Regex(",").Split(",a,"), (std::vector<std::string>{"", "a", ""}));
    // An empty pattern cuts between characters and adds no empty pieces at the ends, unlike the
    // commas above.
    EXPECT_EQ(Regex("").Split("ab"), (std::vector<std::string>{"a", "b"}));

    auto matches = Regex(R"(\d+)").Matches("1 22 333");
    ASSERT_EQ(matches.size(), 3u);
    EXPECT_EQ(matches[2].Value(), "333");
    EXPECT_EQ(matches[2].Offset(), 5u);

    // Catastrophic backtracking is cut off by the limit instead of hanging.
    Regex explosive(R"((a+)+$)");
    // Forty a's can be split among the nested repeats in 2^39 ways, and the trailing b makes them
    // all fail. LimitExceeded() tells this from an ordinary miss.
    explosive.SetMatchLimit(10'000);
    auto result = explosive.Match(std::string(40, 'a') + "b");
    EXPECT_FALSE(result);
    EXPECT_TRUE(result.LimitExceeded());
}

TEST(Regex, EscapeMakesTextLiteral)
{
    const std::string text = "a.b*c(d)[e]{f}+?^$|\\";
    Regex literal(Regex::Escape(text));
    ASSERT_TRUE(literal.IsValid());
    EXPECT_TRUE(literal.FullMatch(text));
    EXPECT_FALSE(literal.IsMatch("aXb"));
}
