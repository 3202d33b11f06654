/*
 * Prints benchmark results as usual and then how many times longer one benchmark took than
 * another. ReportRuns stores a time for each function and argument as results arrive; Finalize,
 * called after the last, divides the stored times pair by pair.
 */
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace rlc::bench {

/// Console output followed by the ratio of each benchmark's median time to its reference's, argument by argument.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    /// Takes (benchmark, reference) pairs of benchmark function names.
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs)
        : m_pairs(std::move(pairs))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // Means and deviations are passed over; a benchmark without repetitions has no median, so
        // its single run stands in.
        for (const Run& run : runs)
            if (run.aggregate_name == "median" || (run.run_type == Run::RT_Iteration && run.repetitions <= 1))
                m_medians[run.run_name.function_name][run.run_name.args] = run.GetAdjustedRealTime();
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // A benchmark filtered out has no stored times and prints no ratio.
        for (const auto& [name, reference] : m_pairs)
            for (const auto& [args, time] : m_medians[name]) {
                const auto found = m_medians[reference].find(args);
                if (found != m_medians[reference].end())
                    std::printf("ratio %s%s%s / %s = %.4g\n", name.c_str(), args.empty() ? "" : "/", args.c_str(),
                                reference.c_str(), time / found->second);
            }
    }

private:
    std::vector<std::pair<std::string, std::string>> m_pairs;
    // Times are in each run's own unit, so both of a pair must share it: 2 ms against 500 us would
    // give 0.004, not 4.
    std::map<std::string, std::map<std::string, double>> m_medians;
};

} // namespace rlc::bench
