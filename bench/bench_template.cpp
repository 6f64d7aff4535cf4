// "$" templates as scenes use them: three database paths (a short key, a table key and a full key)
// substituted into a text, against a plain fmt::format of the same values in the same run. Prints
// the ratio of the two (target: at most 5), and the share of the three database reads.
#include "Render/Database/LocalDb.h"
#include "Render/Models/Db.h"
#include "Render/Models/TypeString.h"
#include "Render/Structs/RecordJson.h"

#include "BenchRatio.h"
#include "BenchFiles.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace {

using Render::Models::Db;
using Render::Models::TypeString;

constexpr std::string_view Description = R"({"db": {
  "base": {"items": {"properties": {"gold": {"type": "integer"}, "name": {"type": "string"}}},
           "default": [{"id": 1, "gold": 150, "name": "Alice"}]},
  "hero": {"items": {"properties": {"hp": {"type": "integer"}}},
           "default": [{"id": 1, "hp": 10}, {"id": 2, "hp": 20}, {"id": 3, "hp": 30}]}
}})";

constexpr std::string_view Template = "$Gold: ${gold}, HP: ${hero.hp}, third: ${db.hero.hp.3}!";

void TemplateThreePaths(benchmark::State& state)
{
    size_t length = 0;
    for (auto _ : state)
        length += TypeString::Stringlize(Template).size();
    benchmark::DoNotOptimize(length);
}

void FormatThreeValues(benchmark::State& state)
{
    const long long gold = 150;
    const long long hp = 10;
    const long long third = 30;
    size_t length = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gold);
        length += fmt::format("Gold: {0}, HP: {1}, third: {2}!", gold, hp, third).size();
    }
    benchmark::DoNotOptimize(length);
}

// The three reads alone: the part of the template's time that the database takes.
void DatabaseReadsAlone(benchmark::State& state)
{
    size_t n = 0;
    for (auto _ : state) {
        n += Db::Get("gold")->is_null();
        n += Db::Get("hero.hp")->is_null();
        n += Db::Get("db.hero.hp.3")->is_null();
    }
    benchmark::DoNotOptimize(n);
}
BENCHMARK(DatabaseReadsAlone);
BENCHMARK(FormatThreeValues);
BENCHMARK(TemplateThreePaths);


} // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path folder = Bench::TemporaryPath("template");
    std::filesystem::create_directories(folder);
    Render::Database::LocalDb::SetPersistentDataPath(folder);
    Render::Database::LocalDb::Init("bench");
    auto root = Render::Structs::ReadRoot(Description, "bench game");
    if (!root || !root->db) {
        std::fprintf(stderr, "the benchmark's description did not read\n");
        return 1;
    }
    Db::Install(*root->db, true);
    const std::string check = TypeString::Stringlize(Template);
    if (check != "Gold: 150, HP: 10, third: 30!") {
        std::fprintf(stderr, "the template gave \"%s\"\n", check.c_str());
        return 1;
    }

    Bench::RatioReporter reporter;
    if (!Bench::RunBenchmarks(argc, argv, reporter))
        return 1;
    reporter.PrintRatio("\"$\" template with three database paths / fmt::format of the same values",
                        "TemplateThreePaths", "FormatThreeValues", 5);
    if (auto ratio = reporter.Ratio("DatabaseReadsAlone", "FormatThreeValues"))
        std::printf("the three database reads alone: %.2f x fmt::format\n", *ratio);
    Render::Database::LocalDb::Singleton().Destroy();
    std::filesystem::remove_all(folder);
    return 0;
}
