#include "PropertyRecovery.h"

#include "ByteCursor.h"
#include "ChannelData.h"
#include "Header.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace tessel {
namespace {

enum Compression : uint16_t { kRaw = 0, kRle = 1, kZip = 2, kZipPredicted = 3 };

// Rows of an RLE table looked at before a shape is verified whole.
constexpr uint64_t kQuickRows = 6;
// Bytes of row data parsed while searching a table's length without evidence.
constexpr uint64_t kSearchBudget = 64ull << 20;
// The largest image a header may announce: 24 channels of 300000 x 300000 at 4 bytes.
constexpr uint64_t kMaxImageBytes = 24ull * kMaxImageSide * kMaxImageSide * 4;
// The most bytes a packed row is read with: the widest row written as runs of
// one literal byte each. A version 2 table's 4-byte counts may claim more;
// such rows confirm nothing.
constexpr uint64_t kMaxPackedRow = 2ull * kMaxImageSide * 4;

uint16_t BytesPerSample(uint16_t depth) { return depth >= 8 ? depth / 8 : 1; }

uint64_t ImageBytes(const ImageProperties& p)
{
    return static_cast<uint64_t>(p.channels) * p.rows * RowLength(p.columns, p.depth);
}

bool Plausible(const ImageProperties& p)
{
    return p.channels >= 1 && p.channels <= kMaxChannels && p.rows >= 1 && p.rows <= kMaxImageSide &&
           p.columns >= 1 && p.columns <= kMaxImageSide &&
           (p.depth == 1 || p.depth == 8 || p.depth == 16 || p.depth == 32);
}

template <typename T>
void AddUnique(std::vector<T>& list, T value)
{
    if (std::find(list.begin(), list.end(), value) == list.end()) {
        list.push_back(value);
    }
}

// What the image data shows of its own size.
struct DataShape {
    uint16_t compression = 0;
    // RLE: channels x rows and the row length, once the table is found.
    uint64_t tableRows = 0;
    uint64_t rowLength = 0;
    // Raw: the bytes up to the end of the file; ZIP: the bytes the stream inflates to.
    uint64_t totalBytes = 0;
};

// Image data that ends at `dataStart` + `bytes` ends where the file ends or the next document begins.
bool DataEndsThere(CFileEx& source, uint64_t dataStart, uint64_t bytes)
{
    const uint64_t end = dataStart + bytes;
    if (source.GetLength() != 0 && end == source.GetLength()) {
        return true;
    }
    uint32_t signature = 0;
    return ByteCursor(source, end).Read(signature) && signature == header_layout::kSignature;
}

// One RLE row at `position` of `count` bytes: its decoded length. `scratch`
// grows to the longest row read, up to kMaxPackedRow.
std::optional<uint64_t> RleRowLength(CFileEx& source, uint64_t position, uint32_t count, std::vector<uint8_t>& scratch)
{
    if (count > kMaxPackedRow) {
        return std::nullopt;
    }
    if (scratch.size() < count) {
        scratch.resize(count);
    }
    if (!ByteCursor(source, position).ReadBytes(scratch.data(), count)) {
        return std::nullopt;
    }
    return PackBitsRowLength(scratch.data(), count);
}

// True when the table of `rows` entries at `position` + 2 is followed by rows
// that each decode to exactly `rowLength` bytes, and whose data ends where
// the file ends or the next document begins.
bool RleTableReads(CFileEx& source, uint64_t position, FormatVersion version, uint64_t rows, uint64_t rowLength,
                   std::vector<uint8_t>& scratch, uint64_t& parsed)
{
    ByteCountTable table(source, position + 2, rows, version);
    uint64_t dataPosition = position + 2 + RleCountBytes(version) * rows;
    for (uint64_t r = 0; r < rows; ++r) {
        const uint32_t count = table.At(r);
        parsed += count;
        const std::optional<uint64_t> length = RleRowLength(source, dataPosition, count, scratch);
        if (!length || *length != rowLength) {
            return false;
        }
        dataPosition += count;
    }
    return DataEndsThere(source, dataPosition, 0);
}

// The number of rows of the RLE table at `position`, whose counts are as wide
// as `version` says, and the row length: tried for each candidate count
// first, then for every count in turn within a budget. The first row's
// decoded length is the row length.
bool FindRleShape(CFileEx& source, uint64_t position, FormatVersion version, const std::vector<uint64_t>& candidates,
                  DataShape& shape)
{
    // The first counts sit at the start of the table whatever its length, so
    // they are read once; a table length is then tested on the first rows at
    // the data start it implies, and verified whole only when they read.
    const uint64_t countBytes = RleCountBytes(version);
    if (!SourceHolds(source, position + 2, countBytes * kQuickRows)) {
        return false;
    }
    ByteCountTable table(source, position + 2, kQuickRows, version);
    uint32_t firstCounts[kQuickRows] = {};
    for (uint64_t r = 0; r < kQuickRows; ++r) {
        firstCounts[r] = table.At(r);
    }
    if (firstCounts[0] == 0) {
        return false;
    }
    std::vector<uint8_t> scratch(65536);
    uint64_t parsed = 0;
    auto tryRows = [&](uint64_t rows) {
        uint64_t dataPosition = position + 2 + countBytes * rows;
        std::optional<uint64_t> rowLength;
        for (uint64_t r = 0; r < std::min(rows, kQuickRows); ++r) {
            parsed += uint64_t{firstCounts[r]} + 1;
            const std::optional<uint64_t> length = RleRowLength(source, dataPosition, firstCounts[r], scratch);
            if (!length || *length == 0 || (rowLength && *length != *rowLength)) {
                return false;
            }
            rowLength = length;
            dataPosition += firstCounts[r];
        }
        if (!RleTableReads(source, position, version, rows, *rowLength, scratch, parsed)) {
            return false;
        }
        shape.tableRows = rows;
        shape.rowLength = *rowLength;
        return true;
    };
    for (const uint64_t rows : candidates) {
        if (rows != 0 && tryRows(rows)) {
            return true;
        }
    }
    const uint64_t fileLength = source.GetLength();
    for (uint64_t rows = 1; rows <= kMaxChannels * uint64_t{kMaxImageSide} && parsed < kSearchBudget; ++rows) {
        if (fileLength != 0 && position + 2 + countBytes * rows > fileLength) {
            break;
        }
        if (tryRows(rows)) {
            return true;
        }
    }
    return false;
}

// The bytes a zlib stream at `position` inflates to when it ends properly
// within `limit` output bytes; 0 otherwise.
uint64_t InflatedLength(CFileEx& source, uint64_t position, uint64_t limit)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        throw std::bad_alloc();
    }
    constexpr size_t kChunk = 1 << 16;
    const auto input = std::make_unique<uint8_t[]>(kChunk);
    const auto output = std::make_unique<uint8_t[]>(kChunk);
    ByteCursor data(source, position);
    uint64_t total = 0;
    int status = Z_OK;
    while (status == Z_OK && total <= limit) {
        if (stream.avail_in == 0) {
            const size_t delivered = data.ReadUpTo(input.get(), kChunk);
            if (delivered == 0) {
                break;
            }
            stream.next_in = input.get();
            stream.avail_in = static_cast<uInt>(delivered);
        }
        stream.next_out = output.get();
        stream.avail_out = kChunk;
        status = inflate(&stream, Z_NO_FLUSH);
        total += kChunk - stream.avail_out;
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END && total <= limit ? total : 0;
}

