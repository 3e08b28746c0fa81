#include "ChannelData.h"

#include "PsdBuilder.h"
#include "RepairRun.h"
#include "Utf.h"

#include <gtest/gtest.h>

namespace tessel {
namespace {

using namespace tessel::testing;

struct RowCase {
    std::string name;
    uint64_t rowLength;
    uint16_t byteCount;
    Bytes fileBytes;  // what the source holds from the row's start on
    Bytes expectedRow;
    bool expectedWhole;
};

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts) {
        Append(out, part);
    }
    return out;
}

TEST(DecodeRleRow, ToleranceRules)
{
    Bytes literal128 = {0x7F};
    for (int i = 0; i < 128; ++i) {
        literal128.push_back(static_cast<uint8_t>(i + 1));
    }
    const RowCase cases[] = {
        {"repeat then unreached tail", 200, 2, {0x81, 0x07}, Concat({Bytes(128, 0x07), Bytes(72, 0x00)}), true},
        {"literal cut to the row", 10, 129, literal128, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, true},
        {"repeat byte missing", 8, 2, {0xFE}, Concat({Bytes(3, 0xFF), Bytes(5, 0x00)}), false},
        {"literal bytes missing", 8, 5, {0x04, 1, 2}, {1, 2, 0xFF, 0xFF, 0xFF, 0, 0, 0}, false},
        {"count 0", 8, 0, {0x81, 0x07}, Bytes(8, 0x00), true},
        {"0x80 is a no-op", 8, 3, {0x80, 0xF9, 0x03}, Bytes(8, 0x03), true},
        {"narrow row is raw", 4, 999, {9, 8, 7, 6, 5}, {9, 8, 7, 6}, true},
        {"narrow row cut short", 4, 2, {9, 8}, {9, 8, 0, 0}, false},
    };
    for (const RowCase& c : cases) {
        TempDir dir;
        WriteFile(dir / "row", c.fileBytes);
        CFileEx source;
        std::optional<FileException> error;
        ASSERT_TRUE(source.Open(ToUtf16(dir / "row"), error));
        Bytes row(c.rowLength, 0xAA);  // every byte must be written
        ByteCursor data(source, 0);
        EXPECT_EQ(DecodeRleRow(c.rowLength, data, row.data(), c.byteCount), c.expectedWhole) << c.name;
        EXPECT_EQ(row, c.expectedRow) << c.name;
    }
}

// A headerless layer section with one layer; `channelData` follows the record.
Bytes OneLayerSection(int32_t height, int32_t width, const std::vector<std::pair<int16_t, Bytes>>& channels)
{
    Bytes records;
    PutU16(records, 1);
    for (int32_t value : {0, 0, height, width}) {
        PutU32(records, static_cast<uint32_t>(value));
    }
    PutU16(records, static_cast<uint16_t>(channels.size()));
    Bytes data;
    for (const auto& [id, bytes] : channels) {
        PutU16(records, static_cast<uint16_t>(id));
        PutU32(records, static_cast<uint32_t>(bytes.size()));
        Append(data, bytes);
    }
    Append(records, {'8', 'B', 'I', 'M', 'n', 'o', 'r', 'm', 255, 0, 0, 0, 0, 0, 0, 0});
    Bytes section;
    PutU32(section, static_cast<uint32_t>(records.size() + 8));
    PutU32(section, static_cast<uint32_t>(records.size()));
    Append(section, records);
    Append(section, data);
    return section;
}

Bytes LayerFile(const Bytes& source, uint16_t depth = 8)
{
    TempDir dir;
    WriteFile(dir / "layer.bin", source);
    const TOptionsStruct options = MakeOptions(3, 10, 10, depth, 3);
    const RepairRun run = Repair({dir / "layer.bin", dir.Path(), &options});
    for (const std::string& file : run.WrittenFiles()) {
        if (file.ends_with("/Layer0.psd")) {
            return ReadFile(file);
        }
    }
    return {};
}

