// The scan's search for positions that may start a structure, over bytes in
// memory: a few byte tests made for 32 positions at once, then the exact
// in-memory tests (MayStartStructure) for the positions that pass them.
#pragma once

#include "ScanLayout.h"

#include <cstddef>
#include <cstdint>

namespace tessel {

// The bytes of the byte tests that are more than a position's offset.
constexpr uint8_t kClassicVersion = static_cast<uint8_t>(FormatVersion::Classic);
constexpr uint8_t kLargeVersion = static_cast<uint8_t>(FormatVersion::Large);
constexpr uint8_t kFirstIdHigh = resource_layout::kFirstId >> 8;
constexpr uint8_t kLastIdHigh = resource_layout::kLastId >> 8;

// The byte tests: the header signature with a version's high byte (0) and
// low byte (1 or 2), or the resource block signature with the high byte of
// an id in its range; a nonzero section
// length (or tagged block key) with a first layer record of at most
// kMaxChannels channels; with version 2 lengths, a nonzero layer count with
// such a record, or the start of an "Lr16"/"Lr32" key. Every position where
// MayStartStructure holds passes them.
inline bool PassesByteFilter(const uint8_t* bytes)
{
    using namespace section_layout;
    constexpr size_t count = FirstChannelCount(SectionFraming(FormatVersion::Classic));
    constexpr size_t largeLayerCount = SectionFraming(FormatVersion::Large);
    constexpr size_t largeCount = FirstChannelCount(SectionFraming(FormatVersion::Large));
    const auto fewChannels = [bytes](size_t at) { return bytes[at] == 0 && bytes[at + 1] <= kMaxChannels; };
    ByteCursor cursor(bytes, kQuickTestWindow);
    uint32_t first = 0;
    cursor.Read(first);
    const uint8_t versionLow = bytes[header_layout::kVersionAt + 1];
    const bool header = first == header_layout::kSignature && bytes[header_layout::kVersionAt] == 0 &&
                        (versionLow == kClassicVersion || versionLow == kLargeVersion);
    const uint8_t idHigh = bytes[resource_layout::kIdAt];
    const bool resource = first == resource_layout::kSignature && idHigh >= kFirstIdHigh && idHigh <= kLastIdHigh;
    const bool section = first != 0 && fewChannels(count);
    const bool largeSection = (bytes[largeLayerCount] | bytes[largeLayerCount + 1]) != 0 && fewChannels(largeCount);
    const bool largeTagged = bytes[0] == 'L' && bytes[1] == 'r';
    return header || resource || section || largeSection || largeTagged;
}

// The first index in [from, end) whose position may start a structure
// (MayStartStructure), or `end`. `bytes` holds end + kQuickTestWindow - 1 bytes.
// Vector instructions where the processor has them (AVX2).
size_t NextCandidate(const uint8_t* bytes, size_t from, size_t end);
// The same search a position at a time, for processors without them.
size_t NextCandidateScalar(const uint8_t* bytes, size_t from, size_t end);

}  // namespace tessel
