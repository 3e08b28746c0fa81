// Image properties recovered from the data itself (extended recovery with
// "recover image properties heuristically"): when a merged image is reached
// without a header of its own, the evidence of the layers that led to it is
// put together into candidate properties, and the candidate that the image
// data confirms is used. The rules are written down in
// docs/property-recovery.md.
#pragma once

#include "FileEx.h"
#include "LayerRecords.h"
#include "PsdFile.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tessel {

// What the structures that led to an image data section say about it.
struct PropertyEvidence {
    // Canvas sizes (rows, columns) to try first: layers placed at 0, 0, then
    // the box that holds every layer that starts at or after 0, 0.
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
    // The canvas holds at least these, from the layers placed at or after 0, 0.
    uint32_t minimumRows = 0;
    uint32_t minimumColumns = 0;
    // Colour channels (ids 0 and up) of the layer with the most; 0 unknown.
    uint16_t colourChannels = 0;
    // Depth proven by a block key or by raw channel lengths; 0 unknown.
    uint16_t depth = 0;
    // A classic layer section: editors keep 8-bit layers there.
    bool classicSection = false;
    // Width / height of the document's thumbnail; 0 unknown.
    double aspect = 0;
};

// The evidence of a parsed layer section. `blockDepth` is 16 or 32 for a
// section held in an "Lr16" or "Lr32" block, else 0.
PropertyEvidence LayerEvidence(const CLayerArray& layers, uint16_t blockDepth);

// The properties with which the image data at `position` (its compression
// code) of a `version` document (the width of its RLE byte counts) reads
// exactly, tried in the order of the rules: `current` first (a
// recognised header's, when `currentFromHeader`, or the caller's), then the
// evidence's candidates, then sizes derived from the data. Nothing when no
// candidate is confirmed. Reads at most a bounded amount of the source beyond
// the image data itself.
std::optional<ImageProperties> RecoverImageProperties(CFileEx& source, uint64_t position, FormatVersion version,
                                                      const ImageProperties& current, bool currentFromHeader,
                                                      const PropertyEvidence& evidence);

// The decoded length of a PackBits row of `count` bytes when its runs use
// exactly those bytes; nothing otherwise.
std::optional<uint64_t> PackBitsRowLength(const uint8_t* data, size_t count);

}  // namespace tessel
