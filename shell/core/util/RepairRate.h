// The speed of a running repair and the time it still needs, estimated from
// the share of the source scanned so far, as the command line shows them.
#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

struct TRepairRate {
    double megabytesPerSecond;                     // decimal megabytes
    std::optional<std::chrono::seconds> timeLeft;  // none once the scan is complete
};

// Requires: percent in 0..100. Returns nothing while too little is known to
// say anything (no bytes, no percent done, or under a second elapsed).
std::optional<TRepairRate> EstimateRepairRate(std::uint64_t sourceBytes, int percent,
                                              std::chrono::milliseconds elapsed);

// "h:mm:ss", hours not limited to a day: the same in every language.
QString ClockText(std::chrono::seconds duration);
