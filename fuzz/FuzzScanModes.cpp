// The scan's fast paths on any bytes: a full probe at every position,
// per-byte progress and coarse progress must write the same files with the
// same bytes and send the same messages (but for the progress and stop ones).
#include "FuzzScratch.h"
#include "ModeComparison.h"
#include "tessel/Tessel.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void ExpectSame(const tessel::testing::ObservedRun& expected, const tessel::testing::ObservedRun& actual,
                const char* what)
{
    const std::string difference = tessel::testing::CompareRuns(expected, actual);
    if (!difference.empty()) {
        std::fprintf(stderr, "%s: %s\n", what, difference.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tessel::testing;
    static tessel::fuzz::Scratch scratch;
    const std::string source = tessel::ToUtf8(scratch.WriteSource(data, size));
    const std::string out = tessel::ToUtf8(scratch.EmptyOutputFolder());
    // Small properties keep images made from guessed properties small.
    // Inputs of odd length run with extended recovery.
    TOptionsStruct options{};
    options.dwFlags = size % 2 != 0 ? TESSEL_FLAG_EXTENDED_RECOVERY : 0;
    options.wLangID = 1033;
    options.ImgProperty = {3, 16, 16, 8, 3};
    const ObservedRun perByte = ObserveRepair(source, out + "/per-byte", options.dwFlags, &options);
    const ObservedRun coarse =
        ObserveRepair(source, out + "/coarse", options.dwFlags | TESSEL_FLAG_COARSE_PROGRESS, &options);
    ExpectSame(perByte, coarse, "per-byte and coarse progress");
    ExpectSame(PlainScan(source, out + "/plain", &options), ProbeEventsOnly(coarse), "plain and optimised scan");
    return 0;
}
