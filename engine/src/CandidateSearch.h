// The scan's search for positions that may start a structure, over bytes in
// memory: a few byte tests made for 32 positions at once, then the exact
// in-memory tests (MayStartStructure) for the positions that pass them.
#pragma once

#include "ScanLayout.h"

#include <cstddef>
#include <cstdint>

namespace tessel {

// The byte tests: the header or resource block signature, or a nonzero
// section length (or tagged block key) with a first layer record of at most
// kMaxChannels channels. Every position where MayStartStructure holds passes them.
inline bool PassesByteFilter(const uint8_t* bytes)
{
    constexpr size_t count = section_layout::FirstChannelCount(section_layout::SectionFraming(FormatVersion::Classic));
    ByteCursor cursor(bytes, kQuickTestWindow);
    uint32_t first = 0;
    uint16_t channels = 0;
    cursor.Read(first);
    const bool signature = first == header_layout::kSignature || first == resource_layout::kSignature;
    const bool section = first != 0 && cursor.Skip(count - sizeof first) && cursor.Read(channels) &&
                         channels <= kMaxChannels;
    return signature || section;
}

// The first index in [from, end) whose position may start a structure
// (MayStartStructure), or `end`. `bytes` holds end + kQuickTestWindow - 1 bytes.
// Vector instructions where the processor has them (AVX2).
size_t NextCandidate(const uint8_t* bytes, size_t from, size_t end);
// The same search a position at a time, for processors without them.
size_t NextCandidateScalar(const uint8_t* bytes, size_t from, size_t end);

}  // namespace tessel
