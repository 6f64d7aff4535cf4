// The "save" command end to end on the headless clock, over a game table of 1,000 rows: the command
// (picture, snapshot and the state taken at once) and its write 500 ms later, with the frames of the
// wait measured alone and taken out, against the screenshot, the snapshot, the slot's row and the
// save file each run alone in the same run (target: at most 1.2 times their sum).
#include "Render/App/App.h"
#include "Render/Database/LocalDb.h"
#include "Render/Models/Db.h"
#include "Render/Scenes/Jobs/ZoJobFactory.h"
#include "Render/Scenes/ZoScene/ZoScene.h"
#include "Render/Structs/RecordJson.h"

#include "Platform/Core/Engine.h"
#include "Platform/Scene/Screen.h"

#include "BenchRatio.h"
#include "BenchStory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

using Render::Models::Db;
using Render::Models::Json;

constexpr int RowCount = 1000;
// 500 ms of headless frames, and one more for the write.
constexpr int WaitFrames = 31;

// Builds the game as JSON and puts it through ReadRoot, the reader of real descriptions. It has
// one scene, "s1", and a table "rows" with ids 1 to 1000; id 3, for example, gets score 21 and
// name "row 3".
Render::Structs::Game::Root Description()
{
    Json game = {{"app", {{"uuid", "bench-sys"}, {"default_lang", "en"}}},
                 {"scenes", Json::array({{{"uuid", "s1"}, {"type", "stay"}, {"seq", 0}}})}};
    Json rows = Json::array();
    for (int id = 1; id <= RowCount; ++id)
        rows.push_back({{"id", id}, {"score", id * 7}, {"name", "row " + std::to_string(id)}});
    game["db"] = {{"rows",
                   {{"properties", {{"score", {{"type", "integer"}, {"default", 0}}}, {"name", {{"type", "string"}}}}},
                    {"default", rows}}}};
    return *Render::Structs::ReadRoot(game.dump(), "bench game");
}

// The started game that the benchmarks work on. The data folder and the screen size are set before
// Start, so the first scene already runs with both.
struct SysRun : Bench::StoryRun {
    SysRun()
    {
        Bench::UseDataFolder("sys");
        Platform::Scene::Screen::SetSize(1920, 1080);
        Start(Description(), 2);
    }
    // Looks the scene up afresh at each call instead of keeping a reference. It needs a started
    // app with a current scene.
    Render::Scenes::ZoScene& Scene() const { return *app->currentZoScene; }
};

// The one game of the process, built at the first call and shared by the benchmarks below. They
// call it ahead of their loops, so its start is not timed, and what one benchmark saves is still
// there for the next.
SysRun& Run()
{
    static SysRun run;
    return run;
}

// Times the whole command: the job is described once, then made and executed in each pass. The
// frames run inside the loop because the write comes only after the delay; without them a pass
// would end before its own write. Their cost is measured again in WaitAlone and subtracted in
// main.
void SaveCommand(benchmark::State& state)
{
    SysRun& run = Run();
    Render::Structs::Game::Job job;
    job.type = std::string("sys");
    job.command = std::string("save");
    Render::Structs::Game::JobArgs args;
    args.key = std::string("slot1");
    job.args = args;
    for (auto _ : state) {
        Render::Scenes::Jobs::ZoJobFactory::NewJob(job)->Execute(run.Scene());
        run.engine.RunFrames(WaitFrames);
    }
    // Looked up once after the loop, outside the timing, so that a command that wrote nothing is
    // marked as failed instead of passing for a fast one.
    if (!Db::GetSaveByKey("slot1"))
        state.SkipWithError("the save command wrote no slot");
}

// Has to run the same number of frames as SaveCommand, or the subtraction in main would take out
// too much or too little.
void WaitAlone(benchmark::State& state)
{
    SysRun& run = Run();
    for (auto _ : state)
        run.engine.RunFrames(WaitFrames);
}

void CaptureAlone(benchmark::State& state)
{
    SysRun& run = Run();
    for (auto _ : state)
        run.Scene().CaptureScreenshot("screenshot");
}

void SnapshotAlone(benchmark::State& state)
{
    SysRun& run = Run();
    // The snapshot is fetched by this name, so a screenshot is taken under it first, ahead of the
    // timed loop.
    run.Scene().CaptureScreenshot("screenshot");
    for (auto _ : state)
        benchmark::DoNotOptimize(run.Scene().GetCaptureScreenshot("screenshot"));
}

void RowAlone(benchmark::State& state)
{
    // Called only for its effect: the game must have been started before a row is saved.
    Run();
    for (auto _ : state)
        Db::Save("slot1", {});
}

void FileAlone(benchmark::State& state)
{
    Run();
    for (auto _ : state)
        benchmark::DoNotOptimize(Render::Database::LocalDb::Save("sys"));
}

} // namespace

int main(int argc, char** argv)
{
    using Function = void (*)(benchmark::State&);
    // The names double as keys: main asks the reporter for times by the same strings, so a renamed
    // entry must be renamed below too.
    const std::pair<const char*, Function> runs[] = {{"SaveCommand", SaveCommand},   {"WaitAlone", WaitAlone},
                                                     {"CaptureAlone", CaptureAlone}, {"SnapshotAlone", SnapshotAlone},
                                                     {"RowAlone", RowAlone},         {"FileAlone", FileAlone}};
    for (const auto& [name, function] : runs)
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->Repetitions(3);
    Bench::RatioReporter reporter;
    if (!Bench::RunBenchmarks(argc, argv, reporter))
        return 1;
    double parts = 0;
    // A part without a time counts as zero. If none of the four ran, the sum stays 0 and the check
    // below prevents a division by it.
    for (const char* name : {"CaptureAlone", "SnapshotAlone", "RowAlone", "FileAlone"})
        parts += reporter.Seconds(name).value_or(0);
    const auto save = reporter.Seconds("SaveCommand"), wait = reporter.Seconds("WaitAlone");
    // With a save of 30 ms, a wait of 6 ms and parts of 20 ms in total, this prints (30 - 6) / 20
    // = 1.20.
    if (save && wait && parts > 0)
        std::printf("save command without its wait vs screenshot, snapshot, row and file alone: %.2f x (target: at "
                    "most 1.2)\n",
                    (*save - *wait) / parts);
    return 0;
}
