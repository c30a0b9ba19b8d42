#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace tovik::bench {

// Keeps each repetition's time per iteration, by benchmark and arguments, for the
// ratio of the fastest repetitions: other work on the machine only ever adds time, and
// single runs are noisy.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) {
                times[run.run_name.function_name + "/" + run.run_name.args].push_back(run.GetAdjustedRealTime());
                cpuTimes[run.run_name.function_name + "/" + run.run_name.args].push_back(run.GetAdjustedCPUTime());
                for (const auto& [counter, value] : run.counters)
                    counters[run.run_name.function_name + "/" + run.run_name.args][counter].push_back(value.value);
            }
    }
    // "BM_Name/args", or "BM_Name/" for a benchmark without arguments.
    double fastest(const std::string& name) {
        const std::vector<double>& all = times[name];
        return all.empty() ? 0 : *std::min_element(all.begin(), all.end());
    }
    // The least CPU time of the calling thread per iteration among the repetitions.
    double fastestCpu(const std::string& name) {
        const std::vector<double>& all = cpuTimes[name];
        return all.empty() ? 0 : *std::min_element(all.begin(), all.end());
    }
    // The median of the repetitions, where a difference of two times is compared.
    double median(const std::string& name) {
        std::vector<double> all = times[name];
        if (all.empty()) return 0;
        std::nth_element(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(all.size() / 2), all.end());
        return all[all.size() / 2];
    }
    // The median of the repetitions' values of a counter, for a ratio that a benchmark
    // measures within each repetition.
    double medianCounter(const std::string& name, const std::string& counter) {
        std::vector<double> all = counters[name][counter];
        if (all.empty()) return 0;
        std::nth_element(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(all.size() / 2), all.end());
        return all[all.size() / 2];
    }
    // The mean of the repetitions' values of a counter, for a growth that each adds to.
    double meanCounter(const std::string& name, const std::string& counter) {
        const std::vector<double>& all = counters[name][counter];
        return all.empty() ? 0 : std::accumulate(all.begin(), all.end(), 0.0) / static_cast<double>(all.size());
    }
    // The least of the repetitions' values of a counter.
    double leastCounter(const std::string& name, const std::string& counter) {
        const std::vector<double>& all = counters[name][counter];
        return all.empty() ? 0 : *std::min_element(all.begin(), all.end());
    }
    std::map<std::string, std::vector<double>> times;
    std::map<std::string, std::vector<double>> cpuTimes;
    std::map<std::string, std::map<std::string, std::vector<double>>> counters;
};

}  // namespace tovik::bench
