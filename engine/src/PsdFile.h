// CPSDFile: the document being recovered. Its image properties start as the
// caller's and are replaced by every header the scan recognises; every image
// written takes them as they are at that moment.
#pragma once

#include "Communicator.h"
#include "FileEx.h"
#include "ScanLayout.h"
#include "tessel/Tessel.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tessel {

// A colour table entry: the three bytes of the source, then 255.
using PaletteEntry = std::array<uint8_t, 4>;

// Duotone colour mode data is written back exactly as stored, so only its
// place in the (read-only) source is kept, however large it claims to be.
struct DuotoneData {
    uint64_t position = 0;
    uint64_t length = 0;
};

class CPSDFile {
public:
    static constexpr size_t kPaletteEntriesWritten = 256;

    // Throws OsErrorException(EINVAL) for an empty output folder.
    CPSDFile(const CCommunicator& communicator, CFileEx& source, const std::u16string& outputFolder);
    virtual ~CPSDFile() = default;

    const CCommunicator& Communicator() const { return communicator_; }
    CFileEx& Source() { return source_; }
    // Always ends in '/'.
    const std::u16string& OutputFolder() const { return outputFolder_; }

    ImageProperties properties{};
    // The call's TESSEL_FLAG_* bits; 0 keeps the classic recovery.
    uint32_t flags = 0;
    bool Extended() const { return (flags & TESSEL_FLAG_EXTENDED_RECOVERY) != 0; }
    // With coarse progress, asks whether to stop before another file of the
    // structure being recovered is written, so that a stop while a large
    // document's layers are written takes effect once the file under way is
    // whole. A "stop" answer is kept: the scan then ends without asking again.
    bool StopBeforeNextFile();
    bool StopAnswered() const { return stopAnswered_; }
    // The caller's "recover image properties heuristically"; acted on with extended recovery only.
    bool heuristicProperties = false;
    // The format version of the last header recognised: the width of the
    // lengths and RLE byte counts behind it.
    FormatVersion headerVersion = FormatVersion::Classic;
    // The properties are those of a recognised header, not the caller's.
    bool propertiesFromHeader = false;
    // A header was recognised and no merged image was written since: what
    // follows still belongs to that header's document.
    bool headerPending = false;
    // At most the first 256 entries of the last Indexed header's table.
    std::vector<PaletteEntry> palette;
    DuotoneData duotone;

    // The path to try for a new output file: `wanted`, unless that name is
    // known to be taken; then "<stem>_<n><ext>" with the smallest n >= 2 not
    // known to be taken.
    std::u16string UnusedOutputPath(const std::u16string& wanted) const;
    // A name written in this call, or found taken on disk.
    void MarkTaken(const std::u16string& path) { takenPaths_.insert(path); }

private:
    const CCommunicator& communicator_;
    CFileEx& source_;
    std::u16string outputFolder_;
    std::unordered_set<std::u16string> takenPaths_;
    bool stopAnswered_ = false;
    // Per wanted name, the suffix to try first, so that many sections naming
    // the same files cost no more than a few tries each.
    mutable std::unordered_map<std::u16string, uint64_t> nextSuffix_;
};

// Bytes in one uncompressed row: depth / 8 bytes per sample, and for a 1-bit
// image its packed bits, as the PSD layout stores them (one byte per pixel
// would write files that no reader can decode).
inline uint64_t RowLength(uint32_t width, uint16_t depth)
{
    if (depth == 1) {
        return (static_cast<uint64_t>(width) + 7) / 8;
    }
    return static_cast<uint64_t>(width) * (depth / 8 != 0 ? depth / 8 : 1);
}

}  // namespace tessel
