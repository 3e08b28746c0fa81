#include "LayerRecords.h"

#include "ChannelData.h"
#include "Header.h"
#include "PropertyRecovery.h"
#include "PsdWriter.h"

#include <cstring>

namespace tessel {
namespace {

class BoundedReader {
public:
    BoundedReader(CFileEx& source, uint64_t endBound) : source_(source), endBound_(endBound) {}

    template <typename T>
    bool Read(T& value)
    {
        return ReadBigEndian(source_, value) && source_.GetPosition() <= endBound_;
    }
    bool ReadBytes(uint8_t* bytes, size_t count)
    {
        return source_.Read(bytes, count) == count && source_.GetPosition() <= endBound_;
    }
    void Skip(uint64_t count) { source_.Seek(static_cast<int64_t>(source_.GetPosition() + count), CFileEx::Begin); }

private:
    CFileEx& source_;
    uint64_t endBound_;
};

bool ParseLayerRecord(BoundedReader& reader, CLayer& layer)
{
    if (!reader.Read(layer.top) || !reader.Read(layer.left) || !reader.Read(layer.bottom) ||
        !reader.Read(layer.right)) {
        return false;
    }
    layer.height = static_cast<uint32_t>(layer.bottom) - static_cast<uint32_t>(layer.top);
    layer.width = static_cast<uint32_t>(layer.right) - static_cast<uint32_t>(layer.left);
    layer.valid = layer.height <= kMaxImageSide && layer.width <= kMaxImageSide;

    uint16_t channelCount = 0;
    if (!reader.Read(channelCount) || channelCount > kMaxChannels) {
        return false;
    }
    for (uint16_t i = 0; i < channelCount; ++i) {
        CChannel& channel = layer.channels.emplace_back();
        if (!reader.Read(channel.id) || !reader.Read(channel.dataLength)) {
            return false;
        }
    }
    uint8_t signature[4];
    if (!reader.ReadBytes(signature, sizeof signature) || std::memcmp(signature, section_layout::kBlendSignature, 4) != 0) {
        return false;
    }
    reader.Skip(8);  // blend mode key, opacity, clipping, flags, filler
    uint32_t extraLength = 0;
    if (!reader.Read(extraLength)) {
        return false;
    }
    // Mask data, blending ranges, name and additional information are not used.
    // An overrun of the bound is caught by the next record's first read.
    reader.Skip(extraLength);
    return true;
}

}  // namespace

bool ParseLayerRecords(CPSDFile& document, uint64_t endBound, CLayerArray& layers)
{
    BoundedReader reader(document.Source(), endBound);
    int16_t storedCount = 0;
    if (!reader.Read(storedCount)) {
        return false;
    }
    // A negative count stands for its absolute value.
    const uint32_t count = storedCount < 0 ? static_cast<uint16_t>(-static_cast<int32_t>(storedCount))
                                           : static_cast<uint32_t>(storedCount);
    for (uint32_t i = 0; i < count; ++i) {
        if (!ParseLayerRecord(reader, layers.emplace_back())) {
            return false;
        }
    }
    return true;
}

bool RecoverLayerSection(CPSDFile& document, uint32_t& sectionLength, uint32_t& layerFilesWritten,
                         PropertyEvidence* evidence)
{
    CFileEx& source = document.Source();
    layerFilesWritten = 0;
    uint32_t layerInfoLength = 0;
    if (!ReadBigEndian(source, sectionLength) || !ReadBigEndian(source, layerInfoLength) ||
        !LayerSectionFramingAccepted(sectionLength, layerInfoLength)) {
        return false;
    }
    const uint64_t endBound = source.GetPosition() + layerInfoLength;
    CLayerArray layers;
    if (!ParseLayerRecords(document, endBound, layers) || layers.empty()) {
        return false;
    }
    ReadLayerChannelData(document, layers);
    if (evidence != nullptr) {
        *evidence = LayerEvidence(layers, 0);
    }
    layerFilesWritten = WriteLayerFiles(document, layers, document.properties.depth);
    return true;
}

}  // namespace tessel
