/*
 * Tests InflateRows, which reads a zlib stream from a region of an open file and writes rows of
 * decompressed samples, with prediction undone, to a sink. The Inflate helper writes the stream,
 * optionally followed by unrelated bytes, to a temporary file, opens it with CFileEx, runs
 * InflateRows from offset 0 and returns what the MemorySink collected. The tests cover round trips
 * at several depths, what damaged, truncated or invalid streams produce, and that output never
 * exceeds rows × rowLength.
 */
#include "ZipChannel.h"

#include "PsdBuilder.h"
#include "RepairRun.h"
#include "Utf.h"

#include <gtest/gtest.h>

namespace tessel {
namespace {

using namespace tessel::testing;

// Inflates `stream` (padded with `after` bytes of other data) as rows x rowLength.
Bytes Inflate(const Bytes& stream, uint64_t streamLength, uint64_t rows, uint64_t rowLength, Prediction prediction,
              const Bytes& after = {})
{
    TempDir dir;
    Bytes file = stream;
    // The trailing bytes stand for data that follows the stream in a real file, so the reader must
    // stop at streamLength rather than at end of file.
    Append(file, after);
    WriteFile(dir / "stream", file);
    CFileEx source;
    std::optional<FileException> error;
    // Failure to open is only recorded as a test failure. The inflate still runs and its output is
    // compared.
    EXPECT_TRUE(source.Open(ToUtf16(dir / "stream"), error));
    MemorySink sink;
    InflateRows(source, 0, streamLength, rows, rowLength, prediction, sink);
    return sink.Bytes();
}

TEST(InflateRows, PredictionIsUndoneAtEachDepth)
{
    struct Case {
        uint16_t depth;
        Compression compression;
    };
    const Case cases[] = {{8, Compression::Zip},           {8, Compression::ZipPredicted},
                          {16, Compression::Zip},          {16, Compression::ZipPredicted},
                          {32, Compression::ZipPredicted}, {1, Compression::ZipPredicted}};
    for (const Case& c : cases) {
        // Depth 1 uses 3 bytes per row. Other depths use 7 samples of depth/8 bytes: 7, 14 or 28
        // bytes.
        const uint64_t rowLength = c.depth == 1 ? 3 : 7 * (c.depth / 8);
        const Bytes samples = PatternSamples(5, rowLength, c.depth);
        const Bytes stream = ZipRows(samples, rowLength, c.depth, c.compression);
        // The prediction mode comes from the compression code and the depth, as it would for a
        // real channel.
        const Prediction prediction = PredictionFor(static_cast<uint16_t>(c.compression), c.depth);
        EXPECT_EQ(Inflate(stream, stream.size(), 5, rowLength, prediction), samples)
            << "depth " << c.depth << ", code " << static_cast<int>(c.compression);
    }
}

TEST(InflateRows, DamageLeavesTheFillValueFromTheRowItHits)
{
    const uint64_t rowLength = 64;
    const uint64_t rows = 40;
    const Bytes samples = PatternSamples(rows, rowLength, 3);
    const Bytes stream = ZipRows(samples, rowLength, 8, Compression::Zip);

    // Cut in half: the rows that came whole, then 0xFF.
    const Bytes cut = Inflate(stream, stream.size() / 2, rows, rowLength, Prediction::None, Bytes(100, 0x55));
    ASSERT_EQ(cut.size(), rows * rowLength);
    size_t whole = 0;
    // Counts the leading rows that match the source exactly.
    while (whole < rows && std::equal(cut.begin() + whole * rowLength, cut.begin() + (whole + 1) * rowLength,
                                      samples.begin() + whole * rowLength)) {
        ++whole;
    }
    EXPECT_GT(whole, 0u);
    // The half-length cut must keep at least one row and lose at least one.
    EXPECT_LT(whole, rows);
    EXPECT_TRUE(std::all_of(cut.begin() + whole * rowLength, cut.end(), [](uint8_t b) { return b == 0xFF; }));

    // The file ends inside the stream: the same.
    const Bytes truncated(stream.begin(), stream.begin() + stream.size() / 2);
    // UINT64_MAX leaves the end of the file as the only limit. The result must match the
    // length-limited cut above.
    EXPECT_EQ(Inflate(truncated, UINT64_MAX, rows, rowLength, Prediction::None), cut);

    // Not a zlib stream at all.
    EXPECT_EQ(Inflate(Bytes(500, 0x37), 500, rows, rowLength, Prediction::None), Bytes(rows * rowLength, 0xFF));
    // An empty stream gives every row the fill value.
    EXPECT_EQ(Inflate({}, 0, rows, rowLength, Prediction::None), Bytes(rows * rowLength, 0xFF));
}

TEST(InflateRows, OutputStopsAtTheImageSize)
{
    // A stream of 64 MiB of zeros is cut off at the 4 rows asked for.
    const Bytes bomb = ZipRows(Bytes(64u << 20, 0), 1 << 20, 8, Compression::Zip);
    // 4 rows of 16 bytes are 64 zero bytes, although the stream expands to 64 MiB.
    EXPECT_EQ(Inflate(bomb, bomb.size(), 4, 16, Prediction::None), Bytes(64, 0));
    // Rows of 0 bytes, or no rows: nothing.
    EXPECT_TRUE(Inflate(bomb, bomb.size(), 0, 16, Prediction::None).empty());
    EXPECT_TRUE(Inflate(bomb, bomb.size(), 4, 0, Prediction::None).empty());
}

}  // namespace
}  // namespace tessel
