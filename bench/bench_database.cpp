// The save file write and the typed database access by key, each against its bare baseline in the
// same run:
// - LocalDb::Save of a "sys" database of 10,000 rows (save slots with snapshots, CG rows with their
//   database copies) against dump(2) of the same document plus the same flushed write and rename;
// - Db::Set and Db::Get by key on a game database of 1,000 tables against writing and reading the
//   same value straight in the row's JSON object.
#include "Render/Database/LocalDb.h"
#include "Render/Models/Db.h"
#include "Render/Structs/RecordJson.h"

#include "BenchRatio.h"
#include "BenchFiles.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace {

using Render::Database::Json;
using Render::Database::LocalDb;
using Render::Models::Db;

std::filesystem::path Folder()
{
    // A local static: the path is asked for once, and set-up, baseline and the final clean-up then
    // work on the same folder.
    static const std::filesystem::path folder = Bench::TemporaryPath("db");
    return folder;
}

// The seed makes the copies differ: seed 7 gives the five rows gold 8 to 12.
Json SmallApp(int seed)
{
    Json base = Json::array();
    for (int i = 1; i <= 5; ++i)
        base.push_back({{"id", i}, {"gold", seed + i}, {"name", "hero " + std::to_string(i)}, {"ratio", 0.25 * i}});
    // In this JSON library a braced list of pairs that each start with a string becomes an object.
    // Json::array around the rows says that the outer list is an array even when it holds a single
    // row.
    return {{"db", {{"base", base}, {"flags", Json::array({{{"id", 1}, {"seen", true}}})}}},
            {"game_log", Json::array({{{"id", 1}, {"content", "a line of the backlog"}}})}};
}

// 5,000 save rows with a snapshot, 4,899 CG rows with their database copies, the settings row and
// 100 backlog rows: 10,000 rows.
void FillSysDatabase()
{
    // Plain ASCII that needs no escaping; over 5,000 rows the snapshots alone come to 5,000 x
    // 2,048 bytes, about 10 MB of the saved text.
    const std::string snapshot(2048, 'Q');
    Json saves = Json::array();
    for (int i = 0; i < 5000; ++i)
        saves.push_back({{"currentSceneUuid", "scene-" + std::to_string(i)}, {"snapshot", snapshot},
                         {"key", std::to_string(i)}, {"app", SmallApp(i)}, {"sounds", nullptr},
                         {"created_at", "2026-03-01T18:04:05.1234567+08:00"},
                         {"updated_at", "2026-03-01T18:04:05.1234567+08:00"}});
    Json cgs = Json::array();
    // The id counts from 1 and the uuid from 0: the first row has id "1" and uuid "cg-0".
    for (int i = 0; i < 4899; ++i)
        cgs.push_back({{"id", std::to_string(i + 1)}, {"uuid", "cg-" + std::to_string(i)}, {"name", nullptr},
                       {"elements", Json::array()}, {"app", SmallApp(i)}, {"unlock", true}});
    Json log = Json::array();
    for (int i = 0; i < 100; ++i)
        log.push_back({{"id", i + 1}, {"content", "line " + std::to_string(i)}});
    // The large arrays are moved into the document, since copying them would hold the rows in
    // memory twice for a while.
    auto sys = std::make_shared<Json>(Json {{"save", std::move(saves)},
                                            {"env", Json::array({{{"id", 1}, {"language", "en"}}})},
                                            {"cg", std::move(cgs)},
                                            {"game_log", std::move(log)}});
    LocalDb::Set("sys", sys);
}

void Prepare()
{
    // Every benchmark function calls Prepare, and the library may call one function several times
    // while it looks for an iteration count. The flag keeps the databases from being rebuilt on
    // those calls.
    static bool done = false;
    if (done)
        return;
    done = true;
    std::filesystem::create_directories(Folder());
    LocalDb::SetPersistentDataPath(Folder());
    LocalDb::Init("bench");
    // Runs after Init, so that the generated rows are what "sys" holds when the benchmarks start.
    FillSysDatabase();

    std::string schema = "{\"db\":{";
    // Each table gets one integer column, gold, limited to 0 to 1,000,000, and one default row
    // with id 1. The values written by the benchmarks, 0 to 999, stay within that range.
    for (int i = 0; i < 1000; ++i) {
        if (i)
            schema += ',';
        schema += "\"table" + std::to_string(i) +
                  "\":{\"items\":{\"properties\":{\"gold\":{\"type\":\"integer\",\"minimum\":0,\"maximum\":1000000}}},"
                  "\"default\":[{\"id\":1,\"gold\":0}]}";
    }
    schema += "}}";
    auto root = Render::Structs::ReadRoot(schema, "bench");
    Db::SetMainThreadInvoker([](std::function<void()>) {}); // the refresh itself is not measured
    Db::Install(*root->db, true);
}

