// Builds small PSD documents in memory, and damages them, for tests, fuzz
// seeds and benchmarks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessel::testing {

using Bytes = std::vector<uint8_t>;

enum class Compression : uint16_t { Raw = 0, Rle = 1, Zip = 2, ZipPredicted = 3 };

void PutU16(Bytes& out, uint16_t value);
void PutU32(Bytes& out, uint32_t value);
void PutU64(Bytes& out, uint64_t value);
// A section or block length: 4 bytes, or 8 in version 2 (large documents).
void PutLength(Bytes& out, uint64_t value, uint16_t version);
void Append(Bytes& out, const Bytes& more);

// The 26-byte file header.
Bytes FileHeader(uint16_t channels, uint32_t rows, uint32_t columns, uint16_t depth, uint16_t mode,
                 uint16_t version = 1, uint8_t reservedByte = 0);

// PackBits encoding of one row, as image editors write it.
Bytes PackBits(const uint8_t* row, size_t length);

struct ChannelSpec {
    int16_t id = 0;
    Bytes samples;  // height x row length, uncompressed, big-endian samples
};

struct LayerSpec {
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    std::vector<ChannelSpec> channels;
    Compression compression = Compression::Rle;
    std::string name = "Layer";
};

struct DocumentSpec {
    uint16_t channels = 3;
    uint32_t rows = 4;
    uint32_t columns = 4;
    uint16_t depth = 8;
    uint16_t mode = 3;
    Bytes colorModeData;
    Bytes resources;
    std::vector<LayerSpec> layers;
    Compression mergedCompression = Compression::Rle;
    std::vector<Bytes> merged;  // one per channel; filled with a pattern when empty
    // The layers in an "Lr16" (depth 16) or "Lr32" (depth 32) tagged block
    // after an empty layer info, as editors store them at those depths.
    bool layersInBlock = false;
    // 2 for the large document format: 8-byte section, layer info, channel
    // data and "Lr16"/"Lr32" block lengths, 4-byte RLE byte counts.
    uint16_t version = 1;

    uint64_t RowLength(uint32_t width) const
    {
        return depth == 1 ? (width + 7ull) / 8 : static_cast<uint64_t>(width) * (depth / 8);
    }
};

// A channel of `height` x `rowLength` bytes whose samples follow a pattern
// seeded by `seed`, with runs so that PackBits has something to pack.
Bytes PatternSamples(uint32_t height, uint64_t rowLength, uint32_t seed);

// The rows of `samples` with the per-row prediction of ZIP code 3 at `depth`
// bits applied, and the whole compressed with zlib.
Bytes ZipRows(const Bytes& samples, uint64_t rowLength, uint16_t depth, Compression compression);

// Channel data of one channel: compression code, then raw samples, the
// byte-count table (counts 2 bytes wide, 4 in version 2) and PackBits rows,
// or a zlib stream.
Bytes EncodeChannel(const Bytes& samples, uint32_t height, uint64_t rowLength, Compression compression,
                    uint16_t depth = 8, uint16_t version = 1);

// The layer and mask information section, its length field included.
Bytes BuildLayerSection(const DocumentSpec& document);
// The image data section (compression code, then every channel).
Bytes BuildImageData(const DocumentSpec& document);
// The whole file.
Bytes BuildDocument(const DocumentSpec& document);

// What the engine writes for an image: the flat layout with raw image data,
// in the format of `version`.
Bytes FlatPsd(uint16_t channels, uint16_t depth, uint32_t height, uint32_t width, uint16_t mode,
              const Bytes& colorModeData, const Bytes& imageData, uint16_t version = 1);

Bytes ReadFile(const std::string& path);
void WriteFile(const std::string& path, const Bytes& bytes);

}  // namespace tessel::testing
