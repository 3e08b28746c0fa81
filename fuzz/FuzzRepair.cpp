// The whole repair of a byte string, through the same entry point as every
// caller, with the classic and with the extended recovery; the output goes to
// a scratch folder emptied for each run.
#include "FuzzScratch.h"
#include "tessel/Tessel.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tessel::fuzz::Scratch scratch;
    const std::u16string source = scratch.WriteSource(data, size);
    for (const uint32_t flags : {0u, static_cast<uint32_t>(TESSEL_FLAG_EXTENDED_RECOVERY)}) {
        const std::u16string folder = scratch.EmptyOutputFolder();
        // Small properties keep images made from guessed properties small.
        TOptionsStruct options{};
        options.dwFlags = flags;
        options.wLangID = 1033;
        options.ImgProperty = {3, 16, 16, 8, 3};
        options.bHeuristicRecovery = 1;
        RepairArgs args{source.c_str(), &options, 0, folder.c_str(), nullptr, 0};
        TesselScramble(&args);
        RepairEntry(&args);
    }
    return 0;
}
