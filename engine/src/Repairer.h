// CRepairer: the recovery of one source file. It scans every byte position
// and runs the probes there (see Scanner.h); whatever they recognise is
// written at once.
#pragma once

#include "Communicator.h"
#include "tessel/Tessel.h"

#include <cstdint>
#include <string>

namespace tessel {


// The engine's copy of the options; these defaults stand in for a missing record.
struct COptions {
    uint16_t channels = 3;
    uint32_t rows = 600;
    uint32_t columns = 800;
    uint16_t depth = 8;
    uint16_t mode = TESSEL_MODE_RGB;
    uint32_t heuristicRecovery = 1;
    uint32_t flags = 0;  // TESSEL_FLAG_* bits
};

class CRepairer {
public:
    explicit CRepairer(const CCommunicator& communicator) : communicator_(communicator) {}
    virtual ~CRepairer() = default;

    // Returns 1 when at least one layer or merged image was written, else 0.
    // Every message of the call goes through the communicator, from progress 0
    // to progress 100, which is always the last.
    int32_t Repair(const TOptionsStruct* options, const std::u16string& sourcePath,
                   const std::u16string& outputFolder);

private:
    // Opens the source and scans it, counting the files written.
    void OpenAndScan(const std::u16string& sourcePath, const std::u16string& outputFolder,
                         uint64_t& filesWritten);

    const CCommunicator& communicator_;
    COptions options_;
};

}  // namespace tessel
