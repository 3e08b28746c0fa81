#include "ChannelData.h"

#include "ZipChannel.h"

#include <algorithm>

namespace tessel {
namespace {

constexpr uint64_t kTableChunkEntries = 32768;
constexpr size_t kCopyChunk = 1 << 20;
constexpr uint64_t kNarrowRow = 8;

enum Compression : uint16_t { kRaw = 0, kRle = 1, kZip = 2, kZipPredicted = 3 };

}  // namespace

bool DecodeRleRow(uint64_t rowLength, CFileEx& source, ByteSink& out, uint16_t byteCount)
{
    if (rowLength < kNarrowRow) {
        // Narrow rows are stored as they are; the count does not matter.
        uint8_t row[kNarrowRow] = {};
        const size_t delivered = source.Read(row, rowLength);
        out.Put(row, rowLength);
        return delivered == rowLength;
    }
    uint8_t data[65535];
    const size_t n = source.Read(data, byteCount);
    uint64_t produced = 0;
    size_t i = 0;
    while (i < n && produced < rowLength) {
        const uint8_t c = data[i];
        if (c < 0x80) {
            const uint64_t run = std::min<uint64_t>(c + 1u, rowLength - produced);
            const size_t present = std::min<uint64_t>(run, n - std::min(n, i + 1));
            out.Put(data + i + 1, present);
            out.Fill(0xFF, run - present);
            produced += run;
            i += run + 1;
        } else if (c == 0x80) {
            ++i;
        } else {
            const uint64_t run = std::min<uint64_t>(257u - c, rowLength - produced);
            out.Fill(i + 1 < n ? data[i + 1] : 0xFF, run);
            produced += run;
            i += 2;
        }
    }
    out.Fill(0x00, rowLength - produced);
    return n == byteCount;
}

ByteCountTable::ByteCountTable(CFileEx& source, uint64_t position, uint64_t entries)
    : source_(source), position_(position), entries_(entries)
{
}

uint16_t ByteCountTable::At(uint64_t index)
{
    if (index < chunkStart_ || index - chunkStart_ >= chunk_.size()) {
        chunkStart_ = index - index % kTableChunkEntries;
        const uint64_t count = std::min(kTableChunkEntries, entries_ - chunkStart_);
        std::vector<uint8_t> bytes(count * 2, 0);
        source_.Seek(static_cast<int64_t>(position_ + chunkStart_ * 2), CFileEx::Begin);
        source_.Read(bytes.data(), bytes.size());
        chunk_.resize(count);
        for (uint64_t k = 0; k < count; ++k) {
            chunk_[k] = LoadBigEndian<uint16_t>(bytes.data() + 2 * k);
        }
    }
    return chunk_[index - chunkStart_];
}

bool SourceHolds(CFileEx& source, uint64_t position, uint64_t count)
{
    if (count == 0) {
        return true;
    }
    uint8_t last = 0;
    source.Seek(static_cast<int64_t>(position + count - 1), CFileEx::Begin);
    return position + count - 1 >= position && source.Read(&last, 1) == 1;
}

void DecodeRleRows(CFileEx& source, ByteCountTable& table, uint64_t firstIndex, uint64_t rows, uint64_t rowLength,
                   uint64_t& dataPosition, ByteSink& out)
{
    for (uint64_t r = 0; r < rows; ++r) {
        const uint16_t byteCount = table.At(firstIndex + r);
        source.Seek(static_cast<int64_t>(dataPosition), CFileEx::Begin);
        const bool whole = DecodeRleRow(rowLength, source, out, byteCount);
        dataPosition = source.GetPosition();
        if (!whole) {
            out.Fill(0xFF, (rows - r - 1) * rowLength);
            return;
        }
    }
}

void CopySourceBytes(CFileEx& source, uint64_t position, uint64_t count, uint8_t padding, ByteSink& out)
{
    std::vector<uint8_t> chunk(static_cast<size_t>(std::min<uint64_t>(count, kCopyChunk)));
    source.Seek(static_cast<int64_t>(position), CFileEx::Begin);
    while (count > 0) {
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(count, chunk.size()));
        const size_t delivered = source.Read(chunk.data(), wanted);
        out.Put(chunk.data(), delivered);
        count -= delivered;
        if (delivered < wanted) {
            break;
        }
    }
    out.Fill(padding, count);
}

void ReadLayerChannelData(CPSDFile& document, CLayerArray& layers)
{
    CFileEx& source = document.Source();
    uint64_t position = source.GetPosition();
    bool stopped = false;
    for (CLayer& layer : layers) {
        for (CChannel& channel : layer.channels) {
            const uint64_t start = position;
            position = start + channel.dataLength;
            channel.source = ChannelSource{};
            // Two bytes per row or less cannot hold both a code and data.
            if (stopped || !layer.valid || channel.dataLength <= 2ull * layer.height) {
                continue;
            }
            uint16_t compression = 0;
            source.Seek(static_cast<int64_t>(start), CFileEx::Begin);
            if (!ReadBigEndian(source, compression)) {
                stopped = true;
                continue;
            }
            if (compression == kRaw) {
                channel.source = {ChannelSource::Kind::Raw, start + 2};
            } else if (compression == kRle) {
                if (!SourceHolds(source, start + 2, 2ull * layer.height)) {
                    stopped = true;
                    continue;
                }
                channel.source = {ChannelSource::Kind::Rle, start + 2};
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
        ByteCountTable table(source, channel.dataPosition, height);
        uint64_t dataPosition = channel.dataPosition + 2ull * height;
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
