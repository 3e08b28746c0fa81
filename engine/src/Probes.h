// The two probes run at every byte position of the source: a file header,
// and a layer and mask information section. Each leads to an image data
// section, whose merged image is recovered once per position.
#pragma once

#include "Header.h"
#include "LayerRecords.h"
#include "PsdFile.h"

#include <cstdint>
#include <string>
#include <unordered_set>

namespace tessel {

// Image data positions from which a merged image was already written.
using DoneSet = std::unordered_set<uint64_t>;

// Bytes that QuickReject needs in memory.
constexpr size_t kQuickTestWindow = 28;

// True when neither probe can accept a structure starting at `window`: the
// header signature is missing, and the layer section framing or its first
// record's channel count fails. Both probes would reject such a position
// without any effect, so the scan may pass it over.
inline bool QuickReject(const uint8_t* window)
{
    bool possible = HasHeaderSignature(window);
    possible |= MayStartLayerSection(window);
    return !possible;
}

// Marks, for each of `count` positions from `bytes` on, whether it may start
// a structure: a '8' (a header's first byte), or a nonzero section length with
// a first record of at most 24 channels. Every position QuickReject lets
// through is marked. Byte tests only, so the loop runs in vector registers;
// `bytes` must hold count + kQuickTestWindow - 1 bytes.
inline void MarkPossibleStarts(const uint8_t* bytes, size_t count, uint8_t* marks)
{
    for (size_t i = 0; i < count; ++i) {
        const uint8_t header = bytes[i] == '8';
        const uint8_t sectionLength = (bytes[i] | bytes[i + 1] | bytes[i + 2] | bytes[i + 3]) != 0;
        const uint8_t firstRecord = (bytes[i + 26] == 0) & (bytes[i + 27] <= 24);
        marks[i] = header | (sectionLength & firstRecord);
    }
}

// Runs both probes at `position` (the source is positioned there) and returns
// the number of files written: layer files plus merged images.
uint32_t ProbePosition(CPSDFile& document, uint64_t position, DoneSet& done, const std::u16string& sourcePath);

// Reads a section length and moves past the section; false when the length
// cannot be read. Positions beyond the end of the file are accepted.
bool SkipSection(CPSDFile& document);

}  // namespace tessel

