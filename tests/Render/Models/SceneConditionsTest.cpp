/*
 * Checks how a condition compares its two operands and how the "if" branches of a job are chosen.
 * Jobs are parsed from JSON and given to RunSceneIfJobs, which returns the target text, and to
 * RunIfJobs, which returns the job list. Operands are templates, so results depend on the caller's
 * parameters and on the fixture's database, where gold is 150 and name is "Alice". A broken
 * formula logs an error when evaluated, and the tests use this with a console capture to see which
 * conditions were reached.
 */
#include "TypeStringFixture.h"

#include "Render/Models/Scene.h"
#include "Render/Structs/RecordJson.h"

#include "Platform/Core/Console.h"

using Render::Models::Scene;
using Render::Structs::Game::Job;
using TypeStringTesting::Db;
using TypeStringTesting::Json;
using TypeStringTesting::JsonMap;

namespace {

using SceneConditions = TypeStringTesting::TemplateTest;
using SceneBranches = TypeStringTesting::TemplateTest;

Job ReadJob(std::string_view json) { return Render::Structs::RecordFromJson<Job>(Json::parse(json)); }

// The text must be a JSON array. The order of its items is kept, which matters because an earlier
// job can decide before a later one is looked at.
std::vector<Job> ReadJobs(std::string_view json)
{
    std::vector<Job> jobs;
    for (const Json& item : Json::parse(json))
        jobs.push_back(Render::Structs::RecordFromJson<Job>(item));
    return jobs;
}

// The `_cid`s of a chosen job list, or "none".
std::string Chosen(const Render::Structs::Game::List<Job>& jobs)
{
    // An absent list gives "none" and a present but empty one gives "", so the two cannot be
    // confused.
    if (!jobs)
        return "none";
    std::string ids;
    for (const Job& job : *jobs)
        ids += job._cid.value_or("?") + ";";
    return ids;
}

} // namespace

