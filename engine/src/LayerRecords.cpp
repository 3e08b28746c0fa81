#include "LayerRecords.h"

#include "ChannelData.h"
#include "Header.h"
#include "PropertyRecovery.h"
#include "PsdWriter.h"
#include "Saturating.h"


namespace tessel {
namespace {

// The record's fields up to its extra data length; `recordEnd` becomes where its extra data ends.
bool ParseLayerRecord(ByteCursor& cursor, FormatVersion version, CLayer& layer, uint64_t& recordEnd)
{
    if (!cursor.Read(layer.top) || !cursor.Read(layer.left) || !cursor.Read(layer.bottom) ||
        !cursor.Read(layer.right)) {
        return false;
    }
    layer.height = static_cast<uint32_t>(layer.bottom) - static_cast<uint32_t>(layer.top);
    layer.width = static_cast<uint32_t>(layer.right) - static_cast<uint32_t>(layer.left);
    layer.valid = layer.height <= kMaxImageSide && layer.width <= kMaxImageSide;

    uint16_t channelCount = 0;
    if (!cursor.Read(channelCount) || channelCount > kMaxChannels) {
        return false;
    }
    for (uint16_t i = 0; i < channelCount; ++i) {
        CChannel& channel = layer.channels.emplace_back();
        if (!cursor.Read(channel.id) || !cursor.ReadLength(version, channel.dataLength)) {
            return false;
        }
    }
    uint32_t extraLength = 0;
    if (!cursor.ReadMatches(section_layout::kBlendSignature, sizeof section_layout::kBlendSignature) ||
        !cursor.Skip(8) ||  // blend mode key, opacity, clipping, flags, filler
        !cursor.Read(extraLength)) {
        return false;
    }
    // Mask data, blending ranges, name and additional information are not used.
    recordEnd = cursor.Position() + extraLength;
    return true;
}

}  // namespace

bool ParseLayerRecords(CPSDFile& document, FormatVersion version, uint64_t endBound, CLayerArray& layers)
{
    CFileEx& source = document.Source();
    ByteCursor cursor(source, source.GetPosition(), endBound);
    int16_t storedCount = 0;
    if (!cursor.Read(storedCount)) {
        return false;
    }
    // A negative count stands for its absolute value.
    const uint32_t count = storedCount < 0 ? static_cast<uint16_t>(-static_cast<int32_t>(storedCount))
                                           : static_cast<uint32_t>(storedCount);
    uint64_t channelData = cursor.Position();
    for (uint32_t i = 0; i < count; ++i) {
        if (!ParseLayerRecord(cursor, version, layers.emplace_back(), channelData)) {
            return false;
        }
        // Extra data that overruns the bound fails the parse, unless it is the
        // last record's, after which nothing is read: the channel data then
        // starts where that extra data ends.
        if (!cursor.Skip(channelData - cursor.Position()) && i + 1 < count) {
            return false;
        }
    }
    source.Seek(static_cast<int64_t>(channelData), CFileEx::Begin);
    return true;
}

bool RecoverLayerSection(CPSDFile& document, FormatVersion version, uint64_t& sectionEnd,
                         uint32_t& layerFilesWritten, PropertyEvidence* evidence)
{
    CFileEx& source = document.Source();
    layerFilesWritten = 0;
    ByteCursor cursor(source, source.GetPosition());
    uint64_t sectionLength = 0;
    uint64_t layerInfoLength = 0;
    if (!cursor.ReadLength(version, sectionLength) || !cursor.ReadLength(version, layerInfoLength) ||
        !LayerSectionFramingAccepted(version, sectionLength, layerInfoLength)) {
        return false;
    }
    const uint64_t sectionStart = cursor.Position() - LengthFieldBytes(version);
    const uint64_t endBound = SaturatingAdd(cursor.Position(), layerInfoLength);
    sectionEnd = SaturatingAdd(sectionStart, sectionLength);
    CLayerArray layers;
    source.Seek(static_cast<int64_t>(cursor.Position()), CFileEx::Begin);
    if (!ParseLayerRecords(document, version, endBound, layers) || layers.empty()) {
        return false;
    }
    ReadLayerChannelData(document, version, layers);
    if (evidence != nullptr) {
        *evidence = LayerEvidence(layers, 0);
    }
    layerFilesWritten = WriteLayerFiles(document, layers, document.properties.depth);
    return true;
}

}  // namespace tessel
