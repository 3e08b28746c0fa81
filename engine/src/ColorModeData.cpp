/*
 * Reads the colour mode data section: its stored length, then, by document mode, either an Indexed
 * palette or the position and length of Duotone data, clipped to what the file holds.
 */
#include "ColorModeData.h"

#include "ByteCursor.h"

#include <algorithm>
#include "tessel/Tessel.h"

namespace tessel {

bool ReadColorModeData(CPSDFile& document, uint16_t mode, uint32_t& storedLength)
{
    CFileEx& source = document.Source();
    ByteCursor cursor(source, source.GetPosition());
    if (!cursor.Read(storedLength)) {
        return false;
    }
    const uint64_t position = cursor.Position();
    const uint64_t length = source.GetLength();
    const uint64_t remaining = position < length ? length - position : 0;
    // Bytes past the file's end are not counted: a stored length of 768 with 500 bytes left gives
    // 500 usable bytes, hence 166 palette entries.
    const uint64_t usable = std::min<uint64_t>(storedLength, remaining);
    switch (mode) {
    case TESSEL_MODE_INDEXED: {
        document.palette.clear();
        // Only the first 256 entries are ever written, so no more are read.
        const uint64_t entries = std::min<uint64_t>(usable / 3, CPSDFile::kPaletteEntriesWritten);
        for (uint64_t i = 0; i < entries; ++i) {
            // Each entry starts as four bytes of 255; when its three bytes cannot be read, it
            // stays in the palette with those values and reading stops.
            PaletteEntry& entry = document.palette.emplace_back(PaletteEntry{255, 255, 255, 255});
            if (!cursor.ReadBytes(entry.data(), 3)) {
                break;
            }
        }
        return true;
    }
    case TESSEL_MODE_DUOTONE:
        document.duotone = DuotoneData{position, usable};
        return usable != 0;
    default:
        return storedLength == 0;
    }
}

}  // namespace tessel
