// Job kinds by type, the delay and repeat timers, and the nested-list runner.
#include "Render/App/StoryHarness.h"

#include <gtest/gtest.h>

namespace StoryTesting {
namespace {

using Render::Scenes::Jobs::ZoJobFactory;
using Render::Structs::Game::Job;

Job Record(const std::string& json) { return Render::Structs::RecordFromJson<Job>(Json::parse(json), "test job"); }

// Runs jobs in one empty scene with the id "s", which is the prefix of the log entries. The "prop"
// kind is replaced by a probe, so tests can use a built-in type name and still see it in the log.
class JobTest : public StoryTest {
protected:
    void SetUp() override
    {
        StoryTest::SetUp();
        // Register returns the maker it replaces. It is kept because the factory is shared between
        // tests and TearDown has to put it back.
        builtIn = ZoJobFactory::Register("prop", [] { return std::make_shared<ProbeJob>(); });
        Start(R"({"app": {"uuid": "jobs", "default_lang": "en"}, "scenes": [{"uuid": "s", "type": "stay", "seq": 0}]})");
        Frames(1);
        scene = app->currentZoScene;
    }
    void TearDown() override
    {
        ZoJobFactory::Register("prop", builtIn);
        StoryTest::TearDown();
    }
    ZoJobFactory::Maker builtIn;
    // Detach lets the call return without waiting for the list. A job without a delay has logged
    // by then, while a timed one still needs frames.
    void Run(const std::string& json) { scene->RunJobsAsync(std::vector<Job> {Record(json)}).Detach(); }
    std::shared_ptr<ZoScene> scene;
};

// Only the first letter may differ in case: "prop" and "Prop" reach the same maker, while "PROP"
// finds none and is logged without running.
TEST_F(JobTest, KindsAreFoundByTheTypeWithItsFirstLetterInEitherCase)
{
    Platform::ConsoleCapture console;
    EXPECT_EQ(ZoJobFactory::GetJobName("prop"), "Render.Scenes.Jobs.PropJob.ZoPropJob");
    Run(R"({"type": "prop", "name": "lower"})");
    Run(R"({"type": "Prop", "name": "upper"})");
    Run(R"({"type": "PROP", "name": "shout"})");
    EXPECT_EQ(Log(), (std::vector<std::string> {"s:lower", "s:upper"}));
    EXPECT_TRUE(console.Contains("Cannot create new job named PROP"));
    Run(R"({"type": "scene", "for": "nothing"})");
    EXPECT_FALSE(console.Contains("Cannot create new job named scene"));
}

TEST_F(JobTest, DelayAndRepeatAreReadFromTheirTexts)
{
    struct Case {
        const char* json;
        float delay;
        int repeat;
    };
    // The delay text is in milliseconds and the result in seconds, so "1500" gives 1.5. A repeat
    // of "2.7" is cut to 2, "-5" becomes 0 and "-1" stays as endless. "3000000000" does not fit an
    // int and becomes endless as well.
    const std::vector<Case> cases = {
        {R"({"type": "probe"})", 0, 0},
        {R"({"type": "probe", "delay": "abc", "repeat": "-5"})", 0, 0},
        {R"({"type": "probe", "delay": "1500", "repeat": "2.7"})", 1.5f, 2},
        {R"({"type": "probe", "repeat": "-1"})", 0, -1},
        {R"({"type": "probe", "repeat": "3000000000"})", 0, -1},
    };
    for (const Case& each : cases) {
        auto job = std::dynamic_pointer_cast<ZoJob>(ZoJobFactory::NewJob(Record(each.json)));
        ASSERT_TRUE(job) << each.json;
        EXPECT_FLOAT_EQ(job->Delay(), each.delay) << each.json;
        EXPECT_EQ(job->Repeat(), each.repeat) << each.json;
    }
    // Unreadable text is treated differently in the two fields: a delay of "abc" counts as 0, but
    // a repeat of "abc" throws.
    EXPECT_THROW((void)ZoJobFactory::NewJob(Record(R"({"type": "probe", "repeat": "abc"})")), std::exception);
}

TEST_F(JobTest, TimedJobsRunOnTheScenesTimersWithoutHoldingTheList)
{
    Run(R"({"type": "probe", "name": "timed", "delay": "1000", "repeat": "3"})");
    Run(R"({"type": "probe", "name": "after"})");
    EXPECT_EQ(Log(), std::vector<std::string> {"s:after"}) << "the list does not wait for a timed job";
    // The delay of 1000 ms is 60 frames, so 59 frames stay just short of it and two more go just
    // past it.
    Frames(59);
    EXPECT_EQ(Count("s:timed"), 0u);
    Frames(2);
    EXPECT_EQ(Count("s:timed"), 1u) << "the first run waits its delay";
    // This makes 261 frames, about 4.35 s, which is past the runs due at 1, 2, 3 and 4 s.
    Frames(200);
    EXPECT_EQ(Count("s:timed"), 4u) << "repeat 3 runs four times";
}

TEST_F(JobTest, ManyRepeatsAreSpacedAtLeastAFrameApart)
{
    // 5 ms is shorter than a frame of about 16.7 ms. Without a lower limit all 21 runs would be
    // due after 105 ms, well within the first ten frames.
    Run(R"({"type": "probe", "name": "fast", "delay": "5", "repeat": "20"})");
    Frames(10);
    EXPECT_LE(Count("s:fast"), 11u);
    Frames(30);
    EXPECT_EQ(Count("s:fast"), 21u);
}

TEST_F(JobTest, EndlessTimersStopWhenTheSceneIsRecycled)
{
    Run(R"({"type": "probe", "name": "tick", "repeat": "-1", "delay": "100"})");
    Run(R"({"type": "probe", "name": "off", "repeat": "-1", "isActive": "false"})");
    // 30 frames are about 500 ms, so the fifth run falls right on the edge and only four are
    // required.
    Frames(30);
    const size_t ticks = Count("s:tick");
    EXPECT_GE(ticks, 4u);
    EXPECT_EQ(scene->TimerCount(), 1u) << "an inactive job gets no timer";
    scene->RecycleOrClear();
    // A timer that was still alive would add about five runs in this time.
    Frames(30);
    EXPECT_EQ(Count("s:tick"), ticks);
    EXPECT_EQ(Count("s:off"), 0u);
}

// The factory's runner catches the failure of a single job, so the third job still runs after the
// second has failed.
TEST_F(JobTest, ANestedListLogsAFailingJobAndRunsTheRest)
{
    Platform::ConsoleCapture console;
    const std::vector<Job> jobs = {Record(R"({"type": "probe", "name": "first"})"), Record(R"({"type": "fail", "name": "second"})"),
                                   Record(R"({"type": "probe", "name": "third"})")};
    ZoJobFactory::RunJobsAsync(scene, jobs, "element", {}).Detach();
    EXPECT_EQ(Log(), (std::vector<std::string> {"s:first", "s:third"}));
    EXPECT_EQ(console.Count("job second failed"), 1u);
}

// The scene's own runner differs from the nested one: the failure ends the whole list, so "third"
// does not run.
TEST_F(JobTest, ASceneListStopsAtAFailingJob)
{
    Platform::ConsoleCapture console;
    scene->RunJobsAsync(std::vector<Job> {Record(R"({"type": "probe", "name": "first"})"),
                                          Record(R"({"type": "fail", "name": "second"})"),
                                          Record(R"({"type": "probe", "name": "third"})")})
        .Detach();
    EXPECT_EQ(Log(), std::vector<std::string> {"s:first"});
    EXPECT_TRUE(console.Contains("RunJobs failed : job second failed"));
}

TEST_F(JobTest, PackPropsLieOverTheScenesPropsAndTheHashKeyNamesTheScene)
{
    Job job = Record(R"({"_cid": "j1", "type": "probe"})");
    Render::Structs::Game::AppPack pack;
    pack.__props = Render::Structs::Game::JsonMap {{"a", Json(2)}};
    // The pack has to be on the record before NewJob, because the job is made from that record.
    job.__pack = pack;
    auto made = std::dynamic_pointer_cast<ZoJob>(ZoJobFactory::NewJob(job));
    EXPECT_EQ(made->GetMergedProps(*scene).at("a"), Json(2));
    // The key is the scene id followed by the job id, "s" + "j1"; without a scene the job id
    // stands alone.
    EXPECT_EQ(made->GetHashKey(scene.get()), "sj1");
    EXPECT_EQ(made->GetHashKey(nullptr), "j1");
}

} // namespace
} // namespace StoryTesting
