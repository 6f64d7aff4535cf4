/*
 * Feeds formula texts to the engine and compares the printed result, or the exact error text, with
 * an expected string. Tables go through ExpectAll and single cases through Eval, which hands an
 * engine error back as a text starting with "error: " instead of throwing it. Tests about trees
 * call Parse and Evaluate themselves, so there a failure arrives as a Numora::Error. The object
 * classes in the middle supply ranges, single values and members to the tests of external names
 * and member paths.
 */
#include "FormulaTestSupport.h"

#include "Numora/ExpressionCache.h"
#include "Numora/Unicode.h"

#include <gtest/gtest.h>

using NumoraTest::ExpectAll;
using NumoraTest::Eval;

TEST(NumoraGrammar, OperatorsBindAndAssociateAsTheTableSays)
{
    // Some rows tell two readings apart: 10-4-3 is 3 only as (10-4)-3, since 10-(4-3) would be 9,
    // and 2^3^2 is 8^2 rather than 2^9. Integer division cuts toward zero, so -7\2 is -3, not -4.
    // Division by zero is a value, not an error.
    ExpectAll({
        {"1+2*3", "7"},
        {"(1+2)*3", "9"},
        {"2^3^2", "64"},        // left-associative
        {"-2^2", "4"},          // the sign binds tighter than ^
        {"2^-1", "0.5"},
        {"2^0.5", "1.4142135623731"},
        {"3^4", "81"},
        {"2^10", "1024"},
        {"7\\2", "3"},
        {"-7\\2", "-3"},
        {"1/0", "Infinity"},
        {"-1/0", "-Infinity"},
        {"0/0", "NaN"},
        {"10-4-3", "3"},
        {"2*3/4", "1.5"},
        {"=1+1", "2"},
        {"  1 +\t2  ", "3"},
        {"1/3", "0.333333333333333"},
        {"1e15", "1E+15"},
    });
}

TEST(NumoraGrammar, NumberLiterals)
{
    // The percent sign applies after the exponent: 1e2% is 100/100, so 1. Literals beyond the
    // range of a double become Infinity or 0 instead of failing.
    ExpectAll({
        {"50%", "0.5"},
        {".5", "0.5"},
        {"1e3", "1000"},
        {"1.5e-1", "0.15"},
        {"2E+2", "200"},
        {"1.", "1"},
        {"12.5%", "0.125"},
        {"1e2%", "1"},
        {"0.1+0.2", "0.3"},
        {"123456789012345678", "1.23456789012346E+17"},
        {"1e400", "Infinity"},
        {"1e-400", "0"},
    });
    // An exponent without digits is refused with a message that quotes the piece read, sign
    // included. A second decimal point is reported as a grammar error instead.
    EXPECT_EQ(Eval("1e"), "error: Can't read the number 1e.");
    EXPECT_EQ(Eval("1e+"), "error: Can't read the number 1e+.");
    EXPECT_EQ(Eval("1.2.3"), "error: Syntax error.");
}

TEST(NumoraGrammar, SignsInAnyNumberBeforeAnAtom)
{
    // Templates put negative values after operators and signs, so runs of signs must parse.
    ExpectAll({
        {"--2", "2"},
        {"--5", "5"},
        {"10*--2", "20"},
        {"-(-2)", "2"},
        {"+-+-3", "3"},
        {"---2", "-2"},
        {"1--1", "2"},
        {"-\"4\"", "-4"},
    });
}

