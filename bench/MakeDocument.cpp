// Writes a synthetic PSD document, intact or damaged, for the README's
// example and for benchmarks:
//   tessel-make-document [--width N] [--height N] [--depth 8|16] [--layers N]
//                        [--raw] [--zero-head BYTES] [--cut-tail PERCENT] OUT
#include "PsdBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace tessel::testing;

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
        } else if (arg == "--zero-head" && hasValue) {
            zeroHead = static_cast<size_t>(std::atol(argv[++i]));
        } else if (arg == "--cut-tail" && hasValue) {
            cutTailPercent = std::atof(argv[++i]);
        } else if (out.empty() && arg[0] != '-') {
            out = arg;
        } else {
            std::fprintf(stderr, "usage: %s [--width N] [--height N] [--depth 8|16] [--layers N] [--raw] "
                                 "[--zero-head BYTES] [--cut-tail PERCENT] OUT\n", argv[0]);
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "%s: no output file given\n", argv[0]);
        return 2;
    }
    layout.mergedCompression = compression;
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
