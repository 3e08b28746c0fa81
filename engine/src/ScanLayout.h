// The layout of the two structures the scan looks for, in one place: the
// file header and the start of a layer and mask information section. The
// probes parse with these offsets and limits, and the scan's in-memory
// candidate tests are built from the same ones, so the two cannot drift apart.
#pragma once

#include "BigEndian.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace tessel {

// Limits that every accepted header and layer record keeps.
constexpr uint32_t kMaxImageSide = 300000;
constexpr uint16_t kMaxChannels = 24;

// The file header: "8BPS", version 1, 6 reserved bytes, then the image properties.
namespace header_layout {
constexpr uint32_t kSignature = 0x38425053;  // "8BPS"
constexpr size_t kVersion = 4;
constexpr size_t kChannels = 12;
constexpr size_t kRows = 14;
constexpr size_t kColumns = 18;
constexpr size_t kDepth = 22;
constexpr size_t kMode = 24;
constexpr size_t kLength = 26;
}  // namespace header_layout

constexpr uint32_t kHeaderLength = header_layout::kLength;

// A layer and mask information section, up to its first layer record's
// blend-mode signature: section length, layer info length, layer count, then
// the record: rectangle, channel count, 6 bytes per channel, "8BIM".
namespace section_layout {
constexpr size_t kSectionLength = 0;
constexpr size_t kLayerInfoLength = 4;
constexpr size_t kLayerCount = 8;
constexpr size_t kFirstRecord = 10;
constexpr size_t kRecordChannelCount = 16;  // after top, left, bottom, right
constexpr size_t kChannelEntryLength = 6;   // id (2) and data length (4)
constexpr size_t kFirstChannelCount = kFirstRecord + kRecordChannelCount;
constexpr size_t kFirstChannelEntries = kFirstChannelCount + 2;
constexpr char kBlendSignature[4] = {'8', 'B', 'I', 'M'};
// The farthest byte the first record's signature can end at.
constexpr size_t kFirstRecordEndMax = kFirstChannelEntries + kMaxChannels * kChannelEntryLength + 4;
}  // namespace section_layout

// Bytes that the in-memory candidate tests need from a position on.
constexpr size_t kQuickTestWindow = section_layout::kFirstRecordEndMax;
static_assert(kQuickTestWindow >= header_layout::kLength);

struct ImageProperties {
    uint16_t channels;
    uint32_t rows;
    uint32_t columns;
    uint16_t depth;
    uint16_t mode;
};

inline bool IsAcceptedDepth(uint16_t depth) { return depth == 1 || depth == 8 || depth == 16 || depth == 32; }

inline bool IsAcceptedMode(uint16_t mode) { return mode <= 4 || mode == 7 || mode == 8 || mode == 9; }

// The image properties of an accepted header in `bytes` (kHeaderLength of
// them); nothing when the header is refused. The reserved bytes are not checked.
inline std::optional<ImageProperties> ParseHeader(const uint8_t* bytes)
{
    using namespace header_layout;
    if (LoadBigEndian<uint32_t>(bytes) != kSignature || LoadBigEndian<uint16_t>(bytes + kVersion) != 1) {
        return std::nullopt;
    }
    const ImageProperties header{
        .channels = LoadBigEndian<uint16_t>(bytes + kChannels),
        .rows = LoadBigEndian<uint32_t>(bytes + kRows),
        .columns = LoadBigEndian<uint32_t>(bytes + kColumns),
        .depth = LoadBigEndian<uint16_t>(bytes + kDepth),
        .mode = LoadBigEndian<uint16_t>(bytes + kMode),
    };
    const bool accepted = header.channels >= 1 && header.channels <= kMaxChannels && header.rows >= 1 &&
                          header.rows <= kMaxImageSide && header.columns >= 1 && header.columns <= kMaxImageSide &&
                          IsAcceptedDepth(header.depth) && IsAcceptedMode(header.mode);
    return accepted ? std::optional(header) : std::nullopt;
}

inline bool LayerSectionFramingAccepted(uint32_t sectionLength, uint32_t layerInfoLength)
{
    // Both compared as 32-bit values, the sum included.
    return sectionLength != 0 && layerInfoLength != 0 && layerInfoLength <= sectionLength &&
           static_cast<uint32_t>(layerInfoLength + 4) <= sectionLength;
}

// The first layer record as seen from where its section starts: a nonzero
// layer count, at most kMaxChannels channels, and the blend-mode signature
// after the channel entries.
inline bool FirstLayerRecordMayParse(const uint8_t* bytes)
{
    using namespace section_layout;
    if (LoadBigEndian<uint16_t>(bytes + kLayerCount) == 0) {
        return false;
    }
    const uint16_t channels = LoadBigEndian<uint16_t>(bytes + kFirstChannelCount);
    return channels <= kMaxChannels &&
           std::memcmp(bytes + kFirstChannelEntries + channels * kChannelEntryLength, kBlendSignature, 4) == 0;
}

// False when the layer section probe must refuse a section starting at
// `bytes` (kQuickTestWindow of them).
inline bool MayStartLayerSection(const uint8_t* bytes)
{
    using namespace section_layout;
    return LayerSectionFramingAccepted(LoadBigEndian<uint32_t>(bytes + kSectionLength),
                                       LoadBigEndian<uint32_t>(bytes + kLayerInfoLength)) &&
           FirstLayerRecordMayParse(bytes);
}

// The keys of the tagged blocks that hold the layer section of 16- and
// 32-bit documents (extended recovery).
inline bool IsTaggedLayerKey(const uint8_t* bytes)
{
    return std::memcmp(bytes, "Lr16", 4) == 0 || std::memcmp(bytes, "Lr32", 4) == 0;
}

// False when the tagged layer section probe must refuse a block whose key
// starts at `bytes` (kQuickTestWindow of them): the key stands where a
// section length would, the block length where a layer info length would.
inline bool MayStartTaggedLayerSection(const uint8_t* bytes)
{
    using namespace section_layout;
    return IsTaggedLayerKey(bytes + kSectionLength) && LoadBigEndian<uint32_t>(bytes + kLayerInfoLength) != 0 &&
           FirstLayerRecordMayParse(bytes);
}

// An image resource block: "8BIM", then an id from 1000 to 9999 (image
// properties, paths, plug-ins); other "8BIM" structures (layer records,
// tagged blocks) carry letters there. The resources probe (extended
// recovery) starts only at such a block.
namespace resource_layout {
constexpr uint32_t kSignature = 0x3842494D;  // "8BIM"
constexpr size_t kId = 4;
constexpr uint16_t kFirstId = 1000;
constexpr uint16_t kLastId = 9999;
}  // namespace resource_layout

inline bool MayStartResourceBlock(const uint8_t* bytes)
{
    using namespace resource_layout;
    const uint16_t id = LoadBigEndian<uint16_t>(bytes + kId);
    return LoadBigEndian<uint32_t>(bytes) == kSignature && id >= kFirstId && id <= kLastId;
}

// False when no probe can accept a structure starting at `bytes`
// (kQuickTestWindow of them): the scan may pass over such a position, since
// every probe would refuse it without any effect. A new probe, or a probe
// that accepts more, must widen this test (and PassesByteFilter) first.
inline bool MayStartStructure(const uint8_t* bytes)
{
    return ParseHeader(bytes).has_value() || MayStartLayerSection(bytes) || MayStartTaggedLayerSection(bytes) ||
           MayStartResourceBlock(bytes);
}

}  // namespace tessel
