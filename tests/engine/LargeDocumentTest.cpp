// Large documents (version 2 of the file header): recovered with extended
// recovery, intact and damaged, and written in the format that holds them;
// refused, as before, by the classic recovery.
#include "Probes.h"
#include "Utf.h"

#include "PsdBuilder.h"
#include "RepairRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <fstream>
#include <random>

namespace tessel::testing {
namespace {

constexpr uint32_t kExtended = TESSEL_FLAG_EXTENDED_RECOVERY;

TOptionsStruct Options(uint32_t flags, const DocumentSpec& document)
{
    TOptionsStruct options = MakeOptions(document.channels, document.rows, document.columns, document.depth,
                                         document.mode);
    options.dwFlags = flags;
    return options;
}

Bytes Junk(size_t count, uint32_t seed)
{
    std::mt19937 generator(seed);
    Bytes bytes(count);
    std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<uint8_t>(generator()); });
    return bytes;
}

std::string FindFile(const std::vector<std::string>& files, const std::string& suffix)
{
    const auto found = std::find_if(files.begin(), files.end(),
                                    [&](const std::string& file) { return file.ends_with(suffix); });
    return found != files.end() ? *found : std::string();
}

// The merged image of source "doc.*": "doc_<n>" with the extension `extension`.
std::string MergedFile(const std::vector<std::string>& files, const std::string& extension)
{
    const auto found = std::find_if(files.begin(), files.end(), [&](const std::string& file) {
        return file.find("/doc_") != std::string::npos && file.ends_with(extension);
    });
    return found != files.end() ? *found : std::string();
}

// Layer 0: RLE with a transparency channel (rows of 8 bytes or more: narrower
// ones are read raw); layer 1: raw.
DocumentSpec LayeredLargeDocument()
{
    DocumentSpec document;
    document.version = 2;
    document.rows = 5;
    document.columns = 9;
    document.layers.push_back({0, 0, 5, 9,
                               {{-1, PatternSamples(5, 9, 1)}, {0, PatternSamples(5, 9, 2)},
                                {1, PatternSamples(5, 9, 3)}, {2, PatternSamples(5, 9, 4)}}});
    document.layers.push_back(
        {1, 2, 4, 6, {{0, PatternSamples(3, 4, 5)}, {1, PatternSamples(3, 4, 6)}, {2, PatternSamples(3, 4, 7)}},
         Compression::Raw});
    return document;
}

// A 16-bit document whose layers sit in an "Lr16" block ("8B64", 8-byte length).
DocumentSpec TaggedLargeDocument()
{
    DocumentSpec document;
    document.version = 2;
    document.depth = 16;
    document.rows = 6;
    document.columns = 9;
    const uint64_t rowLength = document.RowLength(5);
    document.layers.push_back({1, 2, 5, 7,
                               {{0, PatternSamples(4, rowLength, 1)}, {1, PatternSamples(4, rowLength, 2)},
                                {2, PatternSamples(4, rowLength, 3)}, {-1, PatternSamples(4, rowLength, 4)}}});
    document.layersInBlock = true;
    return document;
}

// What the engine writes for layer `index`: channels with ids >= 0 first.
Bytes ExpectedLayer(const DocumentSpec& document, size_t index, uint16_t version = 1)
{
    const LayerSpec& layer = document.layers[index];
    Bytes pixels;
    for (const bool negative : {false, true}) {
        for (const ChannelSpec& channel : layer.channels) {
            if ((channel.id < 0) == negative) {
                Append(pixels, channel.samples);
            }
        }
    }
    return FlatPsd(static_cast<uint16_t>(layer.channels.size()), document.depth,
                   static_cast<uint32_t>(layer.bottom - layer.top), static_cast<uint32_t>(layer.right - layer.left),
                   document.mode, {}, pixels, version);
}

Bytes MergedPixels(const DocumentSpec& document)
{
    Bytes pixels;
    for (uint16_t c = 0; c < document.channels; ++c) {
        Append(pixels, PatternSamples(document.rows, document.RowLength(document.columns), 100 + c));
    }
    return pixels;
}

Bytes ExpectedMerged(const DocumentSpec& document, uint16_t version = 1)
{
    return FlatPsd(document.channels, document.depth, document.rows, document.columns, document.mode, {},
                   MergedPixels(document), version);
}