// Properties that a recognised header gave and that the layers do not
// contradict: depth, colour channels and canvas all fit.
bool FitsEvidence(const ImageProperties& p, const PropertyEvidence& evidence)
{
    return (evidence.depth == 0 || evidence.depth == p.depth) && evidence.colourChannels <= p.channels &&
           evidence.minimumRows <= p.rows && evidence.minimumColumns <= p.columns;
}

bool Confirms(CFileEx& source, uint64_t position, const DataShape& shape, const ImageProperties& p)
{
    if (!Plausible(p)) {
        return false;
    }
    switch (shape.compression) {
    case kRle:
        return shape.tableRows == static_cast<uint64_t>(p.channels) * p.rows &&
               shape.rowLength == RowLength(p.columns, p.depth);
    case kRaw:
        return DataEndsThere(source, position + 2, ImageBytes(p));
    default:
        return shape.totalBytes != 0 && shape.totalBytes == ImageBytes(p);
    }
}

// The colour mode that fits the channels: the current one when its colour
// channels are there, else grey, RGB or CMYK by the colour channel count.
uint16_t ModeFor(uint16_t colourChannels, uint16_t depth, uint16_t currentMode)
{
    auto colours = [](uint16_t mode) -> uint16_t {
        switch (mode) {
        case TESSEL_MODE_RGB:
        case TESSEL_MODE_LAB:
            return 3;
        case TESSEL_MODE_CMYK:
            return 4;
        case TESSEL_MODE_MULTICHANNEL:
            return 0;
        default:
            return 1;
        }
    };
    if (colours(currentMode) == colourChannels && (depth == 1) == (currentMode == TESSEL_MODE_BITMAP)) {
        return currentMode;
    }
    switch (colourChannels) {
    case 1:
        return depth == 1 ? TESSEL_MODE_BITMAP : TESSEL_MODE_GRAYSCALE;
    case 3:
        return TESSEL_MODE_RGB;
    case 4:
        return TESSEL_MODE_CMYK;
    default:
        return TESSEL_MODE_MULTICHANNEL;
    }
}