TEST(NumoraGrammar, TextLiteralsAndComparisons)
{
    // The left operand picks the kind of comparison, so swapping the sides can change the outcome.
    // Chains group from the left: 1<2<3 is (1<2)<3, which compares True with True and gives False.
    ExpectAll({
        {"\"a\"\"b\"", "a\"b"},
        {"\"\"", ""},
        {"\"", ""},                  // a single quote at the very end is the empty text
        {"\"héllo\"", "héllo"},
        {"1=1", "True"},
        {"1<>1", "False"},
        {"\"a\"<\"b\"", "True"},
        {"\"a\"<\"B\"", "True"},     // root collation, not code order
        {"\"B\">\"a\"", "True"},
        {"\"10\"=10", "True"},       // the right side becomes a text
        {"10=\"10\"", "True"},       // the right side becomes a number
        {"\"10\"<9", "True"},        // texts: "10" sorts before "9"
        {"1<2<3", "False"},          // True compared with 3 as a boolean
        {"2>=2", "True"},
        {"2<=1", "False"},
        {"TRUE>FALSE", "True"},
        {"TRUE=1", "True"},
        {"LEN(\"ab\")=2.5", "False"}, // whole numbers and reals compare as numbers
        {"LEN(\"ab\")<2.5", "True"},
        {"2.5>LEN(\"ab\")", "True"},
        {"0/0=0/0", "True"},         // NaN orders with itself
        {"0.1+0.2=0.3", "False"},    // no tolerance, although both print as 0.3
    });
    EXPECT_EQ(Eval("10=\"x\""), "error: Can't convert the text \"x\" to a number.");
    EXPECT_EQ(Eval("\"abc"), "error: Can't find final quote.");
    // The doubled quote counts as one quote inside the text, so this literal is still open when
    // the input ends.
    EXPECT_EQ(Eval("\"a\"\""), "error: Can't find final quote.");
}

TEST(NumoraGrammar, DateLiterals)
{
    // Dates count in days with 12/30/1899 as day 0, and the time of day is the fraction, so noon
    // adds 0.5. Adding 0 brings out that number. 36527 is January 2, 2000, which shows that the
    // slashed form puts the month first.
    ExpectAll({
        {"#12/31/1899#", "12/31/1899 00:00:00"},
        {"#12/31/1899#+0", "1"},
        {"#2024-02-29 12:00#+0", "45351.5"},
        {"#01/02/2000#<#01/03/2000#", "True"},
        {"#01/02/2000#=36527", "True"},
    });
    EXPECT_EQ(Eval("#12/31/1899"), "error: Can't find final date delimiter ('#').");
    // 2023 is no leap year; the day is refused rather than carried over into March.
    EXPECT_EQ(Eval("#2023-02-29#"), "error: Can't read the date 2023-02-29.");
}

TEST(NumoraGrammar, ErrorsCarryTheirExactMessages)
{
    // A missing operand after an operator or comma asks for an expression, while input left over
    // after a complete expression is a syntax error. The parser itself has no & operator, which is
    // why JoinAmpersands exists. In 5 % 2 the space keeps the percent sign from belonging to the
    // literal.
    ExpectAll({
        {"", "error: Expression expected."},
        {"=", "error: Expression expected."},
        {"1+", "error: Expression expected."},
        {"(1+2", "error: Unbalanced parenthesis."},
        {"1)", "error: Syntax error."},
        {"1 2", "error: Syntax error."},
        {"*2", "error: Syntax error."},
        {"SUM(1 2)", "error: Syntax error."},
        {"SUM(1,)", "error: Expression expected."},
        {"SUM()", "error: Too few parameters."},
        {"IF(1,2)", "error: Too few parameters."},
        {"NOT(1,2)", "error: Too many parameters."},
        {"abc", "error: Unexpected identifier"},
        {"1&2", "error: Identifier expected."},
        {"{x}", "error: Identifier expected."},
        {"$x", "error: Identifier expected."},
        {"1==1", "error: Syntax error."},
        {"1!=1", "error: Identifier expected."},
        {"5 % 2", "error: Identifier expected."},
        {"é", "error: Identifier expected."},
    });
}

TEST(NumoraGrammar, FunctionsAreCalledWithOrWithoutParenthesesInAnyCase)
{
    ExpectAll({
        {"PI", "3.14159265358979"},
        {"PI()", "3.14159265358979"},
        {"pi()", "3.14159265358979"},
        {"Pi*2", "6.28318530717959"},
        {"TRUE", "True"},
        {"true()", "True"},
        {"sum(1,2)", "3"},
    });
}