TEST_F(SceneConditions, OperandsAndOperators)
{
    const JsonMap parameters = Parameters();
    struct Case {
        Json a;
        std::string_view op;
        Json b;
        bool expected;
    };
    // A leading "=" in a selects the numeric mode: "=${gold}" equals "150.0", while the plain
    // texts "150" and "150.0" differ. In that mode a list matches through its numbers alone, so
    // "=3" does not find the text "3", and 3.7 matches the integer item 3 as well as 3.7. In
    // "$${a}" >= "$${score}" the score is the database's 7, not the parameter's 1, so 5 >= 7 is
    // false.
    const Case cases[] = {
        // A formula operand compares numbers.
        {"=${gold}", ">=", "100", true},
        {"=${gold}", "<", "100", false},
        {"=${gold}", "=", "150.0", true},
        {"=${gold}", "!=", "150", false},
        // Otherwise "=" and "!=" compare the texts exactly.
        {"$${name}", "=", "Alice", true},
        {"$${name}", "=", "alice", false},
        {"$${name}", "!=", "alice", true},
        {"150", "=", "150.0", false},
        // The ordering operators compare numbers in both modes.
        {"10", "<", "9", false},
        {"10", ">", "9", true},
        {"w=12.5px", "<=", "12.5", true},
        {"$${a}", ">=", "$${score}", false},
        // Lists: texts match in text mode, numbers in numeric mode.
        {"3.7", "in", Json::array({3}), false},
        {"=3.7", "in", Json::array({3}), true},
        {"=3.7", "in", Json::array({3.7}), true},
        {"=3.7", "oneOf", Json::array({3.5, "3.7"}), false},
        {"3", "in", Json::array({"3"}), true},
        {"=3", "in", Json::array({"3"}), false},
        {"$${name}", "in", Json::array({"Bob", "$${name}"}), true},
        {"x", "notIn", Json::array({"y"}), true},
        {"x", "notIn", Json::array({"x"}), false},
        {"=3.2", "notIn", Json::array({3}), false},
        {"=4", "notIn", Json::array({3, 3.5}), true},
        // A b that is no list: "in" is false and "notIn" true.
        {"x", "in", "x", false},
        {"x", "notIn", "x", true},
        // Numbers as a formula writes them, exponents included.
        {"=0.00001", "=", "0.00001", true},
        {"=10^20", ">", "99999999999999", true},
        {"=-${neg}", "=", "5", true},
        {"=1/3", "=", "=1/3", true},
        // Non-text operands read as their text.
        {5, "=", 5, true},
        {true, "=", "True", true},
        {"=${flag}", "=", 1, false},
        // Operators outside the table, and operands without a text form.
        {"x", "contains", "x", false},
        {"x", "", "x", false},
        {"x", "=", Json::object(), false},
        {Json::object(), "=", "x", false},
        {Json::array({1}), "in", Json::array({1}), false},
        {nullptr, "=", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Scene::ConditionObjParse(c.a, c.b, std::string(c.op), &parameters), c.expected)
            << c.a.dump() << " " << c.op << " " << c.b.dump();

    // Without an operator the result is false even for equal operands, and an absent a does not
    // equal the empty text. An absent b still lets "!=" hold against "5". Null parameters are
    // allowed, since ${gold} is read from the database.
    EXPECT_FALSE(Scene::ConditionObjParse(Json("x"), Json("x"), std::nullopt, &parameters));
    EXPECT_FALSE(Scene::ConditionObjParse(std::nullopt, Json(""), "=", &parameters));
    EXPECT_TRUE(Scene::ConditionObjParse(Json("$${a}"), std::nullopt, "!=", &parameters));
    EXPECT_TRUE(Scene::ConditionObjParse(Json("=${gold}"), Json("150"), "=", nullptr));
}

TEST_F(SceneBranches, OneOfStopsAtTheFirstTrueCondition)
{
    // The third condition is a broken formula, so evaluating it writes an error line.
    auto branchJob = [](const char* type) {
        // The type is spliced into the text so that both runs see the same three conditions: one
        // false, one true and one broken.
        return ReadJob(std::string(R"({"type": "if", "ifs": [{"type": ")") + type + R"(", "to": "T", "jobs": [{"_cid": "j"}],
            "conds": [{"a": {"from": "1"}, "op": "=", "b": {"from": "2"}},
                      {"a": {"from": "1"}, "op": "=", "b": {"from": "1"}},
                      {"a": {"from": "=1+"}, "op": "=", "b": {"from": "1"}}]}],
            "else": {"to": "E", "jobs": [{"_cid": "e"}]}})");
    };
    {
        // The capture has to exist before the calls. No captured line after both of them means
        // that neither reached the third condition, because "1" = "1" had already settled the
        // branch.
        Platform::ConsoleCapture capture;
        EXPECT_EQ(Scene::RunSceneIfJobs(std::vector {branchJob("oneOf")}, nullptr), "T");
        EXPECT_EQ(Chosen(Scene::RunIfJobs(std::vector {branchJob("oneOf")}, nullptr)), "j;");
        EXPECT_TRUE(capture.Lines().empty());
    }
    {
        Platform::ConsoleCapture capture;
        // The first condition is false and would settle "all" at once, yet the error of the third
        // is expected exactly once. So "all" evaluates the conditions that follow a false one, and
        // only then does the else target "E" apply.
        EXPECT_EQ(Scene::RunSceneIfJobs(std::vector {branchJob("all")}, nullptr), "E");
        EXPECT_EQ(capture.Count("Expression expected."), 1u);
    }
}

