// ZIP image data: the first byte picks the compression code (2 or 3) and the
// depth (1, 8, 16, 32), the next two the row length, the next two the number
// of rows; the rest is the stream, whose stored length is the next two bytes
// (so that it may claim more or less than is there).
#include "FuzzScratch.h"
#include "ZipChannel.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 7) {
        return 0;
    }
    static tessel::fuzz::Scratch scratch;
    static constexpr uint16_t kDepths[] = {1, 8, 16, 32};
    const uint16_t compression = (data[0] & 1) != 0 ? 3 : 2;
    const uint16_t depth = kDepths[(data[0] >> 1) & 3];
    const uint64_t rowLength = (static_cast<uint64_t>(data[1]) << 8 | data[2]) % 8192;
    const uint64_t rows = (static_cast<uint64_t>(data[3]) << 8 | data[4]) % 1024;
    const uint64_t streamLength = static_cast<uint64_t>(data[5]) << 8 | data[6];
    const std::u16string source = scratch.WriteSource(data + 7, size - 7);
    tessel::CFileEx file;
    std::optional<tessel::FileException> error;
    if (!file.Open(source, error)) {
        std::abort();
    }
    tessel::MemorySink out;
    tessel::InflateRows(file, 0, streamLength, rows, rowLength, tessel::PredictionFor(compression, depth), out);
    if (out.Bytes().size() != rows * rowLength) {
        std::abort();  // exactly the image's size, whatever the stream holds
    }
    return 0;
}