TEST(LargeDocuments, LayersAndMergedImageRecoveredIntactAndDamaged)
{
    struct Damage {
        std::string name;
        std::function<Bytes(const Bytes&)> apply;
    };
    const Damage damages[] = {
        {"intact", [](const Bytes& bytes) { return bytes; }},
        {"header destroyed",
         [](const Bytes& bytes) {
             Bytes damaged = bytes;
             std::fill_n(damaged.begin(), 26, 0);
             return damaged;
         }},
        {"embedded in other bytes",
         [](const Bytes& bytes) {
             Bytes embedded = Junk(3000, 1);
             Append(embedded, bytes);
             Append(embedded, Junk(2000, 2));
             return embedded;
         }},
    };
    for (const DocumentSpec& document : {LayeredLargeDocument(), TaggedLargeDocument()}) {
        for (const Damage& damage : damages) {
            const std::string what = "depth " + std::to_string(document.depth) + ", " + damage.name;
            TempDir dir;
            WriteFile(dir / "doc.psb", damage.apply(BuildDocument(document)));
            const TOptionsStruct options = Options(kExtended, document);
            const RepairRun run = Repair({dir / "doc.psb", dir.Path(), &options});
            const std::vector<std::string> files = run.WrittenFiles();
            for (size_t index = 0; index < document.layers.size(); ++index) {
                const std::string layer = FindFile(files, "/Layer" + std::to_string(index) + ".psd");
                ASSERT_FALSE(layer.empty()) << what << ": layer " << index;
                EXPECT_EQ(ReadFile(layer), ExpectedLayer(document, index)) << what << ": layer " << index;
            }
            const std::string merged = MergedFile(files, ".psd");
            ASSERT_FALSE(merged.empty()) << what;
            EXPECT_EQ(ReadFile(merged), ExpectedMerged(document)) << what;
        }
    }
}

TEST(LargeDocuments, TruncatedDocumentKeepsWhatItHolds)
{
    // Cut inside the last channel of the merged image: the layers and the
    // merged image's first channels are whole.
    const DocumentSpec document = LayeredLargeDocument();
    Bytes bytes = BuildDocument(document);
    bytes.resize(bytes.size() - 3);
    TempDir dir;
    WriteFile(dir / "doc.psb", bytes);
    const TOptionsStruct options = Options(kExtended, document);
    const RepairRun run = Repair({dir / "doc.psb", dir.Path(), &options});
    EXPECT_EQ(ReadFile(FindFile(run.WrittenFiles(), "/Layer0.psd")), ExpectedLayer(document, 0));
    EXPECT_EQ(ReadFile(FindFile(run.WrittenFiles(), "/Layer1.psd")), ExpectedLayer(document, 1));
    const Bytes merged = ReadFile(MergedFile(run.WrittenFiles(), ".psd"));
    const Bytes expected = ExpectedMerged(document);
    ASSERT_EQ(merged.size(), expected.size());
    const size_t channelBytes = document.rows * document.columns;
    EXPECT_TRUE(std::equal(expected.begin(), expected.end() - static_cast<long>(channelBytes), merged.begin()));
}

// A 1-bit document with image resources, behind 12 bytes that, with the
// header's signature, pass as version 2 section and layer info lengths: the
// header is no layer record, and only the merged image is written.
TEST(LargeDocuments, HeaderIsNotReadAsALayerRecordOfVersionTwoFraming)
{
    DocumentSpec document;
    document.channels = 1;
    document.depth = 1;
    document.mode = 0;
    document.rows = 30;
    document.columns = 40;
    document.mergedCompression = Compression::Raw;
    document.resources = {'8', 'B', 'I', 'M', 0x03, 0xED, 0, 0, 0, 0, 0, 4, 1, 2, 3, 4};
    Bytes bytes;
    PutU64(bytes, ~0ull);  // section length
    PutU32(bytes, 1);      // layer info length's high half; "8BPS" follows
    Append(bytes, BuildDocument(document));
    TempDir dir;
    WriteFile(dir / "doc.bin", bytes);
    const TOptionsStruct options = Options(kExtended, document);
    const RepairRun run = Repair({dir / "doc.bin", dir.Path(), &options});
    ASSERT_EQ(run.WrittenFiles().size(), 1u);
    EXPECT_EQ(ReadFile(MergedFile(run.WrittenFiles(), ".psd")), ExpectedMerged(document));
}