TEST(NumoraGrammar, NestingDeeperThanTheLimitIsASyntaxErrorNotACrash)
{
    // Builds balanced input, for example ((1)) for depth 2, so that depth alone can be the reason
    // for an error.
    auto nested = [](int depth) { return std::string(depth, '(') + "1" + std::string(depth, ')'); };
    // Both sides of the limit are checked: exactly MaxNesting levels still parse and one more does
    // not, so a check that is off by one fails here.
    EXPECT_EQ(Eval(nested(Numora::Numora::MaxNesting)), "1");
    EXPECT_EQ(Eval(nested(Numora::Numora::MaxNesting + 1)), "error: Syntax error.");
    EXPECT_EQ(Eval(nested(100000)), "error: Syntax error.");

    std::string calls;
    for (int i = 0; i < 5000; ++i)
        calls += "ABS(";
    calls += "1" + std::string(5000, ')');
    EXPECT_EQ(Eval(calls), "error: Syntax error.");

    // A very long operator chain builds a deep tree; it is refused instead of overflowing the stack
    // while it is evaluated or destroyed.
    std::string chain = "1";
    for (int i = 0; i < 20000; ++i)
        chain += "+1";
    EXPECT_EQ(Eval(chain), "error: Syntax error.");
    // Ordinary long sums must keep working under the same guard: 0 followed by 500 additions of 1
    // still parses and gives 500.
    std::string shortChain = "0";
    for (int i = 0; i < 500; ++i)
        shortChain += "+1";
    EXPECT_EQ(Eval(shortChain), "500");
    // A run of signs isn't held to the nesting limit. The 100000 minus signs are an even number
    // and cancel out, leaving 1.
    EXPECT_EQ(Eval(std::string(100000, '-') + "1"), "1");
}

TEST(NumoraGrammar, FoldingThatFailsLeavesTheNodeForEvaluation)
{
    Numora::Numora engine;
    // LEFT("abc",5) fails; folding must not turn that into a parse error, and IF never evaluates it.
    EXPECT_EQ(Eval(engine, "IF(FALSE, LEFT(\"abc\",5), \"ok\")"), "ok");
    // A formula that does fail still fails with the function's message.
    EXPECT_EQ(Eval(engine, "IF(TRUE, LEFT(\"abc\",5), \"ok\")"),
              "error: The position or count given to LEFT is outside the text.");
    // Parse succeeds although the constant call can't be folded; the error waits for Evaluate.
    // Throwing at parse time would also break formulas whose failing branch is never taken.
    EXPECT_NO_THROW((void)engine.Parse("LEFT(\"abc\",5)"));
    EXPECT_THROW((void)engine.Parse("LEFT(\"abc\",5)")->Evaluate(), Numora::Error);

    // Constant parts become literals; parts that read a variable do not.
    auto folded = engine.Parse("1+2*3");
    // The whole tree shrinks to the literal 7, since nothing in it depends on a variable.
    EXPECT_TRUE(folded->IsLiteral());
    engine.GetVariables().Set(u"x", 1.0);
    auto partly = engine.Parse("x+2*3");
    // The root has to read x on evaluation, so it can't be a literal even where 2*3 can be. With x
    // at 1 the result is 1+6.
    EXPECT_FALSE(partly->IsLiteral());
    EXPECT_EQ(Numora::ToString(partly->Evaluate()), "7");

    engine.SetOptimizeExpressions(false);
    EXPECT_FALSE(engine.Parse("1+2")->IsLiteral());
}

TEST(NumoraGrammar, FoldingDrawsArgumentlessFunctionsAtParseTime)
{
    Numora::Numora engine;
    // Seeding comes before Parse because folding already draws the number there. The fixed seed
    // also makes the comparison of two live draws at the end repeatable.
    engine.SeedRandom(7);
    auto tree = engine.Parse("RAND()");
    ASSERT_TRUE(tree->IsLiteral());
    Numora::Value first = tree->Evaluate();
    EXPECT_EQ(tree->Evaluate(), first); // the drawn value is kept
    // The switch affects later calls of Parse; the tree made above already holds its number. A
    // tree parsed from here on draws again at each evaluation.
    engine.SetOptimizeExpressions(false);
    auto live = engine.Parse("RAND()");
    EXPECT_NE(live->Evaluate(), live->Evaluate());
}

