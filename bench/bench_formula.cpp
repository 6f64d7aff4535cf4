// Formula evaluation as templates use it: every formula parsed afresh and evaluated, against a
// reference expression parser doing the same with the same arithmetic formulas in the same run.
// Prints the ratio of the two (target: at most 1.0) and the cost of a set of text formulas.
#include "Numora/Numora.h"

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Written so both parsers read them the same way.
const std::vector<std::string> ArithmeticFormulas = {
    "1+2*3",
    "(1.5+2.25)*4-3/7",
    "2^10-3*(4+5)/6",
    "-(3.5*2)+10/4-1",
    "((1+2)*(3+4))/((5-6)*(7+8))",
    "100*1.05^3-12.5",
    "0.1+0.2+0.3+0.4+0.5+0.6+0.7+0.8+0.9",
    "(((((1+1)*2)+3)*4)+5)/6",
    "sqrt(2)*sqrt(8)+abs(-3)",
    "sin(0.5)^2+cos(0.5)^2",
};

const std::vector<std::string> TextFormulas = {
    "CONCATENATE(\"Level \",3+1)",
    "IF(LEN(\"player\")>3,UPPER(\"win\"),\"lose\")",
    "LEFT(\"hello world\",5)&\" \"&MID(\"abcdef\",2,3)",
    "SUBSTITUTE(\"a-b-c\",\"-\",\"+\")",
    "TEXT(1234.5,\"#,##0.00\")",
    "ROUND(7/3,2)&\"%\"",
};

void NumoraArithmetic(benchmark::State& state)
{
    Numora::Numora engine;
    double sum = 0;
    for (auto _ : state)
        for (const std::string& formula : ArithmeticFormulas)
            sum += Numora::ToNumber(engine.Parse(formula)->Evaluate());
    benchmark::DoNotOptimize(sum);
}

void ReferenceArithmetic(benchmark::State& state)
{
    mu::Parser parser;
    double sum = 0;
    for (auto _ : state)
        for (const std::string& formula : ArithmeticFormulas) {
            parser.SetExpr(formula);
            sum += parser.Eval();
        }
    benchmark::DoNotOptimize(sum);
}

void NumoraText(benchmark::State& state)
{
    Numora::Numora engine;
    std::vector<std::string> joined;
    for (const std::string& formula : TextFormulas)
        joined.push_back(Numora::Numora::JoinAmpersands(formula));
    size_t length = 0;
    for (auto _ : state)
        for (const std::string& formula : joined)
            length += Numora::ToString(engine.Parse(formula)->Evaluate()).size();
    benchmark::DoNotOptimize(length);
}

BENCHMARK(NumoraArithmetic);
BENCHMARK(ReferenceArithmetic);
BENCHMARK(NumoraText);

// Keeps the time per iteration of every run so the ratio can be printed at the end.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.iterations > 0)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto numora = reporter.times.find("NumoraArithmetic");
    auto reference = reporter.times.find("ReferenceArithmetic");
    if (numora != reporter.times.end() && reference != reporter.times.end() && reference->second > 0)
        std::printf("fresh parse-and-evaluate, engine / reference parser: %.3f (target at most 1.0)\n",
                    numora->second / reference->second);
    if (auto text = reporter.times.find("NumoraText"); text != reporter.times.end())
        std::printf("text formulas: %.0f ns per formula\n", text->second / static_cast<double>(TextFormulas.size()));
    benchmark::Shutdown();
    return 0;
}
