// Crafted documents that try to make the engine crash, hang, allocate without
// bound or fill the disk. Each runs as a whole process, killed if it takes
// more than a minute, and its peak memory is measured.
#include "PsdBuilder.h"
#include "RepairRun.h"
#include "RunProcess.h"

#include <gtest/gtest.h>

#include <functional>

namespace tessel::testing {
namespace {

constexpr double kMemoryCapMiB = 256;
constexpr double kHangSeconds = 60;

// A layer record; `channels` ids 0.. with the given data length each, as
// wide as the format `version` says.
Bytes Record(int32_t top, int32_t left, int32_t bottom, int32_t right, uint16_t channels, uint64_t dataLength,
             uint16_t version = 1)
{
    Bytes bytes;
    for (int32_t value : {top, left, bottom, right}) {
        PutU32(bytes, static_cast<uint32_t>(value));
    }
    PutU16(bytes, channels);
    for (uint16_t i = 0; i < channels; ++i) {
        PutU16(bytes, i);
        PutLength(bytes, dataLength, version);
    }
    Append(bytes, {'8', 'B', 'I', 'M', 'n', 'o', 'r', 'm', 255, 0, 0, 0, 0, 0, 0, 0});
    return bytes;
}

// A layer section: lengths as given (0: the exact ones) and as wide as the
// format `version` says, count, records, data.
Bytes Section(uint16_t count, const Bytes& records, const Bytes& data, uint64_t sectionLength = 0,
              uint64_t layerInfoLength = 0, uint16_t version = 1)
{
    Bytes info;
    PutU16(info, count);
    Append(info, records);
    Bytes bytes;
    const uint64_t lengthBytes = version == 2 ? 8 : 4;
    PutLength(bytes, sectionLength != 0 ? sectionLength : info.size() + lengthBytes + 4, version);
    PutLength(bytes, layerInfoLength != 0 ? layerInfoLength : info.size(), version);
    Append(bytes, info);
    Append(bytes, data);
    return bytes;
}

// A header of `headerVersion`, empty colour mode data and resources, then a
// layer section of one 1 x 1 layer framed as `framingVersion` says, and a
// raw merged image.
Bytes HeaderWithLayerBehind(uint16_t headerVersion, uint16_t framingVersion)
{
    Bytes bytes = FileHeader(3, 4, 4, 8, 3, headerVersion);
    PutU32(bytes, 0);
    PutU32(bytes, 0);
    Append(bytes, Section(1, Record(0, 0, 1, 1, 1, 3, framingVersion), {0, 0, 7}, 0, 0, framingVersion));
    Append(bytes, {0, 1, 0, 0, 0, 0});
    return bytes;
}

Bytes Repeat(const Bytes& unit, size_t times)
{
    Bytes bytes;
    for (size_t i = 0; i < times; ++i) {
        Append(bytes, unit);
    }
    return bytes;
}

struct HostileCase {
    std::string name;
    std::function<Bytes()> make;
    std::string expectedInOutput;  // a line fragment of standard output or error ("" for none)
};

TEST(HostileDocuments, BoundedInMemoryAndTimeWithTheExpectedOutput)
{
    const HostileCase cases[] = {
        {"a layer of 300000 x 300000 pixels",
         [] { return Section(1, Record(0, 0, 300000, 300000, 24, 3), Bytes(72, 0)); },
         "Error 4: Cannot create file. Disk full while accessing"},
        {"32768 layers",
         [] {
             // All but the last are not valid (bottom above top).
             Bytes records = Repeat(Record(5, 0, 0, 1, 0, 0), 32767);
             Append(records, Record(0, 0, 1, 1, 0, 0));
             return Section(0x8000, records, {});
         },
         "/Layer32767.psd"},
        {"channel data lengths near 2^32",
         [] { return Section(1, Record(0, 0, 2, 2, 3, 0xFFFFFFFF), {0, 0, 1, 2, 3, 4}); }, "/Layer0.psd"},
        {"section and layer info lengths near 2^32",
         [] { return Section(1, Record(0, 0, 1, 1, 1, 3), {0, 0, 7}, 0xFFFFFFFF, 0xFFFFFFFE); }, "/Layer0.psd"},
        {"indexed colour mode data of 0xFFFFFFFF",
         [] {
             Bytes bytes = FileHeader(1, 4, 4, 8, 2);
             PutU32(bytes, 0xFFFFFFFF);
             Append(bytes, Bytes(5000, 0x20));
             return bytes;
         },
         ""},
        {"duotone colour mode data of 0xFFFFFFFF",
         [] {
             Bytes bytes = FileHeader(1, 4, 4, 8, 8);
             PutU32(bytes, 0xFFFFFFFF);
             Append(bytes, Bytes(5000, 0x20));
             return bytes;
         },
         ""},
        {"byte-count table past the end",
         [] {
             Bytes bytes = FileHeader(24, 300000, 300000, 8, 3);
             Append(bytes, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 9});
             return bytes;
         },
         ""},
        {"an RLE row whose count exceeds the data",
         [] {
             Bytes bytes = FileHeader(1, 2, 16, 8, 1);
             Append(bytes, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x07});
             return bytes;
         },
         "_1"},
        {"version 2: a layer of 300000 x 300000 pixels",
         [] { return Section(1, Record(0, 0, 300000, 300000, 24, 3, 2), Bytes(72, 0), 0, 0, 2); },
         "Error 4: Cannot create file. Disk full while accessing"},
        {"version 2: section and layer info lengths near 2^64",
         [] { return Section(1, Record(0, 0, 1, 1, 1, 3, 2), {0, 0, 7}, ~0ull, ~0ull - 8, 2); }, "/Layer0.psd"},
        {"version 2: channel data lengths near 2^64, their sum overflowing",
         [] { return Section(1, Record(0, 0, 2, 2, 3, ~0ull - 1, 2), {0, 0, 1, 2, 3, 4}, 0, 0, 2); },
         "/Layer0.psd"},
        {"version 2: an Lr16 block length near 2^64",
         [] {
             Bytes bytes = {'8', 'B', '6', '4', 'L', 'r', '1', '6'};
             PutU64(bytes, ~0ull);
             PutU16(bytes, 1);
             Append(bytes, Record(0, 0, 1, 1, 1, 4, 2));
             Append(bytes, {0, 0, 1, 2, '8', 'B', '6', '4', 'L', 'M', 's', 'k'});
             PutU64(bytes, ~0ull - 2);
             return bytes;
         },
         "/Layer0.psd"},
        {"a version 2 header with version 1 framing behind it", [] { return HeaderWithLayerBehind(2, 1); },
         "/Layer0.psd"},
        {"a version 1 header with version 2 framing behind it", [] { return HeaderWithLayerBehind(1, 2); },
         "/Layer0.psd"},
        {"version 2: RLE byte counts of 2^32 - 1",
         [] {
             Bytes bytes = FileHeader(1, 2, 16, 8, 1, 2);
             Append(bytes, Bytes(16, 0));  // colour mode data, resources, layer section: all empty
             Append(bytes, {0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x07});
             return bytes;
         },
         "_1"},
        {"version 2: a raw merged image of 24 x 300000 x 300000 bytes",
         [] {
             Bytes bytes = FileHeader(24, 300000, 300000, 8, 3, 2);
             Append(bytes, Bytes(16, 0));  // colour mode data, resources, layer section: all empty
             Append(bytes, {0, 0});  // raw
             Append(bytes, Bytes(5000, 0x20));
             return bytes;
         },
         "Error 4: Cannot create file. Disk full while accessing"},
        {"one long run of headers", [] { return Repeat(FileHeader(3, 1, 1, 8, 3), 40000); }, ""},
        {"repeated layer-section framings",
         [] { return Repeat(Section(1, Record(0, 0, 1, 1, 1, 3), {0, 0, 9}), 2000); }, "/Layer0_2000.psd"},
    };
    for (const HostileCase& c : cases) {
        TempDir dir;
        WriteFile(dir / "hostile.psd", c.make());
        // Small assumed properties: every structure found without a header
        // leads to a merged image of this size.
        const ProcessResult result =
            RunProcess({{TESSEL_BINARY, "repair", "-q", "--rows", "4", "--columns", "4", dir / "hostile.psd", "-o",
                         dir / "out"},
                        {},
                        0,
                        kHangSeconds});
        EXPECT_TRUE(result.exitStatus == 0 || result.exitStatus == 1)
            << c.name << ": exit " << result.exitStatus << "\n" << result.standardError;
        EXPECT_LT(result.peakMiB, kMemoryCapMiB) << c.name;
        EXPECT_EQ(result.standardError.find("Error 2"), std::string::npos) << c.name << result.standardError;
        EXPECT_EQ(result.standardError.find("Error 3"), std::string::npos) << c.name << result.standardError;
        if (!c.expectedInOutput.empty()) {
            EXPECT_NE((result.standardOutput + result.standardError).find(c.expectedInOutput), std::string::npos)
                << c.name << "\n" << result.standardError << result.standardOutput.substr(0, 500);
        }
    }
}

}  // namespace
}  // namespace tessel::testing