TEST(NumoraGrammar, VariablesIgnoreCaseAndAreReadWhenEvaluated)
{
    Numora::Numora engine;
    engine.GetVariables().Set(u"Score", 5.0);
    // The tree keeps the name, not the value 5, so this one tree follows the changes below without
    // being parsed again.
    auto tree = engine.Parse("score*2");
    EXPECT_EQ(Numora::ToString(tree->Evaluate()), "10");
    // Another spelling replaces the same variable instead of adding a second one, and the
    // multiplication turns the text "7" into a number: 7*2 is 14.
    engine.GetVariables().Set(u"SCORE", Numora::Value::FromUtf8("7"));
    EXPECT_EQ(Numora::ToString(tree->Evaluate()), "14");
    engine.GetVariables().Remove(u"score");
    // Removing the variable doesn't invalidate the tree; it only makes its evaluation fail.
    EXPECT_THROW((void)tree->Evaluate(), Numora::Error);
    // A function name wins over a variable of the same name.
    engine.GetVariables().Set(u"pi", 3.0);
    EXPECT_EQ(Eval(engine, "pi"), "3.14159265358979");
}

namespace {

// An external object that stands for several values. GetItems returns a pointer into the object
// itself, so it is valid only as long as the Range lives.
class Range final : public Numora::Object {
public:
    explicit Range(std::vector<Numora::Value> items) : m_items(std::move(items)) {}
    const std::vector<Numora::Value>* GetItems() const override { return &m_items; }

private:
    std::vector<Numora::Value> m_items;
};

// An external object that stands for one value: with GetValue giving 42, answer+1 is 43.
class Answer final : public Numora::Object {
public:
    std::optional<Numora::Value> GetValue() const override { return Numora::Value(42.0); }
};

// Inside a class derived from the engine, "Numora" names the engine class, so the namespace is
// spelled from the global scope.
class RangeEngine final : public Numora::Numora {
public:
    // Makes a new object on each call and returns null for a name it doesn't know. The names are
    // compared exactly, unlike the member names of the data context below.
    std::shared_ptr<const ::Numora::Object> GetExternalObject(std::u16string_view name) override
    {
        using ::Numora::Value;
        // The mix of numbers, a text and a missing value makes the counting functions differ:
        // three items are numbers, yet COUNTA gives 5.
        if (name == u"nums")
            return std::make_shared<Range>(std::vector<Value>{1.0, 2.0, Value::FromUtf8("a"), Value(), 4.0});
        if (name == u"scores")
            return std::make_shared<Range>(std::vector<Value>{1.0, 5.0, 3.0, Value(u"")});
        if (name == u"answer")
            return std::make_shared<Answer>();
        return nullptr;
    }
};

// A data context with a member "player" whose members are "name" and "scores" (indexed by position).
class Player final : public Numora::Object {
public:
    // Returning nullopt means there is no such member, which a formula reports as an error. An
    // empty Value means the member exists but holds nothing, and a longer path such as
    // player.nothing.more then ends in an empty text.
    std::optional<Numora::Value> GetMember(std::u16string_view name) const override
    {
        if (Numora::Unicode::EqualsIgnoreCase(name, u"name"))
            return Numora::Value(u"Ann");
        if (Numora::Unicode::EqualsIgnoreCase(name, u"scores"))
            return Numora::Value(std::shared_ptr<const Numora::Object>(std::make_shared<Scores>()));
        if (Numora::Unicode::EqualsIgnoreCase(name, u"nothing"))
            return Numora::Value();
        return std::nullopt;
    }

private:
    // Declared after its use in GetMember, which is allowed because member function bodies are
    // compiled as if the class were already complete.
    class Scores final : public Numora::Object {
    public:
        std::optional<Numora::Value> GetIndexed(const std::vector<Numora::Value>& arguments) const override
        {
            // The position times ten makes the passed argument visible: scores(2) gives 20. With
            // an empty argument list, at() throws instead of reading past the end.
            return Numora::Value(Numora::ToNumber(arguments.at(0)) * 10);
        }
    };
};

class Context final : public Numora::Object {
public:
    std::optional<Numora::Value> GetMember(std::u16string_view name) const override
    {
        if (Numora::Unicode::EqualsIgnoreCase(name, u"player"))
            return Numora::Value(std::shared_ptr<const Numora::Object>(std::make_shared<Player>()));
        return std::nullopt;
    }
};

} // namespace

