/*
 * Checks how a merged image is recovered when it follows a layer section in a headerless source,
 * with its channels, rows, columns, depth and mode taken from the options. RecoverImageData writes
 * a one-layer section followed by the given image data and runs the repair, and MergedFile picks
 * the output that is not a layer. The cases cover cut RLE data, filled or missing data, a code or
 * table too short, the output name and an image too large for the free space.
 */
#include "PsdBuilder.h"
#include "RepairRun.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tessel::testing {
namespace {

// A headerless source: one tiny layer section followed by `imageData`, read
// with the properties of `options`.
RepairRun RecoverImageData(const TempDir& dir, const std::string& name, const Bytes& imageData,
                           const TOptionsStruct& options)
{
    DocumentSpec layout;
    layout.layers.push_back({0, 0, 1, 1, {{0, {7}}}, Compression::Raw});
    Bytes bytes = BuildLayerSection(layout);
    Append(bytes, imageData);
    WriteFile(dir / name, bytes);
    return Repair({dir / name, dir.Path(), &options});
}

std::string MergedFile(const RepairRun& run)
{
    for (const std::string& file : run.WrittenFiles()) {
        // The first written path without "/Layer" counts as the merged image; an empty string
        // means none was written.
        if (file.find("/Layer") == std::string::npos) {
            return file;
        }
    }
    return {};
}

TEST(MergedImage, RleCutAfterRow20OfTheThirdChannel)
{
    TempDir dir;
    DocumentSpec layout;
    layout.rows = 50;
    layout.columns = 100;
    Bytes imageData = BuildImageData(layout);
    // Cut right after the data of row 20 (index 19) of channel 3.
    size_t end = 2 + 2 * 3 * 50;
    for (size_t entry = 0; entry < 2 * 50 + 20; ++entry) {
        end += static_cast<size_t>(imageData[2 + 2 * entry] << 8 | imageData[3 + 2 * entry]);
    }
    imageData.resize(end);
    const RepairRun run = RecoverImageData(dir, "cut.psd", imageData, MakeOptions(3, 50, 100, 8, 3));
    const std::string merged = MergedFile(run);
    ASSERT_FALSE(merged.empty());

    // Expected result: two whole channels, then the third channel's first 20 rows, one row of
    // zeros and 29 rows of 0xFF, for 50 rows in all.
    Bytes expected = PatternSamples(50, 100, 100);
    Append(expected, PatternSamples(50, 100, 101));
    const Bytes third = PatternSamples(50, 100, 102);
    expected.insert(expected.end(), third.begin(), third.begin() + 20 * 100);
    expected.insert(expected.end(), 100, 0x00);
    expected.insert(expected.end(), 29 * 100, 0xFF);
    EXPECT_EQ(ReadFile(merged), FlatPsd(3, 8, 50, 100, 3, {}, expected));
}

TEST(MergedImage, UnreadableOrMissingDataIsFilled)
{
    struct Case {
        std::string name;
        Bytes imageData;
        Bytes expected;
    };
    // Options give 2 x 3 x 2 = 12 bytes. Code 2, or a raw code with no samples, leaves all 12 as
    // 0xFF; 7 raw samples leave the last 5 as 0xFF.
    const Case cases[] = {
        {"compression code 2", {0, 2, 1, 2, 3}, Bytes(2 * 3 * 2, 0xFF)},
        {"raw data ends after the code", {0, 0}, Bytes(2 * 3 * 2, 0xFF)},
        {"raw data cut short", {0, 0, 1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const RepairRun run = RecoverImageData(dir, "scan", c.imageData, MakeOptions(2, 3, 2, 8, 1));
        const std::string merged = MergedFile(run);
        ASSERT_FALSE(merged.empty()) << c.name;
        EXPECT_EQ(ReadFile(merged), FlatPsd(2, 8, 3, 2, 1, {}, c.expected)) << c.name;
    }
}

TEST(MergedImage, ShortCodeOrTableWritesNothingButTheLogLine)
{
    // A lone byte cuts the code short. Code 1 with two table entries cuts the table short, since 2
    // channels x 3 rows need six.
    for (const Bytes& imageData : {Bytes{0}, Bytes{0, 1, 0, 4, 0, 4}}) {
        TempDir dir;
        const RepairRun run = RecoverImageData(dir, "scan", imageData, MakeOptions(2, 3, 2, 8, 1));
        EXPECT_TRUE(MergedFile(run).empty());
        EXPECT_EQ(run.Events()[2], "1568 Read data of layer 0.");
        EXPECT_EQ(run.Events()[4], "1568 Read merged image data.");
    }
}

TEST(MergedImage, NamedAfterTheSourceAndNumbered)
{
    // Names split at their last dot, so "a.b.psd" gives stem "a.b" and "scan" has no extension.
    // The file is expected as stem, "_", a number above 0, then the extension.
    for (const std::string name : {"scan", "a.b.psd", "photo.psd"}) {
        TempDir dir;
        const RepairRun run = RecoverImageData(dir, name, {0, 2}, MakeOptions(1, 1, 1, 8, 1));
        const std::string file = std::filesystem::path(MergedFile(run)).filename();
        const size_t dot = name.rfind('.');
        const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
        const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
        ASSERT_EQ(file.substr(0, stem.size() + 1), stem + "_") << name;
        const std::string number = file.substr(stem.size() + 1, file.size() - stem.size() - 1 - extension.size());
        EXPECT_GT(std::stoul(number), 0u) << name;
        EXPECT_EQ(file.substr(file.size() - extension.size()), extension) << name;
    }
}

TEST(MergedImage, ImageLargerThanTheFreeSpaceIsNotStarted)
{
    TempDir dir;
    // 24 channels of 300000 x 300000 at 32 bits, from damaged options.
    const RepairRun run = RecoverImageData(dir, "huge.psd", {0, 2}, MakeOptions(24, 300000, 300000, 32, 3));
    // 24 x 300000 x 300000 samples of 4 bytes come to 8.64 x 10^12 bytes.
    EXPECT_TRUE(MergedFile(run).empty());
    ASSERT_EQ(run.Count(TESSEL_MSG_ERROR), 1u);
    const std::string error = run.Events()[5];
    EXPECT_TRUE(error.starts_with("1577 Error 4: Cannot create file. Disk full while accessing " + (dir / "huge_")))
        << error;
    EXPECT_TRUE(error.ends_with(".psd.")) << error;
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"Layer0.psd", "huge.psd"}));
}

}  // namespace
}  // namespace tessel::testing