TEST(LayerChannelData, NarrowRowsAreRawAndChannelsResynchroniseOnTheirLengths)
{
    // 4 pixels wide, 2 rows: RLE rows of 4 bytes are read raw; the counts
    // (garbage here) are ignored; extra bytes after channel 0 are skipped.
    const Bytes channel0 = {0, 1, 0x33, 0x33, 0x33, 0x33, 1, 2, 3, 4, 5, 6, 7, 8, 0xEE, 0xEE};
    const Bytes channel1 = {0, 0, 9, 9, 9, 9, 9, 9, 9, 9};
    const Bytes file = LayerFile(OneLayerSection(2, 4, {{0, channel0}, {1, channel1}}));
    EXPECT_EQ(file, FlatPsd(2, 8, 2, 4, 3, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9, 9, 9, 9, 9}));
}

TEST(LayerChannelData, SixteenBitRowsOfEightBytesArePackBits)
{
    // 16 bits x 4 pixels = 8 bytes per row: decoded as PackBits.
    Bytes channel = {0, 1, 0, 2, 0, 2, 0xF9, 0x11, 0xF9, 0x22};
    const Bytes file = LayerFile(OneLayerSection(2, 4, {{0, channel}}), 16);
    EXPECT_EQ(file, FlatPsd(1, 16, 2, 4, 3, {}, Concat({Bytes(8, 0x11), Bytes(8, 0x22)})));
}

TEST(LayerChannelData, UnknownCompressionAndShortDataAreFilled)
{
    const Bytes zip = {0, 2, 1, 2, 3, 4, 5};
    const Bytes zipPrediction = {0, 3, 1, 2, 3, 4, 5};
    const Bytes tooShort = {0, 0, 7, 7};  // data length 4 <= 2 x height: nothing is read
    const Bytes file = LayerFile(OneLayerSection(2, 2, {{0, zip}, {1, zipPrediction}, {2, tooShort}}));
    EXPECT_EQ(file, FlatPsd(3, 8, 2, 2, 3, {}, Bytes(12, 0xFF)));
}

TEST(LayerChannelData, ZeroRowsReadOnlyTheCode)
{
    const Bytes file = LayerFile(OneLayerSection(0, 5, {{0, {0, 1}}}));
    EXPECT_EQ(file, FlatPsd(1, 8, 0, 5, 3, {}, {}));
}

TEST(LayerChannelData, ZeroColumnsReadOnlyTheCodeAndTheCounts)
{
    // RLE rows of no bytes: nothing is put, not even an empty row.
    const Bytes file = LayerFile(OneLayerSection(2, 0, {{0, {0, 1, 0, 0, 0, 0}}}));
    EXPECT_EQ(file, FlatPsd(1, 8, 2, 0, 3, {}, {}));
}

TEST(LayerChannelData, TruncatedRawDataKeepsWhatWasReadAndStopsTheSection)
{
    // Channel 0 is cut after 3 of its 4 samples; channel 1's code cannot be
    // read, so it and channel 2 are written as 0xFF at their full size.
    Bytes section = OneLayerSection(2, 2, {{0, {0, 0, 1, 2, 3, 4}}, {1, {0, 0, 5, 6, 7, 8}}, {2, {0, 0, 1, 1, 1, 1}}});
    section.resize(section.size() - 6 - 6 - 1);
    const Bytes file = LayerFile(section);
    EXPECT_EQ(file, FlatPsd(3, 8, 2, 2, 3, {}, {1, 2, 3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(LayerChannelData, TruncatedRleRowEndsItsChannel)
{
    // 8 pixels, 3 rows; the file ends inside the second row's literal run.
    Bytes channel = {0, 1, 0, 2, 0, 4, 0, 2};
    Append(channel, {0xF9, 0x01});              // row 0: 8 x 0x01
    Append(channel, {0xFB, 0x02, 0x01, 0x09});  // row 1: 6 x 0x02, then 2 literal bytes
    Append(channel, {0xF9, 0x03});              // row 2
    Bytes section = OneLayerSection(3, 8, {{0, channel}});
    section.resize(section.size() - 3);
    const Bytes file = LayerFile(section);
    // The literal's undelivered bytes are 0xFF, and the rows below stay 0xFF.
    EXPECT_EQ(file, FlatPsd(1, 8, 3, 8, 3, {}, Concat({Bytes(8, 0x01), Bytes(6, 0x02), {0xFF, 0xFF}, Bytes(8, 0xFF)})));
}

}  // namespace
}  // namespace tessel
