#include "ResourceChain.h"

#include "ByteCursor.h"

#include <cstring>
#include <vector>

namespace tessel {
namespace {

constexpr uint16_t kThumbnail = 1036;
constexpr uint16_t kOldThumbnail = 1033;
// Resource runs longer than this are not followed.
constexpr int kMaxBlocks = 4096;
// A run of fewer blocks is too little evidence of a resource section.
constexpr int kMinBlocks = 2;
// A layer and mask section without layers is small: global mask data and a few blocks.
constexpr uint32_t kMaxEmptyLayerSection = 1 << 16;

// One resource block at `position`: its end (data padded to even) and id.
bool ReadResourceBlock(CFileEx& source, uint64_t position, uint64_t& end, uint16_t& id)
{
    uint8_t head[7];  // signature, id, name length
    ByteCursor cursor(source, position);
    if (!cursor.ReadBytes(head, sizeof head) || !MayStartResourceBlock(head)) {
        return false;
    }
    ByteCursor fields(head, sizeof head);
    uint32_t signature = 0;
    uint8_t nameLength = 0;
    fields.Read(signature);
    fields.Read(id);
    fields.Read(nameLength);
    // The name: a length byte and its characters, padded to an even count.
    const uint64_t nameBytes = (1u + nameLength + 1u) & ~uint64_t{1};
    uint32_t size = 0;
    cursor = ByteCursor(source, position + 6 + nameBytes);
    if (!cursor.Read(size)) {
        return false;
    }
    end = cursor.Position() + ((uint64_t{size} + 1) & ~uint64_t{1});
    return true;
}

// The width / height of the thumbnail whose data starts after the block's header.
double ThumbnailAspect(CFileEx& source, uint64_t blockPosition)
{
    ByteCursor cursor(source, blockPosition);
    uint8_t nameLength = 0;
    if (!cursor.Skip(6) || !cursor.Read(nameLength)) {  // signature, id
        return 0;
    }
    const uint64_t nameBytes = (1u + nameLength + 1u) & ~uint64_t{1};
    // The data: format, width, height.
    uint32_t format = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    cursor = ByteCursor(source, blockPosition + 6 + nameBytes + 4);
    if (!cursor.Read(format) || !cursor.Read(width) || !cursor.Read(height)) {
        return 0;
    }
    return width != 0 && height != 0 ? static_cast<double>(width) / height : 0;
}

// A layer and mask section at `position` that holds no layer: no layer info,
// and no "Lr16"/"Lr32" block among its bytes.
bool HoldsNoLayer(CFileEx& source, uint64_t position, uint32_t length)
{
    if (length == 0) {
        return true;
    }
    if (length > kMaxEmptyLayerSection) {
        return false;
    }
    std::vector<uint8_t> bytes(length);
    const size_t delivered = ByteCursor(source, position + 4).ReadUpTo(bytes.data(), length);
    uint32_t layerInfoLength = 0;
    if (!ByteCursor(bytes.data(), delivered).Read(layerInfoLength) || layerInfoLength != 0) {
        return false;
    }
    for (size_t i = 0; i + 4 <= delivered; ++i) {
        if (std::memcmp(bytes.data() + i, "Lr16", 4) == 0 || std::memcmp(bytes.data() + i, "Lr32", 4) == 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool FindImageDataAfterResources(CFileEx& source, uint64_t position, uint64_t& imageData,
                                 PropertyEvidence& evidence)
{
    uint64_t end = position;
    uint16_t id = 0;
    int blocks = 0;
    for (uint64_t next = 0; blocks < kMaxBlocks && ReadResourceBlock(source, end, next, id); ++blocks) {
        if (id == kThumbnail || id == kOldThumbnail) {
            evidence.aspect = ThumbnailAspect(source, end);
        }
        end = next;
    }
    if (blocks < kMinBlocks) {
        return false;
    }
    uint32_t layerSectionLength = 0;
    if (!ByteCursor(source, end).Read(layerSectionLength) || !HoldsNoLayer(source, end, layerSectionLength)) {
        return false;
    }
    imageData = end + 4 + layerSectionLength;
    uint16_t compression = 0;
    return ByteCursor(source, imageData).Read(compression) && compression <= 3;
}

}  // namespace tessel
