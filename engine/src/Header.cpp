#include "Header.h"

#include "BigEndian.h"

namespace tessel {
namespace {

bool IsAcceptedDepth(uint16_t depth) { return depth == 1 || depth == 8 || depth == 16 || depth == 32; }

bool IsAcceptedMode(uint16_t mode) { return mode <= 4 || mode == 7 || mode == 8 || mode == 9; }

}  // namespace

bool RecognizeHeader(CPSDFile& document)
{
    uint8_t bytes[kHeaderLength];
    if (document.Source().Read(bytes, sizeof bytes) != sizeof bytes || !HasHeaderSignature(bytes)) {
        return false;
    }
    // Bytes 6..11 are reserved and not checked.
    const ImageProperties header{
        .channels = LoadBigEndian<uint16_t>(bytes + 12),
        .rows = LoadBigEndian<uint32_t>(bytes + 14),
        .columns = LoadBigEndian<uint32_t>(bytes + 18),
        .depth = LoadBigEndian<uint16_t>(bytes + 22),
        .mode = LoadBigEndian<uint16_t>(bytes + 24),
    };
    const bool accepted = LoadBigEndian<uint16_t>(bytes + 4) == 1 && header.channels >= 1 &&
                          header.channels <= kMaxChannels && header.rows >= 1 && header.rows <= kMaxImageSide &&
                          header.columns >= 1 && header.columns <= kMaxImageSide && IsAcceptedDepth(header.depth) &&
                          IsAcceptedMode(header.mode);
    if (accepted) {
        document.properties = header;
    }
    return accepted;
}

}  // namespace tessel
