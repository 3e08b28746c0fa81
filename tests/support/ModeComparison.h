// Observes repairs compactly, so that two ways of scanning the same bytes can
// be compared: the events (every message but the stop queries, a percentage
// only where it changes), and the files written with their bytes.
#pragma once

#include "tessel/Tessel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessel::testing {

struct ObservedRun {
    int32_t result = 0;
    // "<number> <text>", with the output folder shown as "<out>/" and merged
    // images numbered from 1 in the order they first appear.
    std::vector<std::string> events;
    std::vector<std::string> files;  // full paths announced, in order
    uint64_t stopQueries = 0;
    uint64_t repeatedPercentages = 0;  // progress messages left out of `events`
    // Answer "stop" from this stop query on (1 = the first); 0 never.
    uint64_t stopAtQuery = 0;
};

// Records what a callback receives into an ObservedRun.
class RunObserver {
public:
    RunObserver(ObservedRun& run, std::string outputFolder, std::string sourceStem);
    static uint32_t Callback(uint32_t message, uintptr_t parameter, uintptr_t userData);

private:
    std::string Normalized(std::string text);

    ObservedRun& run_;
    std::string outputFolder_;
    std::string mergedPrefix_;  // "<stem>_"
    std::vector<std::string> mergedNumbers_;
    int lastPercentage_ = -1;
};

// Repairs `source` into `outputFolder` (emptied first) through RepairEntry.
// `options` may be null for 3 channels, 600 x 800, depth 8, RGB, English;
// its flags word is replaced by `flags`.
ObservedRun ObserveRepair(const std::string& source, const std::string& outputFolder, uint32_t flags,
                          const TOptionsStruct* options = nullptr, uint64_t stopAtQuery = 0);

// The definition that the scan's fast paths must match: both probes in full
// at every position of `source`, one after the other, starting from the
// properties of `options` (as ObserveRepair). Its events are the probes' own.
ObservedRun PlainScan(const std::string& source, const std::string& outputFolder,
                      const TOptionsStruct* options = nullptr);
// A repair's events without the frame and the progress: the probes' own.
ObservedRun ProbeEventsOnly(ObservedRun run);

// Empty when both runs have the same result and events and wrote files with
// the same bytes; otherwise the first difference.
std::string CompareRuns(const ObservedRun& expected, const ObservedRun& actual);

}  // namespace tessel::testing