TEST(LargeDocuments, ClassicRecoveryRefusesVersionTwoAsBefore)
{
    for (const DocumentSpec& document : {LayeredLargeDocument(), TaggedLargeDocument()}) {
        TempDir dir;
        WriteFile(dir / "doc.psb", BuildDocument(document));
        const TOptionsStruct options = Options(0, document);
        const RepairRun run = Repair({dir / "doc.psb", dir.Path(), &options});
        EXPECT_EQ(run.result, 0);
        EXPECT_TRUE(run.WrittenFiles().empty());
    }
}

// One grey channel 30001 pixels wide, and a layer as wide with a transparency channel.
DocumentSpec WideDocument(uint16_t version)
{
    DocumentSpec document;
    document.version = version;
    document.channels = 1;
    document.mode = 1;
    document.rows = 2;
    document.columns = 30001;
    document.layers.push_back({0, 0, 2, 30001, {{-1, PatternSamples(2, 30001, 1)}, {0, PatternSamples(2, 30001, 2)}}});
    return document;
}

TEST(LargeDocuments, ImagesWiderThanVersionOneAllowsAreWrittenAsVersionTwo)
{
    struct Case {
        uint16_t sourceVersion;
        uint32_t flags;
        uint16_t writtenVersion;  // 0: nothing written
    };
    const Case cases[] = {{2, kExtended, 2}, {1, kExtended, 2}, {1, 0, 1}, {2, 0, 0}};
    for (const Case& c : cases) {
        const std::string what = "version " + std::to_string(c.sourceVersion) + ", flags " + std::to_string(c.flags);
        const DocumentSpec document = WideDocument(c.sourceVersion);
        TempDir dir;
        WriteFile(dir / "doc.psd", BuildDocument(document));
        const TOptionsStruct options = Options(c.flags, document);
        const RepairRun run = Repair({dir / "doc.psd", dir.Path(), &options});
        const std::vector<std::string> files = run.WrittenFiles();
        if (c.writtenVersion == 0) {
            EXPECT_TRUE(files.empty()) << what;
            continue;
        }
        const std::string extension = c.writtenVersion == 2 ? ".psb" : ".psd";
        ASSERT_EQ(files.size(), 3u) << what;
        EXPECT_EQ(ReadFile(MergedFile(files, extension)), ExpectedMerged(document, c.writtenVersion)) << what;
        EXPECT_EQ(ReadFile(dir / ("Layer0" + extension)), ExpectedLayer(document, 0, c.writtenVersion)) << what;
        Bytes mask;
        for (int copy = 0; copy < 3; ++copy) {
            Append(mask, document.layers[0].channels[0].samples);
        }
        EXPECT_EQ(ReadFile(dir / ("Layer0_mask" + extension)), FlatPsd(3, 8, 2, 30001, 3, {}, mask, c.writtenVersion))
            << what;
    }
}

// With the header destroyed and the caller's properties wrong, the merged
// image's properties come from the data: its rows of noise need byte counts
// above 65535, which only the 4-byte counts of version 2 hold.
TEST(LargeDocuments, HeaderDestroyedMergedImagePropertiesRecoveredFromTheData)
{
    DocumentSpec document;
    document.version = 2;
    document.rows = 2;
    document.columns = 70000;
    for (uint16_t c = 0; c < document.channels; ++c) {
        document.merged.push_back(Junk(document.rows * document.columns, 10 + c));
    }
    document.layers.push_back({0, 0, 2, 9, {{0, PatternSamples(2, 9, 1)}, {1, PatternSamples(2, 9, 2)},
                                            {2, PatternSamples(2, 9, 3)}}});
    Bytes bytes = BuildDocument(document);
    std::fill_n(bytes.begin(), 26, 0);
    TempDir dir;
    WriteFile(dir / "doc.psb", bytes);
    TOptionsStruct options = MakeOptions(3, 600, 800, 8, 3);
    options.dwFlags = kExtended;
    const RepairRun run = Repair({dir / "doc.psb", dir.Path(), &options});
    Bytes pixels;
    for (const Bytes& channel : document.merged) {
        Append(pixels, channel);
    }
    const std::string merged = MergedFile(run.WrittenFiles(), ".psb");
    ASSERT_FALSE(merged.empty());
    EXPECT_EQ(ReadFile(merged), FlatPsd(3, 8, 2, 70000, 3, {}, pixels, 2));
}

