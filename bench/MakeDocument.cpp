// Writes a synthetic PSD document, intact or damaged, for the README's
// example and for benchmarks:
//   tessel-make-document [--width N] [--height N] [--depth 8|16|32] [--layers N]
//                        [--raw | --zip] [--resources] [--zero-head BYTES] [--cut-tail PERCENT] OUT
// With --zip, channels are ZIP-compressed with prediction, and the layers of
// a 16- or 32-bit document go into an "Lr16"/"Lr32" block, as editors write them.
// With --resources, the document carries image resources as an editor's do:
// resolution, a colour profile, a thumbnail of the image's proportions and
// a few small resources after it.
#include "PsdBuilder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace tessel::testing;

namespace {

void PutResource(Bytes& out, uint16_t id, const Bytes& data)
{
    Append(out, {'8', 'B', 'I', 'M'});
    PutU16(out, id);
    Append(out, {0, 0});  // empty name, padded
    PutU32(out, static_cast<uint32_t>(data.size()));
    Append(out, data);
    if (data.size() % 2 != 0) {
        out.push_back(0);
    }
}

Bytes TypicalResources(uint32_t rows, uint32_t columns)
{
    Bytes resources;
    Bytes resolution;
    for (uint32_t value : {0x00480000u, 0x00010001u, 0x00480000u, 0x00010001u}) {
        PutU32(resolution, value);
    }
    PutResource(resources, 1005, resolution);
    // Editors write kilobytes of other resources before the thumbnail.
    PutResource(resources, 1039, PatternSamples(1, 3144, 6));  // colour profile
    // Thumbnail: format, width, height, row bytes, sizes, bits, planes, then JPEG data.
    const uint32_t width = columns >= rows ? 160 : std::max<uint32_t>(1, 160 * columns / rows);
    const uint32_t height = columns >= rows ? std::max<uint32_t>(1, 160 * rows / columns) : 160;
    Bytes thumbnail;
    for (uint32_t value : {1u, width, height, (width * 24 + 31) / 32 * 4, 0u, 0u}) {
        PutU32(thumbnail, value);
    }
    PutU16(thumbnail, 24);
    PutU16(thumbnail, 1);
    Append(thumbnail, PatternSamples(1, 3001, 5));
    PutResource(resources, 1036, thumbnail);
    PutResource(resources, 1044, {0, 0, 0, 3});                  // layer id seed
    PutResource(resources, 1049, {0, 0, 0, 30});                 // global altitude
    PutResource(resources, 4000, PatternSamples(1, 101, 7));     // a plug-in's data
    return resources;
}

}  // namespace

int main(int argc, char** argv)
{
    DocumentSpec layout;
    layout.rows = 600;
    layout.columns = 800;
    int layers = 3;
    Compression compression = Compression::Rle;
    size_t zeroHead = 0;
    double cutTailPercent = 0;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--width" && hasValue) {
            layout.columns = static_cast<uint32_t>(std::atoi(argv[++i]));
        } else if (arg == "--height" && hasValue) {
            layout.rows = static_cast<uint32_t>(std::atoi(argv[++i]));
        } else if (arg == "--depth" && hasValue) {
            layout.depth = static_cast<uint16_t>(std::atoi(argv[++i]));
        } else if (arg == "--layers" && hasValue) {
            layers = std::atoi(argv[++i]);
        } else if (arg == "--raw") {
            compression = Compression::Raw;
        } else if (arg == "--resources") {
            layout.resources = TypicalResources(layout.rows, layout.columns);
        } else if (arg == "--zip") {
            compression = Compression::ZipPredicted;
        } else if (arg == "--zero-head" && hasValue) {
            zeroHead = static_cast<size_t>(std::atol(argv[++i]));
        } else if (arg == "--cut-tail" && hasValue) {
            cutTailPercent = std::atof(argv[++i]);
        } else if (out.empty() && arg[0] != '-') {
            out = arg;
        } else {
            std::fprintf(stderr, "usage: %s [--width N] [--height N] [--depth 8|16|32] [--layers N] [--raw | --zip] "
                                 "[--zero-head BYTES] [--cut-tail PERCENT] OUT\n", argv[0]);
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "%s: no output file given\n", argv[0]);
        return 2;
    }
    layout.mergedCompression = compression;
    layout.layersInBlock = compression == Compression::ZipPredicted && layout.depth > 8;
    for (int l = 0; l < layers; ++l) {
        // Layers of shrinking size, each with a transparency channel.
        const auto bottom = static_cast<int32_t>(layout.rows - l * layout.rows / (2 * layers));
        const auto right = static_cast<int32_t>(layout.columns - l * layout.columns / (2 * layers));
        LayerSpec layer{0, 0, bottom, right, {}, compression, "Layer " + std::to_string(l + 1)};
        const uint64_t layerRow = layout.RowLength(static_cast<uint32_t>(right));
        for (int16_t id : {int16_t{-1}, int16_t{0}, int16_t{1}, int16_t{2}}) {
            layer.channels.push_back({id, PatternSamples(static_cast<uint32_t>(bottom), layerRow,
                                                         static_cast<uint32_t>(l * 10 + id + 1))});
        }
        layout.layers.push_back(std::move(layer));
    }
    Bytes bytes = BuildDocument(layout);
    std::fill(bytes.begin(), bytes.begin() + static_cast<long>(std::min(zeroHead, bytes.size())), 0);
    bytes.resize(bytes.size() - static_cast<size_t>(static_cast<double>(bytes.size()) * cutTailPercent / 100.0));
    WriteFile(out, bytes);
    return 0;
}
