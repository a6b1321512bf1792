// A console reporter that also remembers each benchmark's time per iteration, so a benchmark
// program can print ratios measured in the same run (this machine is shared and noisy: absolute
// times mean little, ratios between neighbours mean more).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints "label: numerator/denominator time ratio" for each (label, slower, faster) entry;
    // for throughput comparisons pass the reference as `numerator` so that 1.0 means "as fast".
    void print_ratios(const std::vector<std::pair<std::string, std::pair<std::string, std::string>>>& ratios) {
        std::printf("\nRatios (same run):\n");
        for (const auto& r : ratios) {
            auto a = seconds_.find(r.second.first), b = seconds_.find(r.second.second);
            if (a == seconds_.end() || b == seconds_.end() || b->second <= 0) {
                std::printf("  %-60s n/a\n", r.first.c_str());
                continue;
            }
            std::printf("  %-60s %.3f\n", r.first.c_str(), a->second / b->second);
        }
    }

private:
    std::map<std::string, double> seconds_;
};
