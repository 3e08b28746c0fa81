// The whole repair of a byte string, through the same entry point as every
// caller; the output goes to a scratch folder emptied for each input.
#include "FuzzScratch.h"
#include "tessel/Tessel.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tessel::fuzz::Scratch scratch;
    const std::u16string source = scratch.WriteSource(data, size);
    const std::u16string folder = scratch.EmptyOutputFolder();
    // Small properties keep images made from guessed properties small.
    TOptionsStruct options{};
    options.wLangID = 1033;
    options.ImgProperty = {3, 16, 16, 8, 3};
    RepairArgs args{source.c_str(), &options, 0, folder.c_str(), nullptr, 0};
    TesselScramble(&args);
    RepairEntry(&args);
    return 0;
}