TEST(NumoraGrammar, ExternalObjectsAndRanges)
{
    RangeEngine engine;
    // MEDIAN leaves out the text and the missing item and takes the middle of 1, 2 and 4; counting
    // them as 0 would give 1. The sum for ">1" is 2+4.
    NumoraTest::ExpectAll(engine, {
        {"answer+1", "43"},
        {"SUM(nums)", "7"},     // texts and missing items count as 0
        {"COUNT(nums)", "3"},
        {"COUNTA(nums)", "5"},
        {"COUNTBLANK(nums, \"\", 1)", "2"},
        {"MEDIAN(nums)", "2"},
        {"COUNTIF(scores, \">2\")", "2"}, // blank items are skipped
        {"COUNTIF(scores, \"=5\")", "1"},
        {"COUNTIF(scores, 5)", "error: COUNTIF needs its criteria as a text."},
        {"COUNTIF(1, \">1\")", "0"},
        // Each item's text is put in front of the criteria as it stands, so a word is a name.
        {"COUNTIF(nums, \">1\")", "error: Unexpected identifier"},
        {"SUMIF(nums, \">1\")", "6"},
        {"SUMIF(nums, 2)", "error: The criteria is a number but the value a is not."},
        {"SUMIF(1, \">1\")", "error: SUMIF needs a range as its first argument."},
    });
}

TEST(NumoraGrammar, MemberPathsReadTheDataContext)
{
    Numora::Numora engine;
    // Without a data context the first name of the path can't be found, so this check has to run
    // before SetDataContext.
    EXPECT_EQ(Eval(engine, "player.name"), "error: Unexpected identifier");
    engine.SetDataContext(std::make_shared<Context>());
    NumoraTest::ExpectAll(engine, {
        {"player.name", "Ann"},
        {"PLAYER.Name & \"\"", "error: Identifier expected."},
        {"player.scores(2)+1", "21"},
        {"player.nothing.more", ""},
        {"player.", "error: Identifier expected"},
        {"player.5", "error: Syntax error."},
        {"player.age", "error: No member named age."},
    });
}

TEST(NumoraGrammar, AnEvaluationMayParseAgain)
{
    Numora::Numora engine;
    // The callback uses the engine again while an outer tree of that engine is being evaluated, so
    // the inner Parse must not disturb the outer result: 1+6+1.
    engine.RegisterFunction("EVAL", 1, [&engine](const Numora::Parameters& p) {
        return engine.Parse(p[0]->EvaluateText())->Evaluate();
    });
    // Keeps the constant call from being folded, so EVAL runs during evaluation and not in the
    // middle of the outer Parse.
    engine.SetOptimizeExpressions(false);
    EXPECT_EQ(Eval(engine, "1+EVAL(\"2*3\")+1"), "8");
}

TEST(NumoraGrammar, RegisteredFunctionsKeepTheirBoundsAndNamesAreUnique)
{
    Numora::Numora engine;
    engine.RegisterFunction("TWICE", 1, [](const Numora::Parameters& p) {
        return Numora::Value(p[0]->EvaluateNumber() * 2);
    });
    // An upper bound of -1 means no limit, while the lower bound of 0 lets the bare name work as a
    // call.
    engine.RegisterFunction("ANYCOUNT", 0, -1, [](const Numora::Parameters& p) {
        return Numora::Value(static_cast<int>(p.size()));
    });
    NumoraTest::ExpectAll(engine, {
        {"twice(4)", "8"},
        {"TWICE()", "error: Too few parameters."},
        {"ANYCOUNT", "0"},
        {"ANYCOUNT(1,2,3,4,5,6,7,8,9,10)", "10"},
    });
    // Names clash regardless of case, with built-in functions as well as registered ones. To
    // replace a function, remove it first, as the lines below do.
    EXPECT_THROW(engine.RegisterFunction("twice", 1, {}), Numora::Error);
    EXPECT_THROW(engine.RegisterFunction("RandBetween", 2, {}), Numora::Error);
    EXPECT_TRUE(engine.Functions().Remove("randbetween"));
    EXPECT_FALSE(engine.Functions().Contains("RANDBETWEEN"));
    EXPECT_NO_THROW(engine.RegisterFunction("RANDBETWEEN", 2, [](const Numora::Parameters&) {
        return Numora::Value(1);
    }));
    EXPECT_EQ(Eval(engine, "RANDBETWEEN(5,9)"), "1");
}

