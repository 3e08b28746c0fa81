// The layout of the two structures the scan looks for, in one place: the
// file header and the start of a layer and mask information section. The
// probes parse with these offsets and limits, and the scan's in-memory
// candidate tests are built from the same ones, so the two cannot drift apart.
#pragma once

#include "ByteCursor.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tessel {

// Limits that every accepted header and layer record keeps.
constexpr uint32_t kMaxImageSide = 300000;
constexpr uint16_t kMaxChannels = 24;

// The file header: "8BPS", the version, 6 reserved bytes, then the image
// properties: channels (2), rows (4), columns (4), depth (2), mode (2).
namespace header_layout {
constexpr uint32_t kSignature = 0x38425053;  // "8BPS"
constexpr size_t kVersionAt = 4;
constexpr size_t kReserved = 6;
constexpr size_t kLength = 26;
}  // namespace header_layout

constexpr uint32_t kHeaderLength = header_layout::kLength;

// A layer and mask information section, up to its first layer record's
// blend-mode signature: section length, layer info length, layer count, then
// the record: rectangle, channel count, an id and a data length per channel,
// "8BIM". The lengths are as wide as the format version says.
namespace section_layout {
constexpr size_t kLayerCount = 2;
constexpr size_t kRectangle = 16;  // top, left, bottom, right
constexpr size_t kChannelCount = 2;
constexpr size_t kChannelId = 2;
constexpr char kBlendSignature[4] = {'8', 'B', 'I', 'M'};
// The section length and the layer info length.
constexpr size_t SectionFraming(FormatVersion version) { return 2 * LengthFieldBytes(version); }
// A tagged block's key and length, standing where the section framing would.
constexpr size_t TaggedFraming(FormatVersion version) { return 4 + LengthFieldBytes(version); }
constexpr size_t ChannelEntry(FormatVersion version) { return kChannelId + LengthFieldBytes(version); }
// Where the first record's channel count lies behind framing of `framing` bytes.
constexpr size_t FirstChannelCount(size_t framing) { return framing + kLayerCount + kRectangle; }
// The farthest byte the first record's signature can end at.
constexpr size_t FirstRecordEndMax(size_t framing, FormatVersion version)
{
    return FirstChannelCount(framing) + kChannelCount + kMaxChannels * ChannelEntry(version) + 4;
}
}  // namespace section_layout

// Bytes that the in-memory candidate tests need from a position on: as many
// as the widest framing (version 2 lengths) may take up to the first record's end.
constexpr size_t kQuickTestWindow =
    section_layout::FirstRecordEndMax(section_layout::SectionFraming(FormatVersion::Large), FormatVersion::Large);
static_assert(kQuickTestWindow >= header_layout::kLength);
static_assert(kQuickTestWindow >= section_layout::FirstRecordEndMax(section_layout::TaggedFraming(FormatVersion::Large),
                                                                    FormatVersion::Large));

struct ImageProperties {
    uint16_t channels;
    uint32_t rows;
    uint32_t columns;
    uint16_t depth;
    uint16_t mode;
};

// A header's fields: the image properties and the format version (1, or 2
// for large documents).
struct HeaderFields {
    ImageProperties properties;
    FormatVersion version;
};

inline bool IsAcceptedDepth(uint16_t depth) { return depth == 1 || depth == 8 || depth == 16 || depth == 32; }

inline bool IsAcceptedMode(uint16_t mode) { return mode <= 4 || mode == 7 || mode == 8 || mode == 9; }

// The fields of a header of version 1 or 2 in `bytes` (kHeaderLength of
// them) that the probe may accept; nothing when every reader must refuse it.
// The reserved bytes are not checked. Whether version 2 is accepted is the
// probe's choice (extended recovery only).
inline std::optional<HeaderFields> ParseHeader(const uint8_t* bytes)
{
    ByteCursor cursor(bytes, kHeaderLength);
    uint32_t signature = 0;
    uint16_t version = 0;
    ImageProperties header{};
    if (!cursor.Read(signature) || signature != header_layout::kSignature || !cursor.Read(version) ||
        (version != static_cast<uint16_t>(FormatVersion::Classic) &&
         version != static_cast<uint16_t>(FormatVersion::Large)) ||
        !cursor.Skip(header_layout::kReserved) || !cursor.Read(header.channels) || !cursor.Read(header.rows) ||
        !cursor.Read(header.columns) || !cursor.Read(header.depth) || !cursor.Read(header.mode)) {
        return std::nullopt;
    }
    const bool accepted = header.channels >= 1 && header.channels <= kMaxChannels && header.rows >= 1 &&
                          header.rows <= kMaxImageSide && header.columns >= 1 && header.columns <= kMaxImageSide &&
                          IsAcceptedDepth(header.depth) && IsAcceptedMode(header.mode);
    return accepted ? std::optional(HeaderFields{header, static_cast<FormatVersion>(version)}) : std::nullopt;
}

