/*
 * Turns layer channel data in the source file into image bytes. ReadLayerChannelData walks the
 * channel data section once, reading each channel's compression code and recording in its
 * ChannelSource where and how the data lie. EmitChannel later turns one ChannelSource into height
 * × rowLength bytes for a ByteSink: a fill, a raw copy, RLE rows through ByteCountTable and
 * DecodeRleRows, or a ZIP stream. Data the file lacks is padded with 0xFF or 0x00 rather than
 * ending the output early.
 */
#include "ChannelData.h"

#include "Saturating.h"
#include "ZipChannel.h"

#include <algorithm>

namespace tessel {
namespace {

// Byte counts load in chunks of this many entries, 64 KiB of a version 1 table or 128 KiB of a
// version 2 one, so a tall channel's table is never held whole.
constexpr uint64_t kTableChunkEntries = 32768;
constexpr uint64_t kNarrowRow = 8;
// Packed row data is read in pieces of this size; every row of a version 1
// document (at most 65535 bytes) in one.
constexpr size_t kRlePiece = 65536;

// The 16-bit code at the start of each channel's data.
enum Compression : uint16_t { kRaw = 0, kRle = 1, kZip = 2, kZipPredicted = 3 };

}  // namespace

namespace {

// The packed bytes of one RLE row, read a piece at a time so that a run may
// span two pieces and a row's data of any length needs no more memory.
class PackedRow {
public:
    // `byteCount` bounds what is taken from `data`; the caller reads the shared cursor's position
    // afterwards.
    PackedRow(ByteCursor& data, uint64_t byteCount) : data_(data), left_(byteCount) {}

    // Refills when the piece runs out, so a run's code byte and its data may lie in different
    // pieces; false once the row's bytes or the file are exhausted.
    bool Next(uint8_t& value) { return piece_.Read(value) || (Refill() && piece_.Read(value)); }

    // Copies up to `count` bytes to `out`; returns how many the data held.
    uint64_t CopyUpTo(uint8_t* out, uint64_t count)
    {
        uint64_t copied = 0;
        while (copied < count && (piece_.Remaining() != 0 || Refill())) {
            const size_t taken = static_cast<size_t>(std::min(count - copied, piece_.Remaining()));
            piece_.ReadBytes(out + copied, taken);
            copied += taken;
        }
        return copied;
    }

    // Passes over the data not decoded; true when the source held all of it.
    bool Finish()
    {
        uint8_t last = 0;
        // Skips all but the last undecoded byte and reads that one, e.g. with 10 left: skip 9,
        // read 1. A row whose count runs past the file's end thus reports short even if its tail
        // was never needed.
        if (!shortRead_ && left_ != 0) {
            shortRead_ = !data_.Skip(left_ - 1) || data_.ReadUpTo(&last, 1) != 1;
            left_ = 0;
        }
        return !shortRead_;
    }

private:
    bool Refill()
    {
        // After a short read no further reads are tried.
        if (left_ == 0 || shortRead_) {
            return false;
        }
        // At most one buffer per refill: a 100000-byte row reads 65536, then 34464.
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(left_, sizeof buffer_));
        const size_t delivered = data_.ReadUpTo(buffer_, wanted);
        left_ -= delivered;
        shortRead_ = delivered < wanted;
        piece_ = ByteCursor(buffer_, delivered);
        return delivered != 0;
    }

    ByteCursor& data_;
    uint64_t left_;
    bool shortRead_ = false;
    uint8_t buffer_[kRlePiece];
    // Starts empty, so the first Next triggers a Refill; buffer_ is declared earlier, so its
    // address is ready here.
    ByteCursor piece_{buffer_, 0};
};

}  // namespace

bool DecodeRleRow(uint64_t rowLength, ByteCursor& data, uint8_t* row, uint32_t byteCount)
{
    if (rowLength < kNarrowRow) {
        // Narrow rows are stored as they are; the count does not matter.
        const size_t delivered = data.ReadUpTo(row, rowLength);
        std::fill(row + delivered, row + rowLength, 0x00);
        return delivered == rowLength;
    }
    PackedRow packed(data, byteCount);
    uint64_t produced = 0;
    uint8_t c = 0;
    while (produced < rowLength && packed.Next(c)) {
        if (c < 0x80) {
            // Literal run: c + 1 bytes, clipped to the row, e.g. c = 2 copies 3; bytes the data
            // lack become 0xFF.
            const uint64_t run = std::min<uint64_t>(c + 1u, rowLength - produced);
            const uint64_t copied = packed.CopyUpTo(row + produced, run);
            std::fill(row + produced + copied, row + produced + run, 0xFF);
            produced += run;
        } else if (c > 0x80) {
            // Repeat run: 257 - c copies of the next byte, e.g. c = 0xFE gives 3; a missing value
            // byte leaves 0xFF.
            const uint64_t run = std::min<uint64_t>(257u - c, rowLength - produced);
            uint8_t value = 0xFF;
            packed.Next(value);
            std::fill(row + produced, row + produced + run, value);
            produced += run;
        }
        // 0x80 is no operation.
    }
    // Whatever the data did not reach is 0x00. The result tells whether the row's packed bytes
    // were all in the file, not whether they filled the row.
    std::fill(row + produced, row + rowLength, 0x00);
    return packed.Finish();
}

ByteCountTable::ByteCountTable(CFileEx& source, uint64_t position, uint64_t entries, FormatVersion version)
    : source_(source), position_(position), entries_(entries), version_(version)
{
}

