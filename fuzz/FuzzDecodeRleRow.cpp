// The PackBits row decoder: the first two bytes give the row length, the next
// two the byte count, the rest is the row's data.
#include "ChannelData.h"
#include "FuzzScratch.h"
#include "Utf.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) {
        return 0;
    }
    static tessel::fuzz::Scratch scratch;
    const uint64_t rowLength = (static_cast<uint64_t>(data[0]) << 8 | data[1]) % 4096;
    const auto byteCount = static_cast<uint16_t>(data[2] << 8 | data[3]);
    const std::u16string source = scratch.WriteSource(data + 4, size - 4);
    tessel::CFileEx file;
    std::optional<tessel::FileException> error;
    if (!file.Open(source, error)) {
        std::abort();
    }
    // Exactly the row's length, so that AddressSanitizer catches a write past it.
    std::vector<uint8_t> row(rowLength);
    tessel::ByteCursor rowData(file, 0);
    const bool whole = tessel::DecodeRleRow(rowLength, rowData, row.data(), byteCount);
    if (whole != (rowLength < 8 ? size - 4 >= rowLength : size - 4 >= byteCount)) {
        std::abort();
    }
    return 0;
}
