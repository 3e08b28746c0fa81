// Channel image data: where each channel's samples are (raw or PackBits), and
// their tolerant decoding straight into a sink, one row at a time, so that no
// channel is ever held whole in memory.
#pragma once

#include "ByteSink.h"
#include "LayerRecords.h"

#include <cstdint>
#include <vector>

namespace tessel {

// Decodes one PackBits row of `rowLength` bytes whose data (`byteCount`
// bytes) starts at the cursor into `row`, which holds `rowLength` bytes.
// Rows under 8 bytes are read raw, whatever the count. Run bytes a short read
// failed to deliver are 0xFF; the part of the row no run reached is 0x00.
// Returns false after a short read. The cursor is left after the data read.
bool DecodeRleRow(uint64_t rowLength, ByteCursor& data, uint8_t* row, uint32_t byteCount);

// The byte counts of RLE rows (2 bytes each, 4 in version 2 data), read from
// the source a chunk at a time; counts the file does not hold are 0.
class ByteCountTable {
public:
    ByteCountTable(CFileEx& source, uint64_t position, uint64_t entries,
                   FormatVersion version = FormatVersion::Classic);
    uint32_t At(uint64_t index);

private:
    CFileEx& source_;
    uint64_t position_;
    uint64_t entries_;
    FormatVersion version_;
    uint64_t chunkStart_ = 0;
    std::vector<uint32_t> chunk_;
};

// True when the source holds `count` bytes from `position` on.
bool SourceHolds(CFileEx& source, uint64_t position, uint64_t count);

// Decodes `rows` rows whose counts start at `firstIndex` of `table` and whose
// data starts at `dataPosition`, which is left after the data consumed. After
// a short read the rows below are 0xFF.
void DecodeRleRows(CFileEx& source, ByteCountTable& table, uint64_t firstIndex, uint64_t rows, uint64_t rowLength,
                   uint64_t& dataPosition, ByteSink& out);

// Copies `count` bytes of the source from `position` on; what the file does
// not hold is `padding`.
void CopySourceBytes(CFileEx& source, uint64_t position, uint64_t count, uint8_t padding, ByteSink& out);

// Finds where every channel of the section's valid layers is, following each
// channel's recorded data length from the source's position. After a short
// read of a compression code or a byte-count table, no further channel is
// read: those left are written as 0xFF, each at its full size. With extended
// recovery, ZIP channels (codes 2 and 3) are decoded too.
void ReadLayerChannelData(CPSDFile& document, FormatVersion version, CLayerArray& layers);

// Puts the decoded samples of one channel of `depth` bits, height x rowLength bytes.
void EmitChannel(CFileEx& source, const ChannelSource& channel, uint32_t height, uint16_t depth, uint64_t rowLength,
                 ByteSink& out);

}  // namespace tessel
