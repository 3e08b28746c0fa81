#include "TaggedLayerBlock.h"

#include "ByteCursor.h"

#include "ChannelData.h"
#include "LayerRecords.h"
#include "PropertyRecovery.h"
#include "PsdWriter.h"

#include <cstring>

namespace tessel {
namespace {

// Signature, key and length of a tagged block.
constexpr uint32_t kTaggedBlockHeader = 12;

// Blocks followed at most before the image data is assumed; real documents
// carry a few dozen.
constexpr int kMaxFollowingBlocks = 1024;

// "8BIM" or "8B64", then "Lr16" or "Lr32".
bool IsLayerBlockHeader(const uint8_t* bytes)
{
    const bool signature = std::memcmp(bytes, "8BIM", 4) == 0 || std::memcmp(bytes, "8B64", 4) == 0;
    return signature && IsTaggedLayerKey(bytes + 4);
}

uint64_t RoundUp(uint64_t value, uint64_t multiple) { return (value + multiple - 1) / multiple * multiple; }

bool HasTaggedBlockSignature(CFileEx& source, uint64_t position)
{
    uint8_t signature[4];
    return ByteCursor(source, position).ReadBytes(signature, sizeof signature) &&
           (std::memcmp(signature, "8BIM", 4) == 0 || std::memcmp(signature, "8B64", 4) == 0);
}

bool HasCompressionCode(CFileEx& source, uint64_t position)
{
    uint16_t code = 0;
    return ByteCursor(source, position).Read(code) && code <= 3;
}

// Where the chain of tagged blocks that continues after the block whose data
// runs from `dataStart` for `length` bytes ends. Writers pad a block's data to
// 4 bytes, to 2, or not at all: the first of those ends that another block
// signature follows is taken; at the last block, the first that a compression
// code follows, else the end padded to 4.
uint64_t EndOfTaggedBlocks(CFileEx& source, uint64_t dataStart, uint64_t length)
{
    for (int block = 0; block < kMaxFollowingBlocks; ++block) {
        const uint64_t ends[] = {dataStart + RoundUp(length, 4), dataStart + RoundUp(length, 2), dataStart + length};
        const uint64_t* next = nullptr;
        for (const uint64_t& end : ends) {
            if (HasTaggedBlockSignature(source, end)) {
                next = &end;
                break;
            }
        }
        if (next == nullptr) {
            for (const uint64_t end : ends) {
                if (HasCompressionCode(source, end)) {
                    return end;
                }
            }
            return ends[0];
        }
        uint32_t nextLength = 0;
        if (!ByteCursor(source, *next + 8).Read(nextLength)) {
            return *next;
        }
        dataStart = *next + kTaggedBlockHeader;
        length = nextLength;
    }
    return dataStart + RoundUp(length, 4);
}

}  // namespace

bool RecoverTaggedLayerSection(CPSDFile& document, uint64_t keyPosition, uint64_t& imageDataPosition,
                               uint32_t& layerFilesWritten, PropertyEvidence& evidence)
{
    CFileEx& source = document.Source();
    layerFilesWritten = 0;
    uint8_t header[8];
    uint32_t length = 0;
    if (keyPosition < 4) {
        return false;
    }
    ByteCursor cursor(source, keyPosition - 4);
    if (!cursor.ReadBytes(header, sizeof header) || !IsLayerBlockHeader(header) || !cursor.Read(length) ||
        length == 0) {
        return false;
    }
    const uint64_t dataStart = cursor.Position();
    // The block's data is a layer info without its own length field.
    CLayerArray layers;
    source.Seek(static_cast<int64_t>(dataStart), CFileEx::Begin);
    if (!ParseLayerRecords(document, FormatVersion::Classic, dataStart + length, layers) || layers.empty()) {
        return false;
    }
    const uint16_t depth = header[6] == '1' ? 16 : 32;
    ReadLayerChannelData(document, FormatVersion::Classic, layers);
    evidence = LayerEvidence(layers, depth);
    layerFilesWritten = WriteLayerFiles(document, layers, depth);
    imageDataPosition = EndOfTaggedBlocks(source, dataStart, length);
    return true;
}

}  // namespace tessel
