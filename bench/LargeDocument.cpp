/*
 * Writes a large RGB PSD document without holding a channel in memory: each channel's rows are
 * generated one at a time from a seed, so the same seed always yields the same rows. The layer
 * records must state every channel's byte size before any channel data. So ChannelEncoder encodes
 * each channel once only to measure it, and WriteLargeDocument then writes the header and the
 * records and encodes each channel again, streaming its rows through Writer. DamageFile works on
 * the written file afterwards.
 */
#include "LargeDocument.h"

#include "PsdBuilder.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace tessel::bench {
namespace {

using testing::Bytes;
using testing::PackBits;
using testing::PutU16;
using testing::PutU32;

// A row of a picture: smooth stretches (which pack well) and noisy ones.
void MakeRow(uint32_t seed, uint32_t row, Bytes& out)
{
    uint32_t state = seed * 2654435761u ^ row * 40503u;
    for (size_t i = 0; i < out.size(); ++i) {
        // Blocks of 256 bytes take turns, shifted by one block every 64 rows: one in three holds
        // generator noise, the others a single byte value; for example, byte 256 of row 0 with
        // seed 1 is (1 + 1) * 37 = 74.
        if ((i / 256 + row / 64) % 3 == 0) {
            state = state * 1103515245u + 12345u;
            out[i] = static_cast<uint8_t>(state >> 16);
        } else {
            out[i] = static_cast<uint8_t>((i / 256 + seed) * 37);
        }
    }
}

class Writer {
public:
    explicit Writer(const std::string& path) : file_(std::fopen(path.c_str(), "wb"))
    {
        if (file_ == nullptr) {
            throw std::runtime_error("cannot write " + path);
        }
    }
    ~Writer() { std::fclose(file_); }
    void Put(const Bytes& bytes) { std::fwrite(bytes.data(), 1, bytes.size(), file_); }
    uint64_t Position() { return static_cast<uint64_t>(std::ftell(file_)); }

private:
    FILE* file_;
};

// The encoded size of one channel (with its compression code), and its data.
struct ChannelEncoder {
    const LargeDocumentSpec& layout;
    uint64_t rowLength;

    uint64_t Size(uint32_t seed) const
    {
        if (!layout.rle) {
            return 2 + rowLength * layout.height;
        }
        // RLE adds a 2-byte packed length per row; measuring packs every row, and Write packs it
        // twice more, once for its count and once for its data.
        uint64_t size = 2 + 2ull * layout.height;
        Bytes row(rowLength);
        for (uint32_t r = 0; r < layout.height; ++r) {
            MakeRow(seed, r, row);
            size += PackBits(row.data(), row.size()).size();
        }
        return size;
    }
    // Writes the counts (for RLE) of `seeds` channels, then their rows, as the
    // merged image stores them; a layer channel is a single seed.
    void Write(Writer& out, const std::vector<uint32_t>& seeds, bool withCode) const
    {
        Bytes bytes;
        if (withCode) {
            PutU16(bytes, layout.rle ? 1 : 0);
        }
        Bytes row(rowLength);
        if (layout.rle) {
            for (uint32_t seed : seeds) {
                for (uint32_t r = 0; r < layout.height; ++r) {
                    MakeRow(seed, r, row);
                    PutU16(bytes, static_cast<uint16_t>(PackBits(row.data(), row.size()).size()));
                }
            }
        }
        out.Put(bytes);
        for (uint32_t seed : seeds) {
            for (uint32_t r = 0; r < layout.height; ++r) {
                MakeRow(seed, r, row);
                out.Put(layout.rle ? PackBits(row.data(), row.size()) : row);
            }
        }
    }
};

}  // namespace

uint64_t WriteLargeDocument(const std::string& path, const LargeDocumentSpec& layout)
{
    const uint64_t rowLength = static_cast<uint64_t>(layout.width) * (layout.depth / 8);
    const ChannelEncoder encoder{layout, rowLength};
    // Layer l's channel with id `id` uses seed l * 10 + id + 1, so layer 0 uses seeds 0 to 3 and
    // layer 1 uses seeds 10 to 13; the merged image uses 100 to 102.
    const int16_t ids[] = {-1, 0, 1, 2};
    std::vector<std::vector<uint64_t>> sizes(static_cast<size_t>(layout.layers));
    uint64_t channelBytes = 0;
    for (int l = 0; l < layout.layers; ++l) {
        for (int16_t id : ids) {
            sizes[l].push_back(encoder.Size(static_cast<uint32_t>(l * 10 + id + 1)));
            channelBytes += sizes[l].back();
        }
    }

    Writer out(path);
    Bytes head = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0};
    PutU16(head, 3);
    PutU32(head, layout.height);
    PutU32(head, layout.width);
    PutU16(head, layout.depth);
    PutU16(head, 3);
    PutU32(head, 0);  // colour mode data
    PutU32(head, 0);  // image resources
    Bytes records;
    PutU16(records, static_cast<uint16_t>(layout.layers));
    for (int l = 0; l < layout.layers; ++l) {
        for (uint32_t value : {0u, 0u, layout.height, layout.width}) {
            PutU32(records, value);
        }
        PutU16(records, 4);
        for (size_t c = 0; c < 4; ++c) {
            PutU16(records, static_cast<uint16_t>(ids[c]));
            PutU32(records, static_cast<uint32_t>(sizes[l][c]));
        }
        // Blend signature and mode, opacity 255 and three zero bytes; then 12 bytes of extra data:
        // two zero lengths and the name 'Lay' after its length byte.
        testing::Append(records, {'8', 'B', 'I', 'M', 'n', 'o', 'r', 'm', 255, 0, 0, 0});
        PutU32(records, 12);
        testing::Append(records, {0, 0, 0, 0, 0, 0, 0, 0, 3, 'L', 'a', 'y'});
    }
    // The layer info is rounded up to an even length: 1001 record bytes and 4000 channel bytes
    // make 5001, which rounds to 5002, and the pad byte written after the channels fills the gap.
    const uint64_t layerInfo = (records.size() + channelBytes + 1) / 2 * 2;
    // Adds the layer info's own 4-byte length and the 4-byte global mask info that follows it.
    PutU32(head, static_cast<uint32_t>(layerInfo + 8));
    PutU32(head, static_cast<uint32_t>(layerInfo));
    // The head goes out only now because its last two fields needed every channel measured.
    out.Put(head);
    out.Put(records);
    for (int l = 0; l < layout.layers; ++l) {
        for (int16_t id : ids) {
            encoder.Write(out, {static_cast<uint32_t>(l * 10 + id + 1)}, true);
        }
    }
    if ((records.size() + channelBytes) % 2 != 0) {
        out.Put({0});
    }
    out.Put({0, 0, 0, 0});  // global layer mask info
    encoder.Write(out, {100, 101, 102}, true);
    return out.Position();
}

void DamageFile(const std::string& path, uint64_t headBytes, double tailPercent)
{
    const uint64_t size = std::filesystem::file_size(path);
    FILE* file = std::fopen(path.c_str(), "r+b");
    if (file == nullptr) {
        throw std::runtime_error("cannot open " + path);
    }
    const std::vector<uint8_t> zeros(static_cast<size_t>(std::min(headBytes, size)), 0);
    std::fwrite(zeros.data(), 1, zeros.size(), file);
    std::fclose(file);
    // The cut is rounded down to whole bytes: 25 percent of 1001 bytes cuts 250, leaving 751.
    std::filesystem::resize_file(path, size - static_cast<uint64_t>(static_cast<double>(size) * tailPercent / 100.0));
}

}  // namespace tessel::bench
