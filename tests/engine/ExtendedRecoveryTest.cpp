// What the flags word's extended recovery bit changes, each case against the
// classic recovery (flags 0) of the same bytes.
#include "PsdBuilder.h"
#include "RepairRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace tessel::testing {
namespace {

// Classic runs with the flags word 0; Extended sets only the extended recovery bit.
enum class Mode { Classic, Extended };

// The arguments go to MakeOptions in the order channels, rows, columns, depth, colour mode. The
// defaults describe a 3-channel, 600 x 800, 8-bit document in mode 3.
TOptionsStruct Options(Mode mode, uint16_t channels = 3, uint32_t rows = 600, uint32_t columns = 800,
                       uint16_t depth = 8, uint16_t mode_ = 3)
{
    TOptionsStruct options = MakeOptions(channels, rows, columns, depth, mode_);
    options.dwFlags = mode == Mode::Extended ? TESSEL_FLAG_EXTENDED_RECOVERY : 0;
    return options;
}

// Returns the first name that ends with suffix, or an empty string when none does. The length
// check comes first so that compare is never given an offset before the start of the name.
std::string FindFile(const std::vector<std::string>& files, const std::string& suffix)
{
    const auto found = std::find_if(files.begin(), files.end(), [&](const std::string& file) {
        return file.size() >= suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0;
    });
    return found != files.end() ? *found : std::string();
}

// A document whose one layer and merged image are ZIP-compressed with `code`.
DocumentSpec ZipDocument(uint16_t depth, Compression code)
{
    // A 6 x 9 document with one layer whose bounds 1, 2, 5, 7 give 4 rows (5 - 1) and 5 columns (7
    // - 2). The layer has channels 0, 1, 2 and the transparency channel -1, and both the layer and
    // the merged image use the compression code under test.
    DocumentSpec document;
    document.depth = depth;
    document.rows = 6;
    document.columns = 9;
    document.mergedCompression = code;
    // The byte length of one 5-column layer row as DocumentSpec computes it for this depth. It
    // sizes every layer channel's 4 rows of pattern samples.
    const uint64_t rowLength = document.RowLength(5);
    document.layers.push_back({1, 2, 5, 7,
                               {{0, PatternSamples(4, rowLength, 1)}, {1, PatternSamples(4, rowLength, 2)},
                                {2, PatternSamples(4, rowLength, 3)}, {-1, PatternSamples(4, rowLength, 4)}},
                               code});
    // Only 16- and 32-bit documents put their layers in the separate block, which is the path the
    // headerless test below relies on.
    document.layersInBlock = depth > 8;
    return document;
}

// Concatenates the channels in declaration order (0, 1, 2, then -1), matching the planar order of
// the expected 4-channel layer file.
Bytes LayerPixels(const DocumentSpec& document)
{
    Bytes pixels;
    for (const ChannelSpec& channel : document.layers[0].channels) {
        Append(pixels, channel.samples);
    }
    return pixels;
}

// The expected merged image: channel c holds pattern samples seeded 100 + c, stored one plane
// after another.
Bytes MergedPixels(const DocumentSpec& document)
{
    Bytes pixels;
    for (uint16_t c = 0; c < document.channels; ++c) {
        Append(pixels, PatternSamples(document.rows, document.RowLength(document.columns), 100 + c));
    }
    return pixels;
}

// Extended recovery must decode both ZIP codes at 8, 16 and 32 bits, in the layer, in its mask and
// in the merged image.
TEST(ExtendedRecovery, ZipLayersAndMergedImagesAreDecodedAtEveryDepth)
{
    struct Case {
        uint16_t depth;
        Compression code;
    };
    const Case cases[] = {{8, Compression::Zip},           {8, Compression::ZipPredicted},
                          {16, Compression::Zip},          {16, Compression::ZipPredicted},
                          {32, Compression::ZipPredicted}, {32, Compression::Zip}};
    for (const Case& c : cases) {
        const std::string what = "depth " + std::to_string(c.depth) + ", code " + std::to_string(int(c.code));
        const DocumentSpec document = ZipDocument(c.depth, c.code);
        TempDir dir;
        WriteFile(dir / "doc.psd", BuildDocument(document));
        const TOptionsStruct options = Options(Mode::Extended);
        const RepairRun run = Repair({dir / "doc.psd", dir.Path(), &options});

        const std::string layer = FindFile(run.WrittenFiles(), "/Layer0.psd");
        ASSERT_FALSE(layer.empty()) << what;
        EXPECT_EQ(ReadFile(layer), FlatPsd(4, c.depth, 4, 5, 3, {}, LayerPixels(document))) << what;
        const Bytes transparency = document.layers[0].channels[3].samples;
        // The mask file is a 3-channel image in which each plane repeats the transparency samples.
        Bytes mask = transparency;
        Append(mask, transparency);
        Append(mask, transparency);
        EXPECT_EQ(ReadFile(FindFile(run.WrittenFiles(), "/Layer0_mask.psd")), FlatPsd(3, c.depth, 4, 5, 3, {}, mask))
            << what;
        // The header leads to the image data first.
        EXPECT_EQ(ReadFile(run.WrittenFiles().front()),
                  FlatPsd(3, c.depth, document.rows, document.columns, 3, {}, MergedPixels(document)))
            << what << ": " << run.WrittenFiles().front();
    }
}

// Without the extended bit, ZIP data is not decoded: the 4 layer channels of 4 x 5 = 20 samples
// and the 3 merged channels of 6 x 9 = 54 samples all stay 0xFF.
TEST(ExtendedRecovery, ClassicRecoveryKeepsZipChannelsAtTheFillValue)
{
    const DocumentSpec document = ZipDocument(8, Compression::ZipPredicted);
    TempDir dir;
    WriteFile(dir / "doc.psd", BuildDocument(document));
    const TOptionsStruct options = Options(Mode::Classic);
    const RepairRun run = Repair({dir / "doc.psd", dir.Path(), &options});
    EXPECT_EQ(ReadFile(FindFile(run.WrittenFiles(), "/Layer0.psd")), FlatPsd(4, 8, 4, 5, 3, {}, Bytes(4 * 20, 0xFF)));
    EXPECT_EQ(ReadFile(run.WrittenFiles().front()), FlatPsd(3, 8, 6, 9, 3, {}, Bytes(3 * 54, 0xFF)));
}

TEST(ExtendedRecovery, LayerBlockIsReadAtItsOwnDepthWithoutTheHeader)
{
    // The header is gone and the options say 8 bits: the "Lr16"/"Lr32" block
    // gives the layers' depth, and the blocks lead to the image data.
    for (const uint16_t depth : {16, 32}) {
        const DocumentSpec document = ZipDocument(depth, Compression::ZipPredicted);
        Bytes bytes = BuildDocument(document);
        // Zeroes the 26-byte file header, so only the layer block can tell the reader the real
        // depth.
        std::fill_n(bytes.begin(), 26, 0);
        TempDir dir;
        WriteFile(dir / "doc.psd", bytes);
        const TOptionsStruct options = Options(Mode::Extended, 3, 6, 9, depth);
        const RepairRun run = Repair({dir / "doc.psd", dir.Path(), &options});
        // A second run whose options claim 8 bits. Its layer must still come out at the block's
        // depth, which shows the block overrides the options.
        const TOptionsStruct eightBits = Options(Mode::Extended, 3, 6, 9, 8);
        TempDir other;
        const RepairRun eightBitRun = Repair({dir / "doc.psd", other.Path(), &eightBits});

        EXPECT_EQ(ReadFile(FindFile(eightBitRun.WrittenFiles(), "/Layer0.psd")),
                  FlatPsd(4, depth, 4, 5, 3, {}, LayerPixels(document)))
            << depth;
        const std::vector<std::string> files = run.WrittenFiles();
        // The merged image is taken from the run whose options carry the true depth; it is the
        // file named after the source, doc_<number>.psd.
        const auto mergedFile = std::find_if(files.begin(), files.end(),
                                             [](const std::string& f) { return f.find("/doc_") != std::string::npos; });
        ASSERT_NE(mergedFile, files.end()) << depth;
        EXPECT_EQ(ReadFile(*mergedFile), FlatPsd(3, depth, 6, 9, 3, {}, MergedPixels(document))) << depth;
    }
}

TEST(ExtendedRecovery, EmptyLayersAreNotWrittenAndTheOthersKeepTheirNumbers)
{
    DocumentSpec document;
    // Bounds 0, 0, 0, 4 give 0 rows; 3, 3, 5, 3 give 0 columns. Only the middle layer has pixels.
    document.layers.push_back({0, 0, 0, 4, {{0, {}}, {-1, {}}}});                   // 0 rows
    document.layers.push_back({0, 0, 2, 2, {{0, PatternSamples(2, 2, 1)}}});         // 2 x 2
    document.layers.push_back({3, 3, 5, 3, {{0, {}}}});                              // 0 columns
    TempDir dir;
    WriteFile(dir / "doc.psd", BuildDocument(document));
    for (const Mode mode : {Mode::Classic, Mode::Extended}) {
        TempDir out;
        const TOptionsStruct options = Options(mode);
        const RepairRun run = Repair({dir / "doc.psd", out.Path(), &options});
        // Extended recovery skips both empty layers yet still names the survivor Layer1; classic
        // recovery writes all three layers plus the mask from the -1 channel.
        const std::vector<std::string> expected =
            mode == Mode::Extended
                ? std::vector<std::string>{"Layer1.psd", "doc_"}
                : std::vector<std::string>{"Layer0.psd", "Layer0_mask.psd", "Layer1.psd", "Layer2.psd", "doc_"};
        std::vector<std::string> files = out.Files();
        for (std::string& file : files) {
            // The merged image's number varies between runs, so only its prefix is compared.
            file = file.starts_with("doc_") ? "doc_" : file;
        }
        EXPECT_EQ(files, expected);
        EXPECT_EQ(run.Count(TESSEL_MSG_LOG), mode == Mode::Extended ? 2u : 4u);  // layer lines and the merged image's
    }
}

TEST(ExtendedRecovery, MergedImagesAreNamedPsdWhateverTheSourceIsCalled)
{
    struct Case {
        std::string source;
        std::string classicName;   // pattern, # standing for the number
        std::string extendedName;
    };
    // Extended recovery replaces any extension other than .psd, and appends .psd to a name without
    // one. An existing .psd in any case is kept as it is. The number always goes before the last
    // extension, as a.b.psd shows.
    const Case cases[] = {
        {"disk.img", "disk_#.img", "disk_#.psd"},
        {"scan", "scan_#", "scan_#.psd"},
        {"photo.PSD", "photo_#.PSD", "photo_#.PSD"},
        {"a.b.psd", "a.b_#.psd", "a.b_#.psd"},
    };
    for (const Case& c : cases) {
        for (const Mode mode : {Mode::Classic, Mode::Extended}) {
            TempDir dir;
            WriteFile(dir / c.source, BuildDocument(DocumentSpec{}));
            const TOptionsStruct options = Options(mode);
            const RepairRun run = Repair({dir / c.source, dir.Path(), &options});
            // A default DocumentSpec has no layers, so the merged image is the only file written.
            ASSERT_EQ(run.WrittenFiles().size(), 1u) << c.source;
            std::string pattern = mode == Mode::Extended ? c.extendedName : c.classicName;
            // E.g. "disk_#.img" becomes "disk_[0-9]+\.img", so the dot matches only a literal dot
            // and # matches the run's number.
            pattern = std::regex_replace(pattern, std::regex("\\."), "\\.");
            pattern = std::regex_replace(pattern, std::regex("#"), "[0-9]+");
            // Drops the output folder and the separator after it, leaving the bare file name.
            const std::string name = run.WrittenFiles()[0].substr(dir.Path().size() + 1);
            EXPECT_TRUE(std::regex_match(name, std::regex(pattern))) << c.source << " -> " << name;
        }
    }
}

}  // namespace
}  // namespace tessel::testing