// Rows and columns for `pixels` pixels that hold the layers: the pair whose
// proportions come nearest the thumbnail's, or a square's.
std::optional<std::pair<uint32_t, uint32_t>> FactorPixels(uint64_t pixels, const PropertyEvidence& evidence)
{
    const double aspect = evidence.aspect > 0 ? evidence.aspect : 1.0;
    std::optional<std::pair<uint32_t, uint32_t>> best;
    double bestDistance = 0;
    for (uint64_t rows = std::max<uint64_t>(1, evidence.minimumRows); rows <= kMaxImageSide && rows <= pixels;
         ++rows) {
        if (pixels % rows != 0) {
            continue;
        }
        const uint64_t columns = pixels / rows;
        if (columns > kMaxImageSide || columns < evidence.minimumColumns) {
            continue;
        }
        const double distance = std::fabs(std::log(static_cast<double>(columns) / static_cast<double>(rows) / aspect));
        if (!best || distance < bestDistance) {
            best = std::pair{static_cast<uint32_t>(rows), static_cast<uint32_t>(columns)};
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace

std::optional<uint64_t> PackBitsRowLength(const uint8_t* data, size_t count)
{
    uint64_t length = 0;
    ByteCursor packed(data, count);
    uint8_t c = 0;
    while (packed.Read(c)) {
        // A run that the data does not hold whole spoils the row.
        if (c < 0x80) {
            if (!packed.Skip(c + 1u)) {
                return std::nullopt;
            }
            length += c + 1u;
        } else if (c > 0x80) {
            if (!packed.Skip(1)) {
                return std::nullopt;
            }
            length += 257u - c;
        }
    }
    return length;
}

PropertyEvidence LayerEvidence(const CLayerArray& layers, uint16_t blockDepth)
{
    PropertyEvidence evidence;
    evidence.classicSection = blockDepth == 0;
    evidence.depth = blockDepth;
    uint32_t boxRows = 0;
    uint32_t boxColumns = 0;
    for (const CLayer& layer : layers) {
        if (!layer.valid) {
            continue;
        }
        // Empty layers still carry the document's colour channels.
        const auto colours = static_cast<uint16_t>(std::count_if(
            layer.channels.begin(), layer.channels.end(), [](const CChannel& channel) { return channel.id >= 0; }));
        evidence.colourChannels = std::max(evidence.colourChannels, colours);
        if (layer.height == 0 || layer.width == 0) {
            continue;
        }
        if (layer.top == 0 && layer.left == 0) {
            AddUnique(evidence.sizes, std::pair{layer.height, layer.width});
        }
        if (layer.top >= 0 && layer.left >= 0) {
            boxRows = std::max(boxRows, static_cast<uint32_t>(layer.bottom));
            boxColumns = std::max(boxColumns, static_cast<uint32_t>(layer.right));
        }
        // A raw channel's length proves its bytes per sample.
        for (const CChannel& channel : layer.channels) {
            const uint64_t pixels = static_cast<uint64_t>(layer.height) * layer.width;
            if (evidence.depth == 0 && channel.source.kind == ChannelSource::Kind::Raw) {
                for (const uint16_t depth : {uint16_t{8}, uint16_t{16}, uint16_t{32}}) {
                    if (channel.dataLength == 2 + pixels * (depth / 8)) {
                        evidence.depth = depth;
                    }
                }
            }
        }
    }
    if (boxRows != 0 && boxColumns != 0) {
        AddUnique(evidence.sizes, std::pair{boxRows, boxColumns});
    }
    evidence.minimumRows = boxRows;
    evidence.minimumColumns = boxColumns;
    return evidence;
}

std::optional<ImageProperties> RecoverImageProperties(CFileEx& source, uint64_t position, FormatVersion version,
                                                      const ImageProperties& current, bool currentFromHeader,
                                                      const PropertyEvidence& evidence)
{
    // Plan:
    // 1. Read the compression code and measure what the data shows of its
    //    size: the RLE table's rows and row length, the raw bytes to the end
    //    of the file, the bytes a ZIP stream inflates to.
    // 2. Try the current properties, then every candidate from the evidence
    //    (depth, channels, canvas size), then sizes derived from the data.
    // 3. The first candidate the data confirms wins.
    DataShape shape;
    if (!ByteCursor(source, position).Read(shape.compression) || shape.compression > kZipPredicted) {
        return std::nullopt;
    }

    std::vector<uint16_t> depths;
    if (evidence.depth != 0) {
        depths.push_back(evidence.depth);
    }
    if (evidence.classicSection) {
        AddUnique<uint16_t>(depths, 8);
    }
    for (const uint16_t depth : {current.depth, uint16_t{8}, uint16_t{16}, uint16_t{32}}) {
        AddUnique(depths, depth);
    }
    std::vector<uint16_t> channelCounts;
    if (evidence.colourChannels != 0) {
        for (uint16_t extra = 0; extra < 4; ++extra) {
            AddUnique<uint16_t>(channelCounts, evidence.colourChannels + extra);
        }
    }
    for (const uint16_t channels : {current.channels, uint16_t{3}, uint16_t{1}, uint16_t{4}, uint16_t{2}}) {
        AddUnique(channelCounts, channels);
    }
    std::vector<std::pair<uint32_t, uint32_t>> sizes = evidence.sizes;
    AddUnique(sizes, std::pair{current.rows, current.columns});

    auto candidate = [&](uint16_t channels, uint32_t rows, uint32_t columns, uint16_t depth) {
        const uint16_t colours = evidence.colourChannels != 0 ? evidence.colourChannels : channels;
        return ImageProperties{channels, rows, columns, depth, ModeFor(colours, depth, current.mode)};
    };

    if (shape.compression == kRle) {
        std::vector<uint64_t> tableRows;
        AddUnique(tableRows, static_cast<uint64_t>(current.channels) * current.rows);
        for (const uint16_t channels : channelCounts) {
            for (const auto& size : sizes) {
                AddUnique(tableRows, static_cast<uint64_t>(channels) * size.first);
            }
        }
        if (!FindRleShape(source, position, version, tableRows, shape)) {
            return std::nullopt;
        }
    } else if (shape.compression == kRaw) {
        const uint64_t length = source.GetLength();
        shape.totalBytes = length > position + 2 ? length - position - 2 : 0;
    } else {
        shape.totalBytes = InflatedLength(source, position + 2, kMaxImageBytes);
    }

    // Raw data followed by other bytes (a disk image) confirms no size by its
    // end; a header's properties that the layers fit and the file holds stand.
    const bool headerHolds = currentFromHeader && shape.compression == kRaw && FitsEvidence(current, evidence) &&
                             SourceHolds(source, position + 2, ImageBytes(current));
    if (headerHolds || Confirms(source, position, shape, current)) {
        return current;
    }
    for (const uint16_t depth : depths) {
        for (const uint16_t channels : channelCounts) {
            for (const auto& [rows, columns] : sizes) {
                const ImageProperties p = candidate(channels, rows, columns, depth);
                if (Confirms(source, position, shape, p)) {
                    return p;
                }
            }
        }
    }
    // Sizes from the data: the RLE table gives channels x rows and the row
    // length; raw and ZIP data only their pixel count. Of the sizes that fit,
    // the one nearest the thumbnail's proportions wins, else the first.
    std::optional<ImageProperties> best;
    double bestDistance = 0;
    auto consider = [&](const ImageProperties& p) {
        if (!Confirms(source, position, shape, p)) {
            return;
        }
        const double distance =
            evidence.aspect > 0
                ? std::fabs(std::log(static_cast<double>(p.columns) / p.rows / evidence.aspect))
                : 0;
        if (!best || distance < bestDistance) {
            best = p;
            bestDistance = distance;
        }
    };
    for (const uint16_t depth : depths) {
        if (depth == 1) {
            continue;  // a packed row length leaves the width open
        }
        const uint16_t sampleBytes = BytesPerSample(depth);
        for (const uint16_t channels : channelCounts) {
            if (shape.compression == kRle) {
                if (shape.tableRows % channels != 0 || shape.rowLength % sampleBytes != 0) {
                    continue;
                }
                const uint64_t rows = shape.tableRows / channels;
                const uint64_t columns = shape.rowLength / sampleBytes;
                if (rows >= evidence.minimumRows && columns >= evidence.minimumColumns && rows <= kMaxImageSide &&
                    columns <= kMaxImageSide) {
                    consider(candidate(channels, static_cast<uint32_t>(rows), static_cast<uint32_t>(columns), depth));
                }
            } else if (shape.totalBytes != 0 && shape.totalBytes % (uint64_t{channels} * sampleBytes) == 0) {
                const auto size = FactorPixels(shape.totalBytes / (uint64_t{channels} * sampleBytes), evidence);
                if (size) {
                    consider(candidate(channels, size->first, size->second, depth));
                }
            }
        }
    }
    return best;
}

}  // namespace tessel
