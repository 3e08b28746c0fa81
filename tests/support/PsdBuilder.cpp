/*
 * Writes PSD files, in version 1 or the version 2 large-document layout, byte by byte in
 * big-endian order. BuildDocument lays out the header, colour mode data, resources, the layer
 * section from BuildLayerSection and the merged image from BuildImageData. Both of those encode
 * channels through EncodeChannel, PackBits or ZipRows. Merged channels that are not given are
 * filled from PatternSamples, so image data exists for every declared channel. FlatPsd wraps data
 * that is already encoded in a layout with no layers. ReadFile and WriteFile move byte vectors to
 * and from disk.
 */
#include "PsdBuilder.h"

#include <zlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tessel::testing {

void PutU16(Bytes& out, uint16_t value)
{
    // Writes big-endian, so 0x1234 is written as 0x12 and then 0x34.
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void PutU32(Bytes& out, uint32_t value)
{
    PutU16(out, static_cast<uint16_t>(value >> 16));
    PutU16(out, static_cast<uint16_t>(value));
}

void PutU64(Bytes& out, uint64_t value)
{
    PutU32(out, static_cast<uint32_t>(value >> 32));
    PutU32(out, static_cast<uint32_t>(value));
}

void PutLength(Bytes& out, uint64_t value, uint16_t version)
{
    // Only version 2 writes 8 bytes. Any other version truncates the value to 32 bits.
    if (version == 2) {
        PutU64(out, value);
    } else {
        PutU32(out, static_cast<uint32_t>(value));
    }
}

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

Bytes FileHeader(uint16_t channels, uint32_t rows, uint32_t columns, uint16_t depth, uint16_t mode,
                 uint16_t version, uint8_t reservedByte)
{
    Bytes out = {'8', 'B', 'P', 'S'};
    PutU16(out, version);
    // All six reserved bytes are set to reservedByte, so a test can make them non-zero.
    out.insert(out.end(), 6, reservedByte);
    PutU16(out, channels);
    PutU32(out, rows);
    PutU32(out, columns);
    PutU16(out, depth);
    PutU16(out, mode);
    return out;
}

Bytes PackBits(const uint8_t* row, size_t length)
{
    Bytes out;
    size_t i = 0;
    while (i < length) {
        size_t run = 1;
        // A run is at most 128 equal bytes, the longest that one header byte can express.
        while (i + run < length && run < 128 && row[i + run] == row[i]) {
            ++run;
        }
        if (run >= 2) {
            // The header 257 - run is read as the signed value 1 - run. A run of 3 gives 254,
            // which is -2.
            out.push_back(static_cast<uint8_t>(257 - run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        size_t literal = 1;
        // A literal stops before two equal neighbours so that they can start a run. For example, 1
        // 2 3 3 3 becomes header 1 with bytes 1 2, then header 254 with byte 3.
        while (i + literal < length && literal < 128 &&
               !(i + literal + 1 < length && row[i + literal] == row[i + literal + 1])) {
            ++literal;
        }
        out.push_back(static_cast<uint8_t>(literal - 1));
        out.insert(out.end(), row + i, row + i + literal);
        i += literal;
    }
    return out;
}

Bytes PatternSamples(uint32_t height, uint64_t rowLength, uint32_t seed)
{
    // The channel holds height x rowLength bytes, computed in 64 bits.
    Bytes samples(height * rowLength);
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < samples.size(); ++i) {
        // The state advances only once every 7 bytes, so each value repeats up to 7 times in a
        // row.
        if (i % 7 == 0) {
            state = state * 1103515245u + 12345u;
        }
        samples[i] = static_cast<uint8_t>(state >> 16);
    }
    return samples;
}

namespace {

// One RLE byte count: 2 bytes, or 4 in version 2.
void PutByteCount(Bytes& out, size_t count, uint16_t version)
{
    if (version == 2) {
        PutU32(out, static_cast<uint32_t>(count));
    } else {
        PutU16(out, static_cast<uint16_t>(count));
    }
}

// Differences to the previous byte or sample, right to left so that each uses the original.
void PredictRow(uint8_t* row, uint64_t rowLength, uint16_t depth)
{
    if (depth == 16) {
        // The loop starts at the last whole 16-bit sample and stops before the first one, which is
        // kept. An odd trailing byte is left alone. For example, samples 0x0100 and 0x0105 become
        // 0x0100 and 0x0005.
        for (uint64_t i = rowLength - rowLength % 2; i >= 4; i -= 2) {
            const auto sample = static_cast<uint16_t>(row[i - 2] << 8 | row[i - 1]);
            const auto previous = static_cast<uint16_t>(row[i - 4] << 8 | row[i - 3]);
            // The subtraction wraps modulo 65536, so a smaller sample still gives a 16-bit
            // difference.
            const auto difference = static_cast<uint16_t>(sample - previous);
            row[i - 2] = static_cast<uint8_t>(difference >> 8);
            row[i - 1] = static_cast<uint8_t>(difference);
        }
        return;
    }
    uint64_t length = rowLength;
    if (depth == 32) {
        // The samples' first bytes, then their second bytes, and so on.
        const uint64_t samples = rowLength / 4;
        // A copy is needed because the reordering writes over bytes that are still to be read.
        const Bytes original(row, row + rowLength);
        for (uint64_t s = 0; s < samples; ++s) {
            for (uint64_t plane = 0; plane < 4; ++plane) {
                row[plane * samples + s] = original[4 * s + plane];
            }
        }
        // Bytes past the last whole 32-bit sample are not predicted.
        length = samples * 4;
    }
    // Byte differences run from the end down to index 1, so row[0] is kept. This covers 8-bit
    // rows, 1-bit rows and the reordered 32-bit planes. For example, 10 12 15 becomes 10 2 3.
    for (uint64_t i = length; i-- > 1;) {
        row[i] = static_cast<uint8_t>(row[i] - row[i - 1]);
    }
}

}  // namespace

Bytes ZipRows(const Bytes& samples, uint64_t rowLength, uint16_t depth, Compression compression)
{
    Bytes rows = samples;
    // Only ZipPredicted applies prediction, to each whole row separately. A trailing partial row
    // is compressed without prediction.
    if (compression == Compression::ZipPredicted && rowLength != 0) {
        for (uint64_t start = 0; start + rowLength <= rows.size(); start += rowLength) {
            PredictRow(rows.data() + start, rowLength, depth);
        }
    }
    // compressBound gives room for the worst case. The buffer is shrunk afterwards to the length
    // that zlib reports.
    uLongf length = compressBound(rows.size());
    Bytes out(length);
    if (compress(out.data(), &length, rows.data(), rows.size()) != Z_OK) {
        throw std::runtime_error("zlib compress failed");
    }
    out.resize(length);
    return out;
}

Bytes EncodeChannel(const Bytes& samples, uint32_t height, uint64_t rowLength, Compression compression,
                    uint16_t depth, uint16_t version)
{
    Bytes out;
    // The 2-byte compression code comes first in every encoding.
    PutU16(out, static_cast<uint16_t>(compression));
    if (compression == Compression::Raw) {
        Append(out, samples);
        return out;
    }
    if (compression == Compression::Zip || compression == Compression::ZipPredicted) {
        Append(out, ZipRows(samples, rowLength, depth, compression));
        return out;
    }
    // The rows are packed first, because the table with one byte count per row comes before the
    // packed rows.
    std::vector<Bytes> rows;
    for (uint32_t r = 0; r < height; ++r) {
        rows.push_back(PackBits(samples.data() + r * rowLength, rowLength));
        PutByteCount(out, rows.back().size(), version);
    }
    for (const Bytes& row : rows) {
        Append(out, row);
    }
    return out;
}

Bytes BuildLayerSection(const DocumentSpec& document)
{
    Bytes records;
    Bytes channelData;
    PutU16(records, static_cast<uint16_t>(document.layers.size()));
    for (const LayerSpec& layer : document.layers) {
        const auto height = static_cast<uint32_t>(layer.bottom - layer.top);
        // A layer's height and row length come from its bounds, so each channel's samples must
        // fill that area.
        const uint64_t rowLength = document.RowLength(static_cast<uint32_t>(layer.right - layer.left));
        PutU32(records, static_cast<uint32_t>(layer.top));
        PutU32(records, static_cast<uint32_t>(layer.left));
        PutU32(records, static_cast<uint32_t>(layer.bottom));
        PutU32(records, static_cast<uint32_t>(layer.right));
        PutU16(records, static_cast<uint16_t>(layer.channels.size()));
        for (const ChannelSpec& channel : layer.channels) {
            // Each channel is encoded now because its record needs the encoded length. The data
            // itself goes into channelData, after all the records.
            const Bytes encoded =
                EncodeChannel(channel.samples, height, rowLength, layer.compression, document.depth, document.version);
            PutU16(records, static_cast<uint16_t>(channel.id));
            PutLength(records, encoded.size(), document.version);
            Append(channelData, encoded);
        }
        // The blend mode signature "8BIM", the blend key "norm", opacity 255, then clipping, flags
        // and filler as 0.
        Append(records, {'8', 'B', 'I', 'M', 'n', 'o', 'r', 'm', 255, 0, 0, 0});
        // Extra data: no mask, no blending ranges, the name padded to 4 bytes.
        Bytes extra;
        PutU32(extra, 0);
        PutU32(extra, 0);
        extra.push_back(static_cast<uint8_t>(layer.name.size()));
        extra.insert(extra.end(), layer.name.begin(), layer.name.end());
        while (extra.size() % 4 != 0) {
            extra.push_back(0);
        }
        PutU32(records, static_cast<uint32_t>(extra.size()));
        Append(records, extra);
    }
    Bytes layerInfo = records;
    Append(layerInfo, channelData);
    // The layer info is padded to an even length.
    if (layerInfo.size() % 2 != 0) {
        layerInfo.push_back(0);
    }
    Bytes section;
    if (document.layersInBlock) {
        // Inside the tagged block, the layer info is padded further to a multiple of 4.
        while (layerInfo.size() % 4 != 0) {
            layerInfo.push_back(0);
        }
        const uint16_t version = document.version;
        // The signature is "8B64" for version 2, otherwise "8BIM". The key is "Lr16" at depth 16
        // and "Lr32" at every other depth.
        Bytes block = {'8', 'B', version == 2 ? uint8_t('6') : uint8_t('I'), version == 2 ? uint8_t('4') : uint8_t('M'),
                       'L', 'r', document.depth == 16 ? uint8_t('1') : uint8_t('3'),
                       document.depth == 16 ? uint8_t('6') : uint8_t('2')};
        PutLength(block, layerInfo.size(), version);
        Append(block, layerInfo);
        const size_t lengthBytes = version == 2 ? 8 : 4;
        // The section length counts the empty layer info length field, the 4-byte global mask
        // length and the whole block. For version 1 with a 100-byte block this is 4 + 4 + 100 =
        // 108.
        PutLength(section, lengthBytes + 4 + block.size(), version);
        PutLength(section, 0, version);  // no layer info
        PutU32(section, 0);  // global layer mask info
        Append(section, block);
        return section;
    }
    // Without a block, the length counts the layer info length field, the layer info and the
    // 4-byte global mask length. For version 1 with 30 bytes of layer info this is 4 + 30 + 4 =
    // 38.
    PutLength(section, (document.version == 2 ? 8 : 4) + layerInfo.size() + 4, document.version);
    PutLength(section, layerInfo.size(), document.version);
    Append(section, layerInfo);
    PutU32(section, 0);  // global layer mask info
    return section;
}

Bytes BuildImageData(const DocumentSpec& document)
{
    const uint64_t rowLength = document.RowLength(document.columns);
    std::vector<Bytes> channels = document.merged;
    // Channels beyond those given in merged get a pattern seeded with 100 plus their index, so
    // each one differs. Given channels are used as they are.
    for (uint16_t c = static_cast<uint16_t>(channels.size()); c < document.channels; ++c) {
        channels.push_back(PatternSamples(document.rows, rowLength, 100 + c));
    }
    Bytes out;
    PutU16(out, static_cast<uint16_t>(document.mergedCompression));
    if (document.mergedCompression == Compression::Zip || document.mergedCompression == Compression::ZipPredicted) {
        // One stream holds every channel's rows.
        Bytes all;
        for (const Bytes& channel : channels) {
            Append(all, channel);
        }
        Append(out, ZipRows(all, rowLength, document.depth, document.mergedCompression));
        return out;
    }
    if (document.mergedCompression == Compression::Raw) {
        for (const Bytes& channel : channels) {
            Append(out, channel);
        }
        return out;
    }
    // One byte-count table covers every row of every channel, channel by channel, before all the
    // packed rows. For example, 3 channels of 4 rows give 12 counts.
    Bytes rows;
    for (const Bytes& channel : channels) {
        for (uint32_t r = 0; r < document.rows; ++r) {
            const Bytes packed = PackBits(channel.data() + r * rowLength, rowLength);
            PutByteCount(out, packed.size(), document.version);
            Append(rows, packed);
        }
    }
    Append(out, rows);
    return out;
}

Bytes BuildDocument(const DocumentSpec& document)
{
    Bytes out = FileHeader(document.channels, document.rows, document.columns, document.depth, document.mode,
                           document.version);
    // The colour mode data and resource lengths are 4 bytes in both versions.
    PutU32(out, static_cast<uint32_t>(document.colorModeData.size()));
    Append(out, document.colorModeData);
    PutU32(out, static_cast<uint32_t>(document.resources.size()));
    Append(out, document.resources);
    if (document.layers.empty()) {
        // With no layers, the section is only a zero length field.
        PutLength(out, 0, document.version);
    } else {
        Append(out, BuildLayerSection(document));
    }
    Append(out, BuildImageData(document));
    return out;
}

Bytes FlatPsd(uint16_t channels, uint16_t depth, uint32_t height, uint32_t width, uint16_t mode,
              const Bytes& colorModeData, const Bytes& imageData, uint16_t version)
{
    Bytes out = FileHeader(channels, height, width, depth, mode, version);
    PutU32(out, static_cast<uint32_t>(colorModeData.size()));
    Append(out, colorModeData);
    PutU32(out, 0);  // image resources
    // The layer and mask information: an empty layer info and global layer mask info.
    PutLength(out, (version == 2 ? 8 : 4) + 4, version);
    PutLength(out, 0, version);
    PutU32(out, 0);
    // These two zero bytes are the image data's compression code, 0 for raw, so imageData holds
    // only the samples.
    PutU16(out, 0);
    Append(out, imageData);
    return out;
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    // Reads the whole file in binary mode, stopping only at its end.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream is checked once, after the write. A failed open also leaves it failed, so both
    // cases throw.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace tessel::testing
