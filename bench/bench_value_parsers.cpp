// The value readers of the game description and the colour reader, against strtod on the same
// texts. Prints each reader's time per text as a ratio to strtod's, measured in the same run.
#include "Render/Utils/Color.h"
#include "Render/Utils/Int32.h"
#include "Render/Utils/Number.h"

#include "BenchRatio.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Plain numbers mixed with units, leading letters, a value beyond 32 bits, an empty text and one
// without digits. strtod gives up at the first character of "w=12.5px" and returns 0, so on such
// texts the baseline does very little work.
const std::vector<std::string>& NumberTexts()
{
    static const std::vector<std::string> texts{"12", "-300", "12.5", "w=12.5px", "0.6", "1920", "x-12y3",
                                                "99999999999", "3.14159", "", "abc", "1,5"};
    return texts;
}

// Repeat counts as editors write them (the conversion raises on other texts, which is not the
// path worth timing).
const std::vector<std::string>& RepeatTexts()
{
    // "2147483648" is one more than the largest 32-bit integer and "1e12" lies far beyond it, so
    // the limits are exercised as well as the ordinary counts.
    static const std::vector<std::string> texts{"3", "-1", "0", "12.5", "1e12", " 7 ", "", "1,000", "2147483648"};
    return texts;
}

// None of these starts with a number, so strtod converts nothing here. The colour ratio therefore
// compares a full parse with a call that stops at once, and is best followed over time, not set
// beside the number ratios.
const std::vector<std::string>& ColorTexts()
{
    static const std::vector<std::string> texts{"#fa0", "#FFAA00", "#0a0b0c", "rgba(10, 20, 30, 0.5)",
                                                "rgb(1 2 3)", "hsl(120, 50, 50)", "#GGGGGG"};
    return texts;
}

// The loop shared by all the benchmarks: one iteration reads the whole list once. Two benchmarks
// can be compared only if they are given the same list. DoNotOptimize keeps the compiler from
// dropping reads whose results are unused.
template <class Read>
void OverTexts(benchmark::State& state, const std::vector<std::string>& texts, Read read)
{
    for (auto _ : state)
        for (const std::string& text : texts)
            benchmark::DoNotOptimize(read(text));
    // Counts texts, not passes: 1,000 iterations over the 12 number texts make 12,000 items.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * texts.size()));
}

double Strtod(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

void BM_StrtodNumbers(benchmark::State& state) { OverTexts(state, NumberTexts(), Strtod); }
void BM_NumberFromString(benchmark::State& state) { OverTexts(state, NumberTexts(), Render::Utils::Number::FromString); }
void BM_NumberFromLimitString(benchmark::State& state)
{
    OverTexts(state, NumberTexts(), Render::Utils::Number::FromLimitString);
}
void BM_LongFromString(benchmark::State& state) { OverTexts(state, NumberTexts(), Render::Utils::Long::FromString); }
void BM_FloatFromString(benchmark::State& state) { OverTexts(state, NumberTexts(), Render::Utils::Float::FromString); }
void BM_Int32RepeatLimits(benchmark::State& state)
{
    OverTexts(state, RepeatTexts(), [](const std::string& text) {
        return Render::Utils::Int32::ConvertToIntWithRepeatLimits(text);
    });
}
void BM_StrtodRepeats(benchmark::State& state) { OverTexts(state, RepeatTexts(), Strtod); }
void BM_StrtodColors(benchmark::State& state) { OverTexts(state, ColorTexts(), Strtod); }
void BM_ColorToRGBAObj(benchmark::State& state)
{
    // Handing back the red channel alone is enough to keep the result in use.
    OverTexts(state, ColorTexts(), [](const std::string& text) { return Render::Utils::Color::ToRGBAObj(text).r; });
}

// The function names registered here are the strings that main looks up, so both have to change
// together.
BENCHMARK(BM_StrtodNumbers);
BENCHMARK(BM_NumberFromString);
BENCHMARK(BM_NumberFromLimitString);
BENCHMARK(BM_LongFromString);
BENCHMARK(BM_FloatFromString);
BENCHMARK(BM_StrtodRepeats);
BENCHMARK(BM_Int32RepeatLimits);
BENCHMARK(BM_StrtodColors);
BENCHMARK(BM_ColorToRGBAObj);

} // namespace

int main(int argc, char** argv)
{
    Bench::RatioReporter reporter;
    if (!Bench::RunBenchmarks(argc, argv, reporter))
        return 1;
    // Prints one line per reader; 2.00 means twice the time of strtod. Nothing is printed when the
    // reporter has no ratio for the pair.
    auto ratio = [&](const char* name, const char* baseline) {
        if (auto value = reporter.Ratio(name, baseline))
            std::printf("%-26s %6.2f x %s\n", name, *value, baseline);
    };
    std::printf("\nTime per text against strtod on the same texts:\n");
    // Each reader is paired with the strtod run over its own list: numbers here, then repeat
    // counts and colours.
    for (const char* name : {"BM_NumberFromString", "BM_NumberFromLimitString", "BM_LongFromString",
                             "BM_FloatFromString"})
        ratio(name, "BM_StrtodNumbers");
    ratio("BM_Int32RepeatLimits", "BM_StrtodRepeats");
    ratio("BM_ColorToRGBAObj", "BM_StrtodColors");
    return 0;
}
