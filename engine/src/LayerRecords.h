// Layer and mask information sections: the framing test, the layer records,
// and the recovery of every valid layer of an accepted section.
#pragma once

#include "PsdFile.h"
#include "ScanLayout.h"

#include <cstdint>
#include <vector>

namespace tessel {

// Where the writer finds a channel's samples.
struct ChannelSource {
    enum class Kind : uint8_t {
        Fill,  // nothing to read: every byte 0xFF
        Raw,   // uncompressed samples at `dataPosition`
        Rle,   // a byte-count table at `dataPosition`, then PackBits rows
        Zip,   // a zlib stream of `streamLength` bytes at `dataPosition` (extended recovery)
        ZipPredicted,  // the same with per-row prediction
    };
    Kind kind = Kind::Fill;
    uint64_t dataPosition = 0;  // just after the compression code
    uint64_t streamLength = 0;  // Zip kinds only
    FormatVersion version = FormatVersion::Classic;  // Rle: the width of the byte counts
};

struct CChannel {
    int16_t id = 0;             // 0.. colour and alpha, -1 transparency, -2 user mask
    uint64_t dataLength = 0;    // as stored, including the 2-byte compression code
    ChannelSource source;       // filled by ReadLayerChannelData
};

struct CLayer {
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    uint32_t height = 0;        // bottom - top, wrapping
    uint32_t width = 0;         // right - left, wrapping
    bool valid = true;          // false when height or width exceeds 300000
    std::vector<CChannel> channels;
};

using CLayerArray = std::vector<CLayer>;

// Parses the layer records of `version` at the source's position. Every field
// must be read whole and end at or before `endBound`. On success `layers`
// holds every record in file order and the source is where the channel data begins.
bool ParseLayerRecords(CPSDFile& document, FormatVersion version, uint64_t endBound, CLayerArray& layers);

// Tests for a layer section of `version` at the source's position. When it
// is accepted, writes every valid layer (and its transparency mask) and
// returns true, with the position where the section ends as its length says
// (saturated) and the number of layer files written.
// `evidence`, when given, receives what the layers say of the document's properties.
struct PropertyEvidence;
bool RecoverLayerSection(CPSDFile& document, FormatVersion version, uint64_t& sectionEnd,
                         uint32_t& layerFilesWritten, PropertyEvidence* evidence = nullptr);

}  // namespace tessel
