// Image properties recovered from image data: the first 8 bytes are the
// evidence (depth selector and the width of the RLE byte counts, colour
// channels, canvas rows and columns, thumbnail proportions); the rest is the
// image data, compression code first. Hostile byte-count tables, lengths near
// 2^32, streams that never end and tables that sum to more than the file must
// all end quickly.
#include "FuzzScratch.h"
#include "PropertyRecovery.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8) {
        return 0;
    }
    static tessel::fuzz::Scratch scratch;
    static constexpr uint16_t kDepths[] = {0, 8, 16, 32};
    tessel::PropertyEvidence evidence;
    evidence.depth = kDepths[data[0] & 3];
    evidence.classicSection = (data[0] & 4) != 0;
    evidence.colourChannels = data[1] % 8;
    const uint32_t rows = static_cast<uint32_t>(data[2] << 8 | data[3]);
    const uint32_t columns = static_cast<uint32_t>(data[4] << 8 | data[5]);
    if (rows != 0 && columns != 0) {
        evidence.sizes.push_back({rows, columns});
    }
    evidence.minimumRows = rows / 2;
    evidence.minimumColumns = columns / 2;
    evidence.aspect = data[7] != 0 ? data[6] / static_cast<double>(data[7]) : 0;
    const std::u16string source = scratch.WriteSource(data + 8, size - 8);
    tessel::CFileEx file;
    std::optional<tessel::FileException> error;
    if (!file.Open(source, error)) {
        std::abort();
    }
    const tessel::ImageProperties current{3, 16, 16, 8, 3};
    const auto version = (data[0] & 16) != 0 ? tessel::FormatVersion::Large : tessel::FormatVersion::Classic;
    const auto recovered = tessel::RecoverImageProperties(file, 0, version, current, (data[0] & 8) != 0, evidence);
    if (recovered && (recovered->channels == 0 || recovered->channels > 24 || recovered->rows == 0 ||
                      recovered->rows > 300000 || recovered->columns == 0 || recovered->columns > 300000)) {
        std::abort();  // only properties a header could hold
    }
    return 0;
}