// A section length and a layer info length that may frame a layer section.
inline bool LayerSectionFramingAccepted(FormatVersion version, uint64_t sectionLength, uint64_t layerInfoLength)
{
    if (version == FormatVersion::Classic) {
        // Both compared as 32-bit values, the sum included.
        const auto section = static_cast<uint32_t>(sectionLength);
        const auto layerInfo = static_cast<uint32_t>(layerInfoLength);
        return section != 0 && layerInfo != 0 && layerInfo <= section && static_cast<uint32_t>(layerInfo + 4) <= section;
    }
    // The section holds the layer info and its 8-byte length. A layer info
    // length ending in a header signature is the 12 bytes before a file
    // header, whose fields would be read as a layer record (the version as the
    // layer count, rows and columns as the rectangle, the depth as the channel
    // count): with a depth of 1 the first resource block's "8BIM" stands where
    // that record's blend signature belongs.
    return layerInfoLength != 0 && sectionLength >= 8 && layerInfoLength <= sectionLength - 8 &&
           static_cast<uint32_t>(layerInfoLength) != header_layout::kSignature;
}

// The first layer record, read from just after the section's framing: a
// nonzero layer count, at most kMaxChannels channels, and the blend-mode
// signature after the channel entries.
inline bool FirstLayerRecordMayParse(ByteCursor& cursor, FormatVersion version)
{
    using namespace section_layout;
    uint16_t layerCount = 0;
    uint16_t channels = 0;
    return cursor.Read(layerCount) && layerCount != 0 && cursor.Skip(kRectangle) && cursor.Read(channels) &&
           channels <= kMaxChannels && cursor.Skip(channels * ChannelEntry(version)) &&
           cursor.ReadMatches(kBlendSignature, sizeof kBlendSignature);
}

// False when the layer section probe must refuse a section of `version`
// starting at `bytes` (kQuickTestWindow of them).
inline bool MayStartLayerSection(const uint8_t* bytes, FormatVersion version)
{
    ByteCursor cursor(bytes, kQuickTestWindow);
    uint64_t sectionLength = 0;
    uint64_t layerInfoLength = 0;
    return cursor.ReadLength(version, sectionLength) && cursor.ReadLength(version, layerInfoLength) &&
           LayerSectionFramingAccepted(version, sectionLength, layerInfoLength) &&
           FirstLayerRecordMayParse(cursor, version);
}

// The keys of the tagged blocks that hold the layer section of 16- and
// 32-bit documents (extended recovery).
inline bool IsTaggedLayerKey(const uint8_t* bytes)
{
    return std::memcmp(bytes, "Lr16", 4) == 0 || std::memcmp(bytes, "Lr32", 4) == 0;
}

// False when the tagged layer section probe must refuse a block of
// `version` whose key starts at `bytes` (kQuickTestWindow of them): the key
// stands where a section length would, the block length after it.
inline bool MayStartTaggedLayerSection(const uint8_t* bytes, FormatVersion version)
{
    ByteCursor cursor(bytes, kQuickTestWindow);
    uint8_t key[4];
    uint64_t blockLength = 0;
    return cursor.ReadBytes(key, sizeof key) && IsTaggedLayerKey(key) && cursor.ReadLength(version, blockLength) &&
           blockLength != 0 && FirstLayerRecordMayParse(cursor, version);
}

// An image resource block: "8BIM", then an id from 1000 to 9999 (image
// properties, paths, plug-ins); other "8BIM" structures (layer records,
// tagged blocks) carry letters there. The resources probe (extended
// recovery) starts only at such a block.
namespace resource_layout {
constexpr uint32_t kSignature = 0x3842494D;  // "8BIM"
constexpr size_t kIdAt = 4;
constexpr size_t kHeadLength = 6;  // signature and id
constexpr uint16_t kFirstId = 1000;
constexpr uint16_t kLastId = 9999;
}  // namespace resource_layout

inline bool MayStartResourceBlock(const uint8_t* bytes)
{
    using namespace resource_layout;
    ByteCursor cursor(bytes, kHeadLength);
    uint32_t signature = 0;
    uint16_t id = 0;
    return cursor.Read(signature) && signature == kSignature && cursor.Read(id) && id >= kFirstId && id <= kLastId;
}

// False when no probe can accept a structure starting at `bytes`
// (kQuickTestWindow of them): the scan may pass over such a position, since
// every probe would refuse it without any effect. A new probe, or a probe
// that accepts more, must widen this test (and PassesByteFilter) first.
// Version 2 structures are among them whatever the recovery: the probes
// refuse them without extended recovery.
inline bool MayStartStructure(const uint8_t* bytes)
{
    return ParseHeader(bytes).has_value() || MayStartLayerSection(bytes, FormatVersion::Classic) ||
           MayStartTaggedLayerSection(bytes, FormatVersion::Classic) || MayStartLayerSection(bytes, FormatVersion::Large) ||
           MayStartTaggedLayerSection(bytes, FormatVersion::Large) || MayStartResourceBlock(bytes);
}

}  // namespace tessel
