/*
 * Tests header recognition, colour mode data reading and position probing against single files and
 * whole repair runs. The fixture writes bytes to a temporary file, opens it and builds a CPSDFile
 * whose properties start as the user's values 1 channel, 7 x 9, depth 8, Grayscale. A rejected
 * header must leave those values as they were, while an accepted one replaces them. The probe
 * tests check that a failure after the header ends the probe yet keeps the header's properties,
 * and that each of several concatenated documents is recovered with its own header and palette.
 */
#include "ColorModeData.h"
#include "Header.h"
#include "Probes.h"

#include "PsdBuilder.h"
#include "RepairRun.h"
#include "Utf.h"

#include <gtest/gtest.h>

namespace tessel {
namespace {

using namespace tessel::testing;

// Moves the version to the front so that the cases below read in the order version, channels,
// rows, columns, depth, mode.
Bytes Header(uint16_t version, uint16_t channels, uint32_t rows, uint32_t columns, uint16_t depth, uint16_t mode,
             uint8_t reserved = 0)
{
    return FileHeader(channels, rows, columns, depth, mode, version, reserved);
}

// Drops the final byte, so the header is one byte short of complete.
Bytes Truncated(Bytes bytes)
{
    bytes.pop_back();
    return bytes;
}

// A document model over a file holding `bytes`, with the user's properties
// 1 channel, 7 x 9, depth 8, Grayscale.
class DocumentFixture : public ::testing::Test {
protected:
    // Each call replaces the document with a new one, so every case starts from the same user
    // properties.
    CPSDFile& Open(const Bytes& bytes)
    {
        WriteFile(dir_ / "source", bytes);
        std::optional<FileException> error;
        EXPECT_TRUE(source_.Open(ToUtf16(dir_ / "source"), error));
        document_ = std::make_unique<CPSDFile>(communicator_, source_, ToUtf16(dir_.Path()));
        document_->properties = {1, 7, 9, 8, 1};
        return *document_;
    }

