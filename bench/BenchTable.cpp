/*
 * Collects the timings of one workload's runs and prints them as fixed-width rows whose column
 * widths match the heading's.
 */
#include "BenchTable.h"

#include <algorithm>
#include <cstdio>

namespace tessel::bench {

void Runs::Add(double runSeconds, double runPeakMiB, bool runOk)
{
    // Inserting at the upper bound keeps `seconds` sorted, which Median, Fastest and Slowest rely
    // on; an equal time goes after its equals.
    seconds.insert(std::upper_bound(seconds.begin(), seconds.end(), runSeconds), runSeconds);
    peakMiB = std::max(peakMiB, runPeakMiB);
    ok = ok && runOk;
}

std::string Ratio(double value, const char* unit)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.2f %s", value, unit);
    return text;
}

void PrintHeading(const char* title)
{
    std::printf("\n%s\n%-40s %9s %9s %9s %9s %9s  %s\n", title, "workload", "MB/s", "median s", "min s", "max s",
                "peak MiB", "ratio");
}

void PrintRow(const std::string& name, uint64_t bytes, const Runs& runs, const std::string& ratio)
{
    if (!runs.ok || runs.seconds.empty()) {
        std::printf("%-40s %9s\n", name.c_str(), "failed");
        return;
    }
    // The rate is in decimal MB per second from the median: 512 MiB (536870912 bytes) in a median
    // of 2 s prints 268.4.
    const double rate = static_cast<double>(bytes) / 1e6 / runs.Median();
    char peak[16] = "-";
    if (runs.peakMiB > 0) {
        std::snprintf(peak, sizeof peak, "%.1f", runs.peakMiB);
    }
    std::printf("%-40s %9.1f %9.3f %9.3f %9.3f %9s  %s\n", name.c_str(), rate, runs.Median(), runs.Fastest(),
                runs.Slowest(), peak, ratio.c_str());
    std::fflush(stdout);
}

}  // namespace tessel::bench