// The same flushed write and rename as the save file, done by hand.
void WriteAndRename(const std::filesystem::path& path, const std::string& text)
{
    // The temporary file lies beside the target, so the rename stays within one file system and
    // replaces the old file in one step.
    const std::filesystem::path temporary = path.string() + ".tmp";
    int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    size_t written = 0;
    // write may take fewer bytes than offered; the loop goes on from the first byte not yet
    // written.
    while (written < text.size()) {
        const ssize_t n = ::write(descriptor, text.data() + written, text.size() - written);
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    ::fsync(descriptor);
    ::close(descriptor);
    // Comes after fsync, so the text is flushed before the final name points to it.
    std::rename(temporary.c_str(), path.c_str());
}

void BM_LocalDbSave(benchmark::State& state)
{
    Prepare();
    for (auto _ : state)
        if (!LocalDb::Save("sys"))
            state.SkipWithError("save failed");
}

void BM_DumpWriteRename(benchmark::State& state)
{
    Prepare();
    const auto sys = LocalDb::Get("sys");
    const std::filesystem::path path = Folder() / "baseline-sys";
    for (auto _ : state) {
        // The text is dumped inside the loop because serialising is part of what a save costs. It
        // starts with the UTF-8 byte order mark, and the replace handler puts a replacement
        // character where a string is not valid UTF-8, where the default would throw.
        std::string text = "\xEF\xBB\xBF" + sys->dump(2, ' ', false, Json::error_handler_t::replace);
        WriteAndRename(path, text);
    }
}

void BM_DbSet(benchmark::State& state)
{
    Prepare();
    int value = 0;
    // Incrementing first gives 1, 2, up to 999, then 0, so two calls in a row never set the same
    // value.
    for (auto _ : state)
        benchmark::DoNotOptimize(Db::Set("db.table500.gold.1", ++value % 1000));
}

void BM_DbSetDuringReplay(benchmark::State& state)
{
    Prepare();
    int value = 0;
    // The same key and values as BM_DbSet; the third argument is the one difference between the
    // two.
    for (auto _ : state)
        benchmark::DoNotOptimize(Db::Set("db.table500.gold.1", ++value % 1000, true));
}

void BM_RowWrite(benchmark::State& state)
{
    Prepare();
    // Uses table501, so the direct writes do not touch the row that the Db benchmarks work on. The
    // row is looked up before the loop, which leaves one member lookup and one assignment to be
    // timed.
    Json& row = (*LocalDb::Get("db"))["table501"][0];
    int value = 0;
    for (auto _ : state) {
        row["gold"] = ++value % 1000;
        benchmark::DoNotOptimize(row);
    }
}

void BM_DbGet(benchmark::State& state)
{
    Prepare();
    for (auto _ : state)
        benchmark::DoNotOptimize(Db::Get("db.table500.gold.1"));
}

void BM_RowRead(benchmark::State& state)
{
    Prepare();
    const Json& row = (*LocalDb::Get("db"))["table501"][0];
    for (auto _ : state) {
        // The number is copied out, not just referred to, so the baseline includes making a value.
        // On a const object at() throws if the key is missing, where operator[] would be
        // undefined.
        Json value = row.at("gold");
        benchmark::DoNotOptimize(value);
    }
}

// The names registered here are the strings that main passes to ratio.
BENCHMARK(BM_DumpWriteRename)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalDbSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowWrite);
BENCHMARK(BM_DbSet);
BENCHMARK(BM_DbSetDuringReplay);
BENCHMARK(BM_RowRead);
BENCHMARK(BM_DbGet);


} // namespace

int main(int argc, char** argv)
{
    Bench::RatioReporter reporter;
    if (!Bench::RunBenchmarks(argc, argv, reporter))
        return 1;
    // Prints nothing when the reporter has no ratio for the pair, so a run filtered to a few
    // benchmarks still ends normally.
    auto ratio = [&](const char* name, const char* baseline, double target) {
        if (auto value = reporter.Ratio(name, baseline))
            std::printf("%-20s %7.2f x %-20s (target %.1f x)\n", name, *value, baseline, target);
    };
    std::printf("\nAgainst the bare baseline of the same run:\n");
    ratio("BM_LocalDbSave", "BM_DumpWriteRename", 1.5);
    ratio("BM_DbSet", "BM_RowWrite", 10);
    ratio("BM_DbSetDuringReplay", "BM_RowWrite", 10);
    ratio("BM_DbGet", "BM_RowRead", 10);
    std::filesystem::remove_all(Folder());
    return 0;
}
