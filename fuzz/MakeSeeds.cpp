// Writes seed inputs for the fuzz targets into DIR/repair, DIR/layer, DIR/large, DIR/rle, DIR/zip and
// DIR/properties.
#include "PsdBuilder.h"

#include <filesystem>
#include <string>

using namespace tessel::testing;

namespace {

// Builds a 6 × 9 canvas. Mode 2 gets one channel and 768 bytes of 0x40 as colour mode data; other
// modes get three channels. Each layer has channels -1 to 2. PatternSamples gets 6 - l and id + 3
// (2 to 5), so layers and channels get different samples.
DocumentSpec Document(uint16_t depth, uint16_t mode, Compression compression, int layers)
{
    DocumentSpec layout;
    layout.rows = 6;
    layout.columns = 9;
    layout.depth = depth;
    layout.mode = mode;
    layout.channels = mode == 2 ? 1 : 3;
    if (mode == 2) {
        layout.colorModeData = Bytes(768, 0x40);
    }
    layout.mergedCompression = compression;
    // Computed once from the canvas width and reused for every layer channel.
    const uint64_t row = layout.RowLength(layout.columns);
    for (int l = 0; l < layers; ++l) {
        LayerSpec layer{l, 0, 6, 9, {}, compression, "seed"};
        for (int16_t id : {int16_t{-1}, int16_t{0}, int16_t{1}, int16_t{2}}) {
            layer.channels.push_back({id, PatternSamples(static_cast<uint32_t>(6 - l), row, static_cast<uint32_t>(id + 3))});
        }
        layout.layers.push_back(layer);
    }
    return layout;
}

// The same layers in a version 2 document: its layer section, the section in
// an "Lr16"/"Lr32" block from the block's signature on, and the whole document.
void WriteLargeSeeds(const std::filesystem::path& dir, int n, DocumentSpec layout)
{
    // `layout` is a copy, so the caller's spec keeps its version.
    layout.version = 2;
    const std::string name = std::to_string(n);
    WriteFile(dir / "large" / ("section" + name), BuildLayerSection(layout));
    WriteFile(dir / "repair" / ("large" + name + ".psb"), BuildDocument(layout));
    // Block seeds are written only for depth 16 documents.
    if (layout.depth == 16) {
        layout.layersInBlock = true;
        const Bytes section = BuildLayerSection(layout);
        // Section and layer info lengths, global layer mask info.
        const Bytes block(section.begin() + 8 + 8 + 4, section.end());
        WriteFile(dir / "large" / ("block" + name), block);
        WriteFile(dir / "repair" / ("large-block" + name + ".psb"), BuildDocument(layout));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Exits with 2 unless exactly one argument, the output DIR, is given.
    if (argc != 2) {
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    for (const char* sub : {"repair", "layer", "large", "rle", "zip", "properties"}) {
        std::filesystem::create_directories(dir / sub);
    }
    int n = 0;
    // 2 depths × 4 compressions × 2 modes give 16 documents, n 0 to 15. Only mode 3 gets layers (2
    // of them), so only its 8 documents yield layer and version 2 seeds.
    for (uint16_t depth : {uint16_t{8}, uint16_t{16}}) {
        for (Compression compression :
             {Compression::Raw, Compression::Rle, Compression::Zip, Compression::ZipPredicted}) {
            for (uint16_t mode : {uint16_t{2}, uint16_t{3}}) {
                const DocumentSpec layout = Document(depth, mode, compression, mode == 3 ? 2 : 0);
                WriteFile(dir / "repair" / ("doc" + std::to_string(n) + ".psd"), BuildDocument(layout));
                // Evidence (8-bit, 3 colour channels, the canvas, square), then the image data.
                Bytes properties = {4, 3, 0, static_cast<uint8_t>(layout.rows), 0,
                                    static_cast<uint8_t>(layout.columns), 1, 1};
                // The 8 evidence bytes follow FuzzPropertyRecovery's layout. The first byte, 4,
                // sets bit 2 with depth selector 0. Rows 6 and columns 9 are big-endian in bytes 2
                // to 5, and 1/1 gives aspect 1. This copy is kept to start the version 2 variant.
                const Bytes evidence = properties;
                Append(properties, BuildImageData(layout));
                WriteFile(dir / "properties" / ("image" + std::to_string(n)), properties);
                if (compression == Compression::Rle) {
                    // The same with version 2's 4-byte counts (bit 4 of the first byte).
                    DocumentSpec large = layout;
                    large.version = 2;
                    Bytes largeProperties = evidence;
                    // Only the first byte changes; the rest of the evidence is shared.
                    largeProperties[0] |= 16;
                    Append(largeProperties, BuildImageData(large));
                    WriteFile(dir / "properties" / ("large-image" + std::to_string(n)), largeProperties);
                }
                if (!layout.layers.empty()) {
                    WriteFile(dir / "layer" / ("section" + std::to_string(n)), BuildLayerSection(layout));
                    WriteLargeSeeds(dir, n, layout);
                }
                ++n;
            }
        }
    }
    // RLE rows: row length, byte count, data.
    const Bytes rows[] = {{0, 200, 0, 2, 0x81, 0x07}, {0, 10, 0, 129, 0x7F, 1, 2, 3}, {0, 8, 0, 1, 0xFE},
                          {0, 4, 0, 9, 1, 2, 3, 4}};
    // FuzzDecodeRleRow reads each seed as a big-endian row length, then a byte count: {0, 200, 0,
    // 2, ...} gives length 200 and count 2.
    for (size_t i = 0; i < std::size(rows); ++i) {
        WriteFile(dir / "rle" / ("row" + std::to_string(i)), rows[i]);
    }
    // ZIP streams: code and depth, row length, rows, stored length, stream.
    int z = 0;
    for (const uint16_t depth : {uint16_t{8}, uint16_t{16}, uint16_t{32}}) {
        for (const Compression compression : {Compression::Zip, Compression::ZipPredicted}) {
            // 12 samples per row makes 12, 24 or 48 bytes, so the low byte alone in the seed holds
            // it.
            const uint64_t rowLength = 12u * (depth / 8);
            const Bytes stream = ZipRows(PatternSamples(10, rowLength, depth), rowLength, depth, compression);
            // Bit 0 marks prediction, and bits 1 to 2 index FuzzInflateRows' {1, 8, 16, 32}. For
            // example, predicted 16-bit gives 1 | 2 << 1 = 5.
            const uint8_t selector = static_cast<uint8_t>((compression == Compression::ZipPredicted ? 1 : 0) |
                                                          (depth == 8 ? 1 : depth == 16 ? 2 : 3) << 1);
            Bytes seed = {selector, 0, static_cast<uint8_t>(rowLength), 0, 10};
            // The stored length is the true stream size, so each seed's claim matches the stream
            // that follows.
            PutU16(seed, static_cast<uint16_t>(stream.size()));
            Append(seed, stream);
            WriteFile(dir / "zip" / ("stream" + std::to_string(z++)), seed);
        }
    }
    return 0;
}
