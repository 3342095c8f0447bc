#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pelikon::bench {

// Seconds per iteration of each benchmark, kept for the summary after the console report.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
                auto& [sum, count] = totals[run.run_name.function_name];
                sum += run.real_accumulated_time / double(run.iterations);
                ++count;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Mean over the repetitions, when --benchmark_repetitions asks for several.
    double seconds(const std::string& name) const {
        const auto it = totals.find(name);
        return it == totals.end() ? 0.0 : it->second.first / it->second.second;
    }

  private:
    std::map<std::string, std::pair<double, int>> totals;
};

}  // namespace pelikon::bench
