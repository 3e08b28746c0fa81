// The layer section test and parse, with the writing of the layers it accepts,
// at the start of the input.
#include "FuzzScratch.h"
#include "LayerRecords.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tessel::fuzz::Scratch scratch;
    const std::u16string source = scratch.WriteSource(data, size);
    const std::u16string folder = scratch.EmptyOutputFolder();
    tessel::CFileEx file;
    std::optional<tessel::FileException> error;
    if (!file.Open(source, error)) {
        std::abort();
    }
    const tessel::CCommunicator communicator(nullptr, 0);
    tessel::CPSDFile document(communicator, file, folder);
    document.properties = {3, 16, 16, 8, 3};
    uint64_t sectionEnd = 0;
    uint32_t layerFiles = 0;
    try {
        tessel::RecoverLayerSection(document, tessel::FormatVersion::Classic, sectionEnd, layerFiles);
    } catch (const tessel::FileException&) {
        // A full scratch disk is not a finding.
    }
    return 0;
}
