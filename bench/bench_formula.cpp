// Formula evaluation as templates use it: every formula parsed afresh and evaluated, against a
// reference expression parser doing the same with the same arithmetic formulas in the same run.
// Prints the ratio of the two (target: at most 1.0) and the cost of a set of text formulas.
#include "Numora/Numora.h"

#include "BenchRatio.h"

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


} // namespace

int main(int argc, char** argv)
{
    Bench::RatioReporter reporter;
    if (!Bench::RunBenchmarks(argc, argv, reporter))
        return 1;
    reporter.PrintRatio("fresh parse-and-evaluate, engine / reference parser", "NumoraArithmetic",
                        "ReferenceArithmetic", 1.0);
    if (auto seconds = reporter.Seconds("NumoraText"))
        std::printf("text formulas: %.0f ns per formula\n", *seconds * 1e9 / static_cast<double>(TextFormulas.size()));
    return 0;
}
