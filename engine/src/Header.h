// Recognition of a PSD file header (version 1) at the source's position.
#pragma once

#include "BigEndian.h"
#include "PsdFile.h"

namespace tessel {

constexpr uint32_t kHeaderLength = 26;
constexpr uint32_t kMaxImageSide = 300000;
constexpr uint16_t kMaxChannels = 24;

// Reads 26 bytes; when they form an accepted header, replaces the document's
// image properties with the header's and returns true. Otherwise the document
// is unchanged. The source is left after what was read.
bool RecognizeHeader(CPSDFile& document);

// The cheap first test of a header on bytes already in memory.
inline bool HasHeaderSignature(const uint8_t* bytes)
{
    return LoadBigEndian<uint32_t>(bytes) == 0x38425053;  // "8BPS"
}

}  // namespace tessel
