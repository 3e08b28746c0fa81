// Writes large synthetic PSD documents row by row, without holding a channel.
#pragma once

#include <cstdint>
#include <string>

namespace tessel::bench {

struct LargeDocumentSpec {
    uint32_t width = 12000;
    uint32_t height = 8000;
    uint16_t depth = 16;
    int layers = 3;
    bool rle = true;
};

// Writes an RGB document: every layer covers the canvas with channels
// -1, 0, 1, 2; the merged image has 3 channels. Returns the file's size.
uint64_t WriteLargeDocument(const std::string& path, const LargeDocumentSpec& layout);

// Zeroes the first `headBytes` bytes and cuts `tailPercent` percent off the end.
void DamageFile(const std::string& path, uint64_t headBytes, double tailPercent);

}  // namespace tessel::bench