    TempDir dir_;
    CCommunicator communicator_{nullptr, 0};
    CFileEx source_;
    std::unique_ptr<CPSDFile> document_;
};

TEST_F(DocumentFixture, HeaderRanges)
{
    struct Case {
        Bytes header;
        bool accepted;
    };
    // The limits these cases pin: version 1 only, 1-24 channels, rows of at least 1, at most
    // 300000 columns, depth 4 rejected but 1 accepted, and modes 0 and 9 accepted but 5 and 10
    // rejected.
    const Case cases[] = {
        {Header(1, 3, 1000, 2000, 16, 3), true},
        {Header(1, 3, 1000, 2000, 16, 3, 0xAB), true},  // reserved bytes are not checked
        {Header(1, 24, 300000, 300000, 32, 9), true},
        {Header(1, 1, 1, 1, 1, 0), true},
        {Header(2, 3, 1000, 2000, 16, 3), false},
        {Header(1, 25, 1000, 2000, 16, 3), false},
        {Header(1, 0, 1000, 2000, 16, 3), false},
        {Header(1, 3, 0, 2000, 16, 3), false},
        {Header(1, 3, 1000, 300001, 16, 3), false},
        {Header(1, 3, 1000, 2000, 4, 3), false},
        {Header(1, 3, 1000, 2000, 16, 5), false},
        {Header(1, 3, 1000, 2000, 16, 10), false},
        {Truncated(Header(1, 3, 1000, 2000, 16, 3)), false},
    };
    for (const Case& c : cases) {
        CPSDFile& document = Open(c.header);
        EXPECT_EQ(RecognizeHeader(document), c.accepted);
        const ImageProperties& p = document.properties;
        if (c.accepted) {
            // Offsets as in the PSD header: a 4-byte signature, a 2-byte version and 6 reserved
            // bytes put channels at 12, rows at 14 and columns at 18.
            EXPECT_EQ(LoadBigEndian<uint16_t>(c.header.data() + 12), p.channels);
            EXPECT_EQ(LoadBigEndian<uint32_t>(c.header.data() + 14), p.rows);
            EXPECT_EQ(LoadBigEndian<uint32_t>(c.header.data() + 18), p.columns);
        } else {
            EXPECT_EQ((std::vector<uint32_t>{p.channels, p.rows, p.columns, p.depth, p.mode}),
                      (std::vector<uint32_t>{1, 7, 9, 8, 1}));
        }
    }
}

TEST_F(DocumentFixture, IndexedColorTableKeepsTheFileBytesAndA255)
{
    Bytes bytes;
    PutU32(bytes, 768);
    // i cycles through 0-255 three times. The palette is read as consecutive triples, not as three
    // planes: entry 255 takes bytes 765-767, i.e. 253, 254, 255, and each entry gets 255 as its
    // fourth value.
    for (int i = 0; i < 768; ++i) {
        bytes.push_back(static_cast<uint8_t>(i));
    }
    CPSDFile& document = Open(bytes);
    uint32_t length = 0;
    ASSERT_TRUE(ReadColorModeData(document, 2, length));
    EXPECT_EQ(length, 768u);
    ASSERT_EQ(document.palette.size(), 256u);
    EXPECT_EQ(document.palette[0], (PaletteEntry{0, 1, 2, 255}));
    EXPECT_EQ(document.palette[255], (PaletteEntry{253, 254, 255, 255}));
}

TEST_F(DocumentFixture, ColorModeDataMustFitTheMode)
{
    struct Case {
        uint16_t mode;
        uint32_t storedLength;
        size_t bytesPresent;
        bool accepted;
    };
    // Mode 3 needs a length of 0 and mode 8 needs a non-zero length, though it accepts fewer bytes
    // than stated. Mode 2 accepts 0, or 1000 with only 5 bytes present, and mode 1 ignores bytes
    // that follow a 0 length.
    const Case cases[] = {
        {3, 0, 0, true},  {3, 4, 4, false}, {8, 0, 0, false}, {8, 10, 6, true},
        {2, 0, 0, true},  {2, 1000, 5, true}, {1, 0, 10, true},
    };
    for (const Case& c : cases) {
        Bytes bytes;
        PutU32(bytes, c.storedLength);
        bytes.insert(bytes.end(), c.bytesPresent, 0x42);
        CPSDFile& document = Open(bytes);
        uint32_t length = 0;
        EXPECT_EQ(ReadColorModeData(document, c.mode, length), c.accepted) << "mode " << c.mode;
        // The stored length is reported even when the data is rejected.
        EXPECT_EQ(length, c.storedLength);
        if (c.mode == 8) {
            // The data is what the file holds, at most the stored length.
            EXPECT_EQ(document.duotone.length, std::min<uint64_t>(c.storedLength, c.bytesPresent));
        }
    }
}

TEST_F(DocumentFixture, FailedColorModeDataStillLeavesTheHeaderProperties)
{
    Bytes bytes = Header(1, 3, 1000, 2000, 16, 3);
    PutU32(bytes, 4);  // RGB with colour mode data: the probe ends
    bytes.insert(bytes.end(), 20, 0);
    CPSDFile& document = Open(bytes);
    DoneSet done;
    // 0 is returned because the colour mode data is rejected, yet the properties the header set
    // are kept.
    EXPECT_EQ(ProbePosition(document, 0, done, u"/in/a.psd"), 0u);
    EXPECT_EQ(document.properties.rows, 1000u);
    EXPECT_EQ(document.properties.depth, 16u);
}

TEST(Probes, ResourcesReachingBeyondTheEndStopTheHeaderProbe)
{
    TempDir dir;
    Bytes bytes = Header(1, 1, 2, 2, 8, 1);
    PutU32(bytes, 0);
    // The declared resource length runs past the file, so the header probe stops: nothing is
    // logged and the run returns 0.
    PutU32(bytes, 1000000);  // image resources past the end
    bytes.insert(bytes.end(), 10, 0);
    WriteFile(dir / "a.psd", bytes);
    const RepairRun run = Repair({dir / "a.psd", dir.Path()});
    EXPECT_EQ(run.Count(TESSEL_MSG_LOG), 0u);
    EXPECT_EQ(run.result, 0);
}

TEST(Probes, EachDocumentOfAFileIsRecoveredWithItsOwnHeaderAndPalette)
{
    TempDir dir;
    // An indexed one-channel 2-row document whose palette is filled with paletteByte, whose width
    // is columns, and whose raw merged image uses columns as the pattern seed.
    auto indexed = [](uint8_t paletteByte, uint32_t columns) {
        DocumentSpec layout;
        layout.channels = 1;
        layout.rows = 2;
        layout.columns = columns;
        layout.mode = 2;
        layout.colorModeData = Bytes(768, paletteByte);
        layout.mergedCompression = Compression::Raw;
        layout.merged = {PatternSamples(2, columns, columns)};
        return layout;
    };
    Bytes bytes = BuildDocument(indexed(0x11, 3));
    Append(bytes, BuildDocument(indexed(0x22, 5)));
    // A byte-identical copy: it must still be found at its own offset and written as a third file
    // with the same contents.
    Append(bytes, BuildDocument(indexed(0x22, 5)));  // a second copy: its own image data position
    WriteFile(dir / "two.psd", bytes);
    const RepairRun run = Repair({dir / "two.psd", dir.Path()});
    const std::vector<std::string> files = run.WrittenFiles();
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(ReadFile(files[0]), FlatPsd(1, 8, 2, 3, 2, Bytes(768, 0x11), PatternSamples(2, 3, 3)));
    EXPECT_EQ(ReadFile(files[1]), FlatPsd(1, 8, 2, 5, 2, Bytes(768, 0x22), PatternSamples(2, 5, 5)));
    EXPECT_EQ(ReadFile(files[2]), ReadFile(files[1]));
}

}  // namespace
}  // namespace tessel
