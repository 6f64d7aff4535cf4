#pragma once
// Shared by the benchmark programs: keeps the fastest time per iteration of every run, by name,
// so a program can print its result as a ratio against a baseline measured in the same run.
// Names are the function name plus "/args" for benchmarks with arguments ("LayoutParagraph/0").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The fastest repetition counts: the machine may be shared, and noise only ever adds time.
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0)
                continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            auto [slot, added] = m_seconds.emplace(name, seconds);
            if (!added)
                slot->second = std::min(slot->second, seconds);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds per iteration of the named benchmark, when it ran.
    [[nodiscard]] std::optional<double> Seconds(const std::string& name) const
    {
        auto found = m_seconds.find(name);
        if (found == m_seconds.end())
            return std::nullopt;
        return found->second;
    }

    [[nodiscard]] std::optional<double> Ratio(const std::string& name, const std::string& baseline) const
    {
        auto a = Seconds(name), b = Seconds(baseline);
        if (!a || !b || *b <= 0)
            return std::nullopt;
        return *a / *b;
    }

    // "label: 1.23 x (target: at most 2)" when both runs are known.
    void PrintRatio(const char* label, const std::string& name, const std::string& baseline, double target) const
    {
        if (auto ratio = Ratio(name, baseline))
            std::printf("%s: %.2f x (target: at most %g)\n", label, *ratio, target);
    }

    // The named benchmark's time per iteration as a share of one frame (see PrintFrameShare), with the line
    // ended, when it ran.
    void PrintFrameShare(const std::string& label, const std::string& name, double targetShare) const;

private:
    std::map<std::string, double> m_seconds;
};

// One frame at 60 fps.
inline constexpr double FrameBudgetMs = 1000.0 / 60.0;

// "label: 1.234 ms = 7.40% of the 16.7 ms frame budget (target: at most 10%) OK" (or OVER), with no
// line end, so the caller can add to the line. `targetShare` is the allowed share of the budget.
inline void PrintFrameShare(const std::string& label, double ms, double targetShare)
{
    const double ratio = ms / FrameBudgetMs;
    std::printf("%s: %.3f ms = %.2f%% of the %.1f ms frame budget (target: at most %g%%) %s", label.c_str(), ms,
                ratio * 100.0, FrameBudgetMs, targetShare * 100.0, ratio <= targetShare ? "OK" : "OVER");
}

inline void RatioReporter::PrintFrameShare(const std::string& label, const std::string& name, double targetShare) const
{
    if (auto seconds = Seconds(name)) {
        Bench::PrintFrameShare(label, *seconds * 1000.0, targetShare);
        std::printf("\n");
    }
}

// Runs the benchmarks registered so far with the options of the command line, reporting to `reporter`,
// then shuts the library down. False, after the library has named it, when an option is not known.
[[nodiscard]] inline bool RunBenchmarks(int argc, char** argv, RatioReporter& reporter)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}

} // namespace Bench