TEST_F(SceneBranches, FirstJobWithBranchesDecides)
{
    const std::vector<Job> jobs = ReadJobs(R"([
        {"_cid": "none", "type": "if"},
        {"_cid": "empty", "type": "if", "ifs": [], "else": {"to": "X", "jobs": [{"_cid": "x"}]}},
        {"_cid": "third", "type": "if",
         "ifs": [{"to": "A", "conds": [{"a": {"from": "=${gold}"}, "op": "<", "b": {"from": "100"}}], "jobs": [{"_cid": "a"}]},
                 {"to": "$${name}", "conds": [{"a": {"from": "$${name}"}, "op": "=", "b": {"from": "Alice"}}],
                  "jobs": [{"_cid": "b1"}, {"_cid": "b2"}]}],
         "else": {"to": "Z", "jobs": [{"_cid": "z"}]}}
    ])");
    // An empty branch list still decides the target (its else); it does not decide the job list.
    EXPECT_EQ(Scene::RunSceneIfJobs(jobs, nullptr), "X");
    // The target is returned as written, without template evaluation.
    EXPECT_EQ(Chosen(Scene::RunIfJobs(jobs, nullptr)), "b1;b2;");
    // Leaves only the job with filled branches. Its first branch fails because 150 < 100 is false,
    // and its second holds while the name is "Alice", so the second branch's target is returned.
    const std::vector<Job> third(jobs.begin() + 2, jobs.end());
    EXPECT_EQ(Scene::RunSceneIfJobs(third, nullptr), "$${name}");
    EXPECT_EQ(Scene::RunSceneIfJobs(Render::Structs::Game::List<Job>(third), nullptr), "$${name}");

    // No branch holds: the job's else.
    ASSERT_TRUE(Db::Set("name", "Bob").has_value());
    EXPECT_EQ(Scene::RunSceneIfJobs(third, nullptr), "Z");
    EXPECT_EQ(Chosen(Scene::RunIfJobs(third, nullptr)), "z;");

    // No list, or no job with branches: nothing.
    EXPECT_EQ(Scene::RunSceneIfJobs(std::vector<Job> {}, nullptr), std::nullopt);
    EXPECT_EQ(Scene::RunSceneIfJobs(Render::Structs::Game::List<Job>(), nullptr), std::nullopt);
    EXPECT_EQ(Scene::RunSceneIfJobs(std::vector(jobs.begin(), jobs.begin() + 1), nullptr), std::nullopt);
    // The first job has no branch list and the second has an empty one. RunIfJobs skips both, so
    // even the "x" in the second job's else is not returned, although RunSceneIfJobs takes "X"
    // from the same job.
    EXPECT_EQ(Chosen(Scene::RunIfJobs(std::vector(jobs.begin(), jobs.begin() + 2), nullptr)), "none");
    EXPECT_EQ(Chosen(Scene::RunIfJobs(Render::Structs::Game::List<Job>(), nullptr)), "none");
}

TEST_F(SceneBranches, BranchWithoutConditionsAlwaysHolds)
{
    const JsonMap parameters = Parameters();
    // A "oneOf" over no conditions has no true member, but the branch is still expected to hold.
    // The second branch would hold too, as a is 5, so the result "first" also shows that branches
    // are tried in order.
    const std::vector<Job> jobs = ReadJobs(R"([
        {"type": "if", "ifs": [{"type": "oneOf", "to": "first", "conds": [], "jobs": [{"_cid": "f"}]},
                               {"to": "second", "conds": [{"a": {"from": "$${a}"}, "op": "=", "b": {"from": "5"}}]}],
         "else": {"to": "never", "jobs": [{"_cid": "n"}]}}
    ])");
    EXPECT_EQ(Scene::RunSceneIfJobs(jobs, &parameters), "first");
    EXPECT_EQ(Chosen(Scene::RunIfJobs(jobs, &parameters)), "f;");

    // Conditions see the caller's parameters.
    const std::vector<Job> byParameter = ReadJobs(R"([
        {"type": "if", "ifs": [{"to": "five", "conds": [{"a": {"from": "$${a}"}, "op": "=", "b": {"from": "5"}},
                                                         {"a": {"from": "=${a}*2"}, "op": ">", "b": {"from": "9.5"}}]}],
         "else": {"to": "other"}}
    ])");
    // With a = 5 the first condition compares "5" with "5", and the second computes 5*2 = 10,
    // which is above 9.5.
    EXPECT_EQ(Scene::RunSceneIfJobs(byParameter, &parameters), "five");
    // Created after the call with parameters, so that the count below covers only the call without
    // them.
    Platform::ConsoleCapture capture;
    // ${a} now reads as nothing, so "" = "5" is false. The logged syntax error shows that the
    // second condition was evaluated all the same.
    EXPECT_EQ(Scene::RunSceneIfJobs(byParameter, nullptr), "other");
    EXPECT_EQ(capture.Count("Syntax error."), 1u); // "=*2" without the parameter
}
