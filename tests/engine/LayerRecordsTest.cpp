/*
 * Builds headerless layer sections byte by byte and checks which layer files the engine writes
 * from them. RecordBytes lays out one layer record, and SectionBytes wraps the count, records,
 * extra data and channel data in the section and layer info lengths. Each case puts one field at,
 * or just past, a limit. A record with impossible bounds is expected to be skipped on its own,
 * while a bad signature or a length that cuts into a record is expected to leave the section with
 * no layers.
 */
#include "PsdBuilder.h"
#include "RepairRun.h"

#include <gtest/gtest.h>

#include <optional>

namespace tessel::testing {
namespace {

// The defaults describe a 1 x 1 layer with one channel, the usual signature and no extra data, so
// each case changes only the field it tests.
struct Record {
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 1;
    int32_t right = 1;
    uint16_t channelCount = 1;
    std::string signature = "8BIM";
    uint32_t extraLength = 0;
};

// One layer record; each channel is id i with 3 bytes of data (raw code + 1 byte).
Bytes RecordBytes(const Record& record)
{
    Bytes bytes;
    PutU32(bytes, static_cast<uint32_t>(record.top));     // top
    PutU32(bytes, static_cast<uint32_t>(record.left));    // left
    PutU32(bytes, static_cast<uint32_t>(record.bottom));  // bottom
    PutU32(bytes, static_cast<uint32_t>(record.right));   // right
    PutU16(bytes, record.channelCount);
    for (uint16_t i = 0; i < record.channelCount; ++i) {
        PutU16(bytes, i);  // channel id
        PutU32(bytes, 3);  // data length
    }
    bytes.insert(bytes.end(), record.signature.begin(), record.signature.end());
    Append(bytes, {'n', 'o', 'r', 'm', 255, 0, 0, 0});  // blend key, opacity, clipping, flags, filler
    PutU32(bytes, record.extraLength);
    return bytes;
}

struct SectionCase {
    std::string name;
    int16_t count;
    std::vector<Record> records;
    // Layer info length relative to the exact size of count and records.
    int layerInfoAdjustment = 0;
    std::optional<uint32_t> layerInfoLength;
    std::optional<uint32_t> sectionLength;
    std::vector<std::string> expectedFiles;
};

// A layer section without any header before it; the channel data of every
// record follows the records.
Bytes SectionBytes(const SectionCase& c)
{
    Bytes records;
    // The count goes out as 16-bit two's complement, so -1 is written as 0xFFFF.
    PutU16(records, static_cast<uint16_t>(c.count));
    Bytes channelData;
    for (const Record& record : c.records) {
        Append(records, RecordBytes(record));
        Bytes extra(record.extraLength, 0);
        Append(records, extra);
        for (uint16_t i = 0; i < record.channelCount; ++i) {
            Append(channelData, {0, 0, 0x5A});  // raw, one sample
        }
    }
    // Unless a case gives the length, it is the 2-byte count plus the records and their extra
    // data, shifted by the adjustment. One plain record is 16 + 2 + 6 + 4 + 8 + 4 = 40 bytes,
    // giving 42. An adjustment of -1 makes the bound end one byte inside the record's last field.
    const uint32_t layerInfo =
        c.layerInfoLength.value_or(static_cast<uint32_t>(static_cast<int>(records.size()) + c.layerInfoAdjustment));
    Bytes section;
    PutU32(section, c.sectionLength.value_or(layerInfo + 8));
    PutU32(section, layerInfo);
    Append(section, records);
    Append(section, channelData);
    return section;
}

TEST(LayerRecords, SectionsAreAcceptedWholeOrNotAtAll)
{
    const Record plain;
    Record upsideDown;
    upsideDown.top = 10;
    upsideDown.bottom = 5;
    Record widest;
    // Width 300000 is expected to be accepted and 300001 refused. With no channels, the record
    // brings no channel data.
    widest.right = 300000;
    widest.channelCount = 0;
    Record tooWide = widest;
    tooWide.right = 300001;
    Record channels24;
    channels24.channelCount = 24;
    Record channels25;
    channels25.channelCount = 25;
    Record badSignature;
    badSignature.signature = "8BIN";
    Record longExtra;
    longExtra.extraLength = 100;

    // Five plain records take 2 + 5 x 40 = 202 bytes, so -100 puts the bound at 102, inside the
    // third record (82 to 122). The long-extra record's fields end at 42, which survives -100,
    // though its 100 extra bytes pass the bound. With explicit lengths, 100 + 4 = 104 exceeds a
    // section of 103.
    const SectionCase cases[] = {
        {"count -1 is one layer", -1, {plain}, 0, {}, {}, {"Layer0.psd"}},
        {"count 0 rejects", 0, {}, 0, {}, {}, {}},
        {"bottom above top", 2, {upsideDown, plain}, 0, {}, {}, {"Layer1.psd"}},
        {"width 300000", 1, {widest}, 0, {}, {}, {"Layer0.psd"}},
        {"width 300001", 2, {tooWide, plain}, 0, {}, {}, {"Layer1.psd"}},
        {"24 channels", 1, {channels24}, 0, {}, {}, {"Layer0.psd"}},
        {"25 channels", 1, {channels25}, 0, {}, {}, {}},
        {"signature", 2, {plain, badSignature}, 0, {}, {}, {}},
        {"field ends at the bound", 1, {plain}, 0, {}, {}, {"Layer0.psd"}},
        {"field ends past the bound", 1, {plain}, -1, {}, {}, {}},
        {"last extra data past the bound", 1, {longExtra}, -100, {}, {}, {"Layer0.psd"}},
        {"third of five cut off", 5, {plain, plain, plain, plain, plain}, -100, {}, {}, {}},
        {"layer info length 0", 1, {plain}, 0, 0u, 50u, {}},
        {"layer info equals the section", 1, {plain}, 0, 100u, 100u, {}},
        {"layer info + 4 exceeds the section", 1, {plain}, 0, 100u, 103u, {}},
    };
    for (const SectionCase& c : cases) {
        TempDir dir;
        WriteFile(dir / "section.bin", SectionBytes(c));
        const RepairRun run = Repair({dir / "section.bin", dir.Path()});
        std::vector<std::string> names;
        for (const std::string& file : run.WrittenFiles()) {
            // Merged images read from wherever the section length leads are not the point here.
            if (file.substr(dir.Path().size() + 1).starts_with("Layer")) {
                names.push_back(file.substr(dir.Path().size() + 1));
            }
        }
        EXPECT_EQ(names, c.expectedFiles) << c.name;
        // The result is expected to be 1 when any layer file is written and 0 when none is.
        EXPECT_EQ(run.result, c.expectedFiles.empty() ? 0 : 1) << c.name;
    }
}

TEST(LayerRecords, WidestLayerIsWrittenAtItsSize)
{
    TempDir dir;
    Record widest;
    widest.right = 300000;
    WriteFile(dir / "section.bin", SectionBytes({"", 1, {widest}}));
    const RepairRun run = Repair({dir / "section.bin", dir.Path()});
    ASSERT_EQ(run.WrittenFiles().size(), 1u);
    // Data length 3 exceeds 2 x height: the code (raw) and one sample are read.
    Bytes expected(300000, 0xFF);
    // Only the first sample holds the data byte; the rest of the 300000-byte row is expected as
    // 0xFF fill.
    expected[0] = 0x5A;
    EXPECT_EQ(ReadFile(run.WrittenFiles()[0]), FlatPsd(1, 8, 1, 300000, 3, {}, expected));
}

}  // namespace
}  // namespace tessel::testing
