// The scan of a whole source: the probes at every byte position that may
// start a structure, in order, with the progress and stop messages of the
// caller's choice.
#pragma once

#include "PsdFile.h"

#include <cstdint>
#include <string>

namespace tessel {

enum class ProgressMode {
    // Per position: the stop query, the probes, then the percentage.
    PerByte,
    // The percentage only when it changes; the stop query at least every
    // kStopQueryInterval positions and before every probe. The files and
    // every other message are those of PerByte.
    Coarse,
};

constexpr uint64_t kStopQueryInterval = 64 * 1024;

// Scans the document's source from position 0 until a byte cannot be read or
// the caller asks to stop. Adds the files written to `filesWritten` as they
// are written, so that those written before an exception count.
void ScanSource(CPSDFile& document, const std::u16string& sourcePath, ProgressMode mode, uint64_t& filesWritten);

}  // namespace tessel
