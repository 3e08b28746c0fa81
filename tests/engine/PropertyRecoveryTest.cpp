// Image properties recovered from the data (extended recovery with the
// heuristic option): documents whose header is destroyed, recovered without
// being told their properties.
#include "PropertyRecovery.h"

#include "PsdBuilder.h"
#include "RepairRun.h"
#include "Utf.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tessel::testing {
namespace {

// Channels, rows, columns, depth and mode of a file, as in its header.
Bytes HeaderProperties(const Bytes& file) { return Bytes(file.begin() + 12, file.begin() + 26); }

const Bytes kOptionsProperties = HeaderProperties(FileHeader(3, 600, 800, 8, 3));

TOptionsStruct ExtendedOptions(uint32_t heuristic = 1)
{
    // The defaults a user leaves alone: 3 x 600 x 800 at 8 bits.
    TOptionsStruct options = MakeOptions(3, 600, 800, 8, 3);
    options.dwFlags = TESSEL_FLAG_EXTENDED_RECOVERY;
    options.bHeuristicRecovery = heuristic;
    return options;
}

void PutResource(Bytes& out, uint16_t id, const Bytes& data)
{
    Append(out, {'8', 'B', 'I', 'M'});
    PutU16(out, id);
    Append(out, {0, 0});
    PutU32(out, static_cast<uint32_t>(data.size()));
    Append(out, data);
    if (data.size() % 2 != 0) {
        out.push_back(0);
    }
}

// Resources with a thumbnail of `width` x `height`.
Bytes Resources(uint32_t width, uint32_t height)
{
    Bytes resources;
    PutResource(resources, 1005, Bytes(16, 1));
    Bytes thumbnail;
    for (uint32_t value : {1u, width, height, 0u, 0u, 0u}) {
        PutU32(thumbnail, value);
    }
    Append(thumbnail, Bytes(40, 7));
    PutResource(resources, 1036, thumbnail);
    PutResource(resources, 1044, {0, 0, 0, 1});
    return resources;
}

struct Recovered {
    Bytes merged;  // the merged image file, empty when none was written
    RepairRun run;
};

Recovered RecoverWithoutHeader(const DocumentSpec& document, const TOptionsStruct& options, size_t zeroed = 26)
{
    Bytes bytes = BuildDocument(document);
    std::fill_n(bytes.begin(), std::min(zeroed, bytes.size()), 0);
    TempDir dir;
    WriteFile(dir / "doc.psd", bytes);
    Recovered recovered{{}, Repair({dir / "doc.psd", dir.Path(), &options})};
    for (const std::string& file : recovered.run.WrittenFiles()) {
        if (file.find("/doc_") != std::string::npos) {
            recovered.merged = ReadFile(file);
        }
    }
    return recovered;
}

Bytes ExpectedMerged(const DocumentSpec& document, uint16_t mode)
{
    Bytes pixels;
    for (uint16_t c = 0; c < document.channels; ++c) {
        Append(pixels, PatternSamples(document.rows, document.RowLength(document.columns), 100 + c));
    }
    return FlatPsd(document.channels, document.depth, document.rows, document.columns, mode, {}, pixels);
}

DocumentSpec Layered(uint16_t depth, Compression compression, uint16_t channels = 3)
{
    DocumentSpec document;
    document.rows = 21;
    document.columns = 34;
    document.depth = depth;
    document.channels = channels;
    document.mode = channels == 1 ? 1 : 3;
    document.mergedCompression = compression;
    document.layersInBlock = depth > 8 && compression == Compression::ZipPredicted;
    const uint64_t rowLength = document.RowLength(34);
    LayerSpec background{0, 0, 21, 34, {}, compression};
    for (int16_t id = 0; id < (channels == 1 ? 1 : 3); ++id) {
        background.channels.push_back({id, PatternSamples(21, rowLength, static_cast<uint32_t>(id))});
    }
    document.layers.push_back(background);
    document.layers.push_back({3, 4, 9, 20, {{0, PatternSamples(6, document.RowLength(16), 9)}}, compression});
    return document;
}

TEST(PropertyRecovery, MergedImageReadsRightFromTheLayersEvidence)
{
    struct Case {
        std::string name;
        DocumentSpec document;
    };
    DocumentSpec alpha = Layered(8, Compression::Rle, 4);  // RGB with an alpha channel
    alpha.mode = 3;
    const Case cases[] = {
        {"8-bit RLE", Layered(8, Compression::Rle)},
        {"8-bit raw", Layered(8, Compression::Raw)},
        {"8-bit ZIP", Layered(8, Compression::ZipPredicted)},
        {"16-bit raw", Layered(16, Compression::Raw)},
        {"16-bit ZIP in an Lr16 block", Layered(16, Compression::ZipPredicted)},
        {"32-bit ZIP in an Lr32 block", Layered(32, Compression::ZipPredicted)},
        {"grey RLE", Layered(8, Compression::Rle, 1)},
        {"RGB and alpha, RLE", alpha},
    };
    for (const Case& c : cases) {
        const Recovered recovered = RecoverWithoutHeader(c.document, ExtendedOptions());
        EXPECT_EQ(recovered.merged, ExpectedMerged(c.document, c.document.mode)) << c.name;
    }
}

TEST(PropertyRecovery, RleTableAloneGivesTheShapeWhereTheLayersSayNothing)
{
    // The only layer is small and off the corner: the table's rows and the
    // rows' decoded length give 3 x 17 rows of 45 bytes.
    DocumentSpec document;
    document.rows = 17;
    document.columns = 45;
    document.layers.push_back(
        {2, 3, 5, 9, {{0, PatternSamples(3, 6, 1)}, {1, PatternSamples(3, 6, 2)}, {2, PatternSamples(3, 6, 3)}},
         Compression::Raw});
    const Recovered recovered = RecoverWithoutHeader(document, ExtendedOptions());
    EXPECT_EQ(recovered.merged, ExpectedMerged(document, 3));
}

TEST(PropertyRecovery, DocumentWithoutLayersIsFoundThroughItsResources)
{
    // Raw data gives only its pixel count (3 x 40 x 90 at 8 bits, or 16 bits
    // with half the pixels): the thumbnail's proportions choose.
    for (const Compression compression : {Compression::Raw, Compression::Rle, Compression::ZipPredicted}) {
        DocumentSpec document;
        document.rows = 40;
        document.columns = 90;
        document.mergedCompression = compression;
        document.resources = Resources(160, 71);
        const Recovered recovered = RecoverWithoutHeader(document, ExtendedOptions(), 40);
        EXPECT_EQ(recovered.merged, ExpectedMerged(document, 3)) << static_cast<int>(compression);
    }
}

TEST(PropertyRecovery, WithoutTheHeuristicOptionOrInClassicRecoveryTheOptionsStand)
{
    const DocumentSpec document = Layered(8, Compression::Raw);
    TOptionsStruct classic = ExtendedOptions();
    classic.dwFlags = 0;
    for (const TOptionsStruct& options : {ExtendedOptions(0), classic}) {
        const Recovered recovered = RecoverWithoutHeader(document, options);
        ASSERT_GE(recovered.merged.size(), 26u);
        EXPECT_EQ(HeaderProperties(recovered.merged), kOptionsProperties);
    }
    // Without layers nothing leads to the image data then.
    DocumentSpec bare;
    bare.resources = Resources(160, 160);
    EXPECT_TRUE(RecoverWithoutHeader(bare, ExtendedOptions(0)).merged.empty());
}

TEST(PropertyRecovery, UnconfirmedDataKeepsTheOptionsOrWritesNothing)
{
    // A layered document whose ZIP stream is cut short: no size is
    // confirmed, so the options' properties are used, as without the option.
    DocumentSpec layered = Layered(8, Compression::ZipPredicted);
    Bytes bytes = BuildDocument(layered);
    bytes.resize(bytes.size() - 20);
    std::fill_n(bytes.begin(), 26, 0);
    TempDir dir;
    WriteFile(dir / "cut.psd", bytes);
    const TOptionsStruct options = ExtendedOptions();
    const RepairRun run = Repair({dir / "cut.psd", dir.Path(), &options});
    const std::vector<std::string> files = run.WrittenFiles();
    const auto merged = std::find_if(files.begin(), files.end(),
                                     [](const std::string& f) { return f.find("/cut_") != std::string::npos; });
    ASSERT_NE(merged, files.end());
    EXPECT_EQ(HeaderProperties(ReadFile(*merged)), kOptionsProperties);

    // Through resources, unconfirmed data writes nothing.
    DocumentSpec bare;
    bare.rows = 10;
    bare.columns = 10;
    bare.resources = Resources(160, 160);
    Bytes noLayers = BuildDocument(bare);
    noLayers.resize(noLayers.size() - 40);  // RLE rows cut off
    std::fill_n(noLayers.begin(), 26, 0);
    WriteFile(dir / "bare.psd", noLayers);
    const RepairRun bareRun = Repair({dir / "bare.psd", dir.Path(), &options});
    EXPECT_EQ(bareRun.result, 0);
    EXPECT_TRUE(bareRun.WrittenFiles().empty());
}

TEST(PackBitsRowLength, CountsOnlyRowsWhoseRunsUseEveryByte)
{
    const Bytes literal = {0x02, 1, 2, 3};  // 3 bytes
    const Bytes repeat = {0xFE, 9};          // 3 bytes
    Bytes both = literal;
    Append(both, repeat);
    both.push_back(0x80);  // no-op
    EXPECT_EQ(PackBitsRowLength(both.data(), both.size()), 6u);
    EXPECT_EQ(PackBitsRowLength(literal.data(), 3), std::nullopt);  // literal cut short
    EXPECT_EQ(PackBitsRowLength(repeat.data(), 1), std::nullopt);   // repeat byte missing
    EXPECT_EQ(PackBitsRowLength(nullptr, 0), 0u);
}

}  // namespace
}  // namespace tessel::testing
