#include "TaggedLayerBlock.h"

#include "ByteCursor.h"

#include "ChannelData.h"
#include "LayerRecords.h"
#include "PropertyRecovery.h"
#include "PsdWriter.h"
#include "Saturating.h"

#include <algorithm>
#include <cstring>

namespace tessel {
namespace {

// Signature and key of a tagged block, before its length.
constexpr uint32_t kSignatureAndKey = 8;

// Blocks followed at most before the image data is assumed; real documents
// carry a few dozen.
constexpr int kMaxFollowingBlocks = 1024;

// "8BIM" or "8B64", then "Lr16" or "Lr32".
bool IsLayerBlockHeader(const uint8_t* bytes)
{
    const bool signature = std::memcmp(bytes, "8BIM", 4) == 0 || std::memcmp(bytes, "8B64", 4) == 0;
    return signature && IsTaggedLayerKey(bytes + 4);
}

// In version 2 documents, the blocks that may hold image data have 8-byte
// lengths; the others keep 4-byte ones.
bool HasLargeLength(const uint8_t* key)
{
    static constexpr char kKeys[][5] = {"LMsk", "Lr16", "Lr32", "Layr", "Mt16", "Mt32", "Mtrn", "Alph", "FMsk", "lnk2",
                                        "lnk3", "lnkE", "FEid", "FXid", "FELS", "PxSD", "pths", "extd", "extn", "cinf",
                                        "artd"};
    return std::any_of(std::begin(kKeys), std::end(kKeys),
                       [key](const char* candidate) { return std::memcmp(key, candidate, 4) == 0; });
}

uint64_t RoundUp(uint64_t value, uint64_t multiple)
{
    return SaturatingAdd(value, multiple - 1) / multiple * multiple;
}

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

// Where the chain of tagged blocks of a `version` document that continues
// after the block whose data runs from `dataStart` for `length` bytes ends.
// Writers pad a block's data to 4 bytes, to 2, or not at all: the first of
// those ends that another block signature follows is taken; at the last
// block, the first that a compression code follows, else the end padded to 4.
uint64_t EndOfTaggedBlocks(CFileEx& source, FormatVersion version, uint64_t dataStart, uint64_t length)
{
    for (int block = 0; block < kMaxFollowingBlocks; ++block) {
        const uint64_t ends[] = {SaturatingAdd(dataStart, RoundUp(length, 4)),
                                 SaturatingAdd(dataStart, RoundUp(length, 2)), SaturatingAdd(dataStart, length)};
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
        ByteCursor cursor(source, *next + 4);
        uint8_t key[4];
        const FormatVersion lengthWidth =
            cursor.ReadBytes(key, sizeof key) && HasLargeLength(key) ? version : FormatVersion::Classic;
        uint64_t nextLength = 0;
        if (!cursor.ReadLength(lengthWidth, nextLength)) {
            return *next;
        }
        dataStart = cursor.Position();
        length = nextLength;
    }
    return SaturatingAdd(dataStart, RoundUp(length, 4));
}

}  // namespace

bool RecoverTaggedLayerSection(CPSDFile& document, uint64_t keyPosition, uint64_t& imageDataPosition,
                               uint32_t& layerFilesWritten, PropertyEvidence& evidence, FormatVersion& version)
{
    CFileEx& source = document.Source();
    layerFilesWritten = 0;
    uint8_t header[kSignatureAndKey];
    if (keyPosition < 4 || !ByteCursor(source, keyPosition - 4).ReadBytes(header, sizeof header) ||
        !IsLayerBlockHeader(header)) {
        return false;
    }
    // A 4-byte length of a version 2 block holds its length's high half,
    // which is 0, so the two widths do not both accept one block.
    for (const FormatVersion tried : {FormatVersion::Classic, FormatVersion::Large}) {
        ByteCursor cursor(source, keyPosition + 4);
        uint64_t length = 0;
        if (!cursor.ReadLength(tried, length) || length == 0) {
            continue;
        }
        const uint64_t dataStart = cursor.Position();
        // The block's data is a layer info without its own length field.
        CLayerArray layers;
        source.Seek(static_cast<int64_t>(dataStart), CFileEx::Begin);
        if (!ParseLayerRecords(document, tried, SaturatingAdd(dataStart, length), layers) || layers.empty()) {
            continue;
        }
        const uint16_t depth = header[6] == '1' ? 16 : 32;
        ReadLayerChannelData(document, tried, layers);
        evidence = LayerEvidence(layers, depth);
        layerFilesWritten = WriteLayerFiles(document, layers, depth);
        imageDataPosition = EndOfTaggedBlocks(source, tried, dataStart, length);
        version = tried;
        return true;
    }
    return false;
}

}  // namespace tessel