TEST(NumoraGrammar, TheCacheHandsOutLiveTreesOnly)
{
    Numora::Numora engine;
    // An assertion that stops the test, because the pointer from Cache() is used right after it.
    ASSERT_TRUE(engine.CacheExpressions());
    Numora::ExpressionCache* cache = engine.Cache();
    auto held = cache->GetOrParse("1+2");
    // While held keeps the tree alive, the same text gives the same tree and not merely an equal
    // one.
    EXPECT_EQ(cache->GetOrParse("1+2"), held);
    EXPECT_EQ(Numora::ToString(engine.Evaluate("1+2")), "3");
    held.reset();
    EXPECT_NE(cache->GetOrParse("1+2"), nullptr); // parsed again once nobody held it

    // Dead entries are pruned once the cache holds more than 100 of them and 100 more misses pass.
    for (int i = 0; i < 300; ++i)
        (void)engine.Evaluate(std::to_string(i) + "+1");
    // Each Evaluate lets go of its tree, so these entries are dead soon after they are made.
    // Without pruning, the 300 different texts would all still be counted.
    EXPECT_LT(cache->Size(), 300u);

    // Turning on what is already on must keep the cache object, or pointers that callers hold
    // would go stale.
    engine.SetCacheExpressions(true); // no change
    EXPECT_EQ(engine.Cache(), cache);
    engine.SetCacheExpressions(false);
    // Callers must expect null here once caching is off; Evaluate goes on working without it.
    EXPECT_EQ(engine.Cache(), nullptr);
    EXPECT_EQ(Numora::ToString(engine.Evaluate("2*2")), "4");
}

TEST(NumoraGrammar, AmpersandsJoinOutsideTextLiterals)
{
    using Numora::Numora;
    // The rewrite works on the formula's text before parsing. A leading = stays in front of the
    // call, and a formula without a joining & comes back unchanged.
    EXPECT_EQ(Numora::JoinAmpersands("\"a\"&\"b\"&\"c\""), "CONCATENATE(\"a\",\"b\",\"c\")");
    EXPECT_EQ(Numora::JoinAmpersands("\"Tom & Jerry\""), "\"Tom & Jerry\"");
    EXPECT_EQ(Numora::JoinAmpersands("=1&\"x&y\"&2"), "=CONCATENATE(1,\"x&y\",2)");
    EXPECT_EQ(Eval(Numora::JoinAmpersands("\"a\"&\"b\"&\"c\"")), "abc");
    EXPECT_EQ(Eval(Numora::JoinAmpersands("\"Tom & Jerry\"")), "Tom & Jerry");
    // The joined parts are whole arguments, so & binds weaker than +: this becomes
    // CONCATENATE(1+1,"!").
    EXPECT_EQ(Eval(Numora::JoinAmpersands("1+1&\"!\"")), "2!");
}

TEST(NumoraGrammar, IdentifierCharactersCanBeExtended)
{
    Numora::Numora engine;
    engine.GetVariables().Set(u"a$b", 2.0);
    // A variable can be stored under a name the parser can't read yet. Until $ is allowed, the
    // identifier ends before it and a alone is unknown.
    EXPECT_EQ(Eval(engine, "a$b"), "error: Unexpected identifier");
    engine.SetIdentifierChars(u"$");
    EXPECT_EQ(Eval(engine, "a$b*3"), "6");
}