uint32_t ByteCountTable::At(uint64_t index)
{
    // Reloads the chunk holding `index`: index 40000 gives chunkStart_ 32768 and min(32768,
    // entries_ - 32768) entries; `index` must be below entries_.
    if (index < chunkStart_ || index - chunkStart_ >= chunk_.size()) {
        const size_t width = RleCountBytes(version_);
        chunkStart_ = index - index % kTableChunkEntries;
        const uint64_t count = std::min(kTableChunkEntries, entries_ - chunkStart_);
        // Entries the file does not hold are 0.
        std::vector<uint8_t> bytes(count * width, 0);
        ByteCursor(source_, position_ + chunkStart_ * width).ReadUpTo(bytes.data(), bytes.size());
        ByteCursor entries(bytes.data(), bytes.size());
        chunk_.resize(count);
        for (uint32_t& entry : chunk_) {
            if (version_ == FormatVersion::Large) {
                entries.Read(entry);
            } else {
                uint16_t narrow = 0;
                entries.Read(narrow);
                entry = narrow;
            }
        }
    }
    return chunk_[index - chunkStart_];
}

// Checks that the file reaches position + count by reading only the last byte; a count of 0 always
// holds.
bool SourceHolds(CFileEx& source, uint64_t position, uint64_t count)
{
    uint8_t last = 0;
    ByteCursor cursor(source, position);
    return count == 0 || (cursor.Skip(count - 1) && cursor.ReadBytes(&last, 1));
}

void DecodeRleRows(CFileEx& source, ByteCountTable& table, uint64_t firstIndex, uint64_t rows, uint64_t rowLength,
                   uint64_t& dataPosition, ByteSink& out)
{
    if (rows == 0) {
        return;
    }
    // Each row is decoded in memory and put with one call.
    std::vector<uint8_t> row(static_cast<size_t>(rowLength));
    for (uint64_t r = 0; r < rows; ++r) {
        const uint32_t byteCount = table.At(firstIndex + r);
        ByteCursor data(source, dataPosition);
        const bool whole = DecodeRleRow(rowLength, data, row.data(), byteCount);
        if (!row.empty()) {  // an empty vector's storage may be no pointer at all
            out.Put(row.data(), row.size());
        }
        // For rows of 8 bytes or more Finish moved past all byteCount bytes, so the next row
        // starts after this row's table count; narrow rows advance by what was read.
        dataPosition = data.Position();
        if (!whole) {
            // Rows after the first short one become 0xFF, e.g. 100 rows failing at r = 9 leave 90
            // filled rows.
            out.Fill(0xFF, (rows - r - 1) * rowLength);
            return;
        }
    }
}

void CopySourceBytes(CFileEx& source, uint64_t position, uint64_t count, uint8_t padding, ByteSink& out)
{
    // Pads what the file did not hold: 1000 wanted, 600 held gives 400 padding bytes.
    out.Fill(padding, count - out.PutSourceBytes(source, position, count));
}

void ReadLayerChannelData(CPSDFile& document, FormatVersion version, CLayerArray& layers)
{
    CFileEx& source = document.Source();
    // The caller has positioned the file at the first channel's data.
    uint64_t position = source.GetPosition();
    bool stopped = false;
    for (CLayer& layer : layers) {
        for (CChannel& channel : layer.channels) {
            const uint64_t start = position;
            // Advances by each declared length whether or not the channel is used; saturating, so
            // a huge length cannot wrap back into earlier data.
            position = SaturatingAdd(start, channel.dataLength);
            channel.source = ChannelSource{};
            // Two bytes per row or less cannot hold both a code and data.
            if (stopped || !layer.valid || channel.dataLength <= 2ull * layer.height) {
                continue;
            }
            uint16_t compression = 0;
            if (!ByteCursor(source, start).Read(compression)) {
                stopped = true;
                continue;
            }
            if (compression == kRaw) {
                channel.source = {ChannelSource::Kind::Raw, start + 2};
            } else if (compression == kRle) {
                // RLE needs its whole count table in the file: version 1, height 100 means 200
                // bytes.
                if (!SourceHolds(source, start + 2, RleCountBytes(version) * uint64_t{layer.height})) {
                    stopped = true;
                    continue;
                }
                channel.source = {ChannelSource::Kind::Rle, start + 2, 0, version};
            } else if (document.Extended() && (compression == kZip || compression == kZipPredicted)) {
                channel.source = {compression == kZip ? ChannelSource::Kind::Zip : ChannelSource::Kind::ZipPredicted,
                                  start + 2, std::max<uint64_t>(channel.dataLength, 2) - 2};
            }
        }
    }
}

void EmitChannel(CFileEx& source, const ChannelSource& channel, uint32_t height, uint16_t depth, uint64_t rowLength,
                 ByteSink& out)
{
    switch (channel.kind) {
    case ChannelSource::Kind::Fill:
        out.Fill(0xFF, height * rowLength);
        break;
    case ChannelSource::Kind::Raw:
        CopySourceBytes(source, channel.dataPosition, height * rowLength, 0xFF, out);
        break;
    case ChannelSource::Kind::Rle: {
        ByteCountTable table(source, channel.dataPosition, height, channel.version);
        // Row data follow the count table.
        uint64_t dataPosition = channel.dataPosition + RleCountBytes(channel.version) * uint64_t{height};
        DecodeRleRows(source, table, 0, height, rowLength, dataPosition, out);
        break;
    }
    case ChannelSource::Kind::Zip:
    case ChannelSource::Kind::ZipPredicted:
        InflateRows(source, channel.dataPosition, channel.streamLength, height, rowLength,
                    PredictionFor(channel.kind == ChannelSource::Kind::Zip ? kZip : kZipPredicted, depth), out);
        break;
    }
}

}  // namespace tessel
