// The table that the benchmarks print: a row per workload with the median of
// its runs, the fastest and the slowest, the peak memory and a ratio to a
// reference row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessel::bench {

// The runs of one workload.
struct Runs {
    std::vector<double> seconds;  // sorted
    double peakMiB = 0;           // the largest of the runs; 0: not measured
    bool ok = true;

    void Add(double runSeconds, double runPeakMiB, bool runOk);
    double Median() const { return seconds[seconds.size() / 2]; }
    double Fastest() const { return seconds.front(); }
    double Slowest() const { return seconds.back(); }
};

// "<ratio> <unit>", e.g. "0.84 x dd".
std::string Ratio(double value, const char* unit);
void PrintHeading(const char* title);
void PrintRow(const std::string& name, uint64_t bytes, const Runs& runs, const std::string& ratio = "");

}  // namespace tessel::bench