// A version 2 document whose layer section is larger than 4 GiB: the first
// layer's channel data length is 5 GiB, mostly a hole of the sparse file;
// the second layer's data and the merged image lie behind it.
TEST(LargeDocuments, LayerSectionBeyondFourGibibytes)
{
    constexpr uint64_t kHugeChannel = 5ull << 30;
    constexpr uint32_t kColumns = 9;
    const Bytes layer0 = PatternSamples(2, 3, 1);
    const Bytes layer1 = PatternSamples(1, 2, 2);
    auto record = [](Bytes& out, int32_t bottom, int32_t right, uint64_t dataLength) {
        for (const int32_t edge : {0, 0, bottom, right}) {
            PutU32(out, static_cast<uint32_t>(edge));
        }
        PutU16(out, 1);          // one channel, ...
        PutU16(out, 0);          // ... id 0, ...
        PutU64(out, dataLength);  // ... its data length
        Append(out, {'8', 'B', 'I', 'M', 'n', 'o', 'r', 'm', 255, 0, 0, 0});
        PutU32(out, 0);  // no extra data
    };
    Bytes head = FileHeader(1, 2, kColumns, 8, 1, 2);
    PutU32(head, 0);  // colour mode data
    PutU32(head, 0);  // image resources
    const uint64_t sectionStart = head.size();
    Bytes records;
    PutU16(records, 2);
    record(records, 2, 3, kHugeChannel);
    record(records, 1, 2, 2 + layer1.size());
    // Channel data: layer 0's raw samples, then its hole; behind it, layer 1's.
    const uint64_t channelData = sectionStart + 16 + records.size();
    const uint64_t layerInfoLength = records.size() + kHugeChannel + 2 + layer1.size();
    const uint64_t sectionLength = 8 + layerInfoLength + 4;
    PutU64(head, sectionLength);
    PutU64(head, layerInfoLength);
    Append(head, records);
    PutU16(head, 0);
    Append(head, layer0);
    Bytes tail;
    PutU16(tail, 0);
    Append(tail, layer1);
    PutU32(tail, 0);  // global layer mask info
    DocumentSpec merged;
    merged.version = 2;
    merged.channels = 1;
    merged.mode = 1;
    merged.rows = 2;
    merged.columns = kColumns;
    Append(tail, BuildImageData(merged));

    TempDir dir;
    {
        std::ofstream out(dir / "doc.psb", std::ios::binary);
        out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
        out.seekp(static_cast<std::streamoff>(channelData + kHugeChannel));
        out.write(reinterpret_cast<const char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
        ASSERT_TRUE(out.good());
    }
    ASSERT_EQ(std::filesystem::file_size(dir / "doc.psb"), channelData + kHugeChannel + tail.size());

    // The probes at the two positions where the scan finds something: the
    // header (which leads past the section to the image data) and the
    // section (its layers, and the same image data). The scan of the 5 GiB
    // between them would find nothing more and take long.
    CFileEx source;
    std::optional<FileException> error;
    ASSERT_TRUE(source.Open(ToUtf16(dir / "doc.psb"), error));
    const CCommunicator communicator(nullptr, 0);
    CPSDFile document(communicator, source, ToUtf16(dir.Path()));
    document.flags = kExtended;
    DoneSet done;
    for (const uint64_t position : {uint64_t{0}, sectionStart}) {
        source.Seek(static_cast<int64_t>(position), CFileEx::Begin);
        ProbePosition(document, position, done, ToUtf16(dir / "doc.psb"));
    }
    EXPECT_EQ(ReadFile(dir / "Layer0.psd"), FlatPsd(1, 8, 2, 3, 1, {}, layer0));
    EXPECT_EQ(ReadFile(dir / "Layer1.psd"), FlatPsd(1, 8, 1, 2, 1, {}, layer1));
    // The header and the section lead to the same image data: one merged image.
    const std::vector<std::string> files = dir.Files();
    const auto mergedCount = std::count_if(files.begin(), files.end(),
                                           [](const std::string& file) { return file.starts_with("doc_"); });
    ASSERT_EQ(mergedCount, 1);
    const auto mergedFile = std::find_if(files.begin(), files.end(),
                                         [](const std::string& file) { return file.starts_with("doc_"); });
    EXPECT_EQ(ReadFile(dir / *mergedFile), ExpectedMerged(merged));
}

}  // namespace
}  // namespace tessel::testing
