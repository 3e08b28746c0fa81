/*
 * Checks how recovered layers become separate flat image files: each test builds one or more
 * headerless layer sections, runs a repair whose options supply the image properties, and compares
 * each written Layer file byte for byte with a FlatPsd built from the expected channel planes.
 * RecoverLayers does the shared setup and collection, so every test sees the written Layer files
 * both by name and in the order the run reported them. The tests cover channel order and
 * transparency files, skipped and empty layers, palette padding, name collisions across sections
 * and with other programs, and write failures in a read-only folder.
 */
#include "Privileges.h"
#include "PsdBuilder.h"
#include "RepairRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <unistd.h>

namespace tessel::testing {
namespace {

// Channel samples of a 2 x 3 layer, each channel filled with its own value.
ChannelSpec Channel(int16_t id, uint8_t value) { return {id, Bytes(6, value)}; }

// Result of one repair: the run's messages, plus the bytes of each written Layer file, kept by
// name and in order because the order of the mask and layer files is itself checked.
struct Written {
    RepairRun run;
    std::map<std::string, Bytes> files;  // by name
    std::vector<std::string> names;      // in the order written
};

// Writes `sections` copies of the layer section back to back and repairs them with options giving
// 3 channels, 2 rows, 3 columns and depth 8 in `mode`; files of the merged image, whose names do
// not start with "Layer", are left out of the result.
Written RecoverLayers(const std::vector<LayerSpec>& layers, uint16_t mode = 3, const Bytes& colorModeData = {},
                      int sections = 1)
{
    TempDir dir;
    DocumentSpec layout;
    layout.layers = layers;
    // Rows of 3 bytes are read raw whatever their compression, so store them raw.
    for (LayerSpec& layer : layout.layers) {
        layer.compression = Compression::Raw;
    }
    Bytes bytes;
    for (int i = 0; i < sections; ++i) {
        Append(bytes, BuildLayerSection(layout));
    }
    WriteFile(dir / "layers.bin", bytes);
    // Properties of the image as the options give them (no header in the source).
    Bytes withHeader;
    // For mode 2 the source file is rewritten as a 1-channel, 1 x 1, 8-bit header, a 4-byte length
    // of the colour mode data, the palette itself, and then the layers.
    if (mode == 2) {
        // An Indexed header whose palette the layers are written with, and no image data.
        withHeader = FileHeader(1, 1, 1, 8, 2);
        PutU32(withHeader, static_cast<uint32_t>(colorModeData.size()));
        Append(withHeader, colorModeData);
        Append(withHeader, bytes);
        WriteFile(dir / "layers.bin", withHeader);
    }
    const TOptionsStruct options = MakeOptions(3, 2, 3, 8, mode);
    Written written{Repair({dir / "layers.bin", dir.Path(), &options}), {}, {}};
    for (const std::string& path : written.run.WrittenFiles()) {
        const std::string name = std::filesystem::path(path).filename();
        if (name.starts_with("Layer")) {
            written.names.push_back(name);
            written.files[name] = ReadFile(path);
        }
    }
    return written;
}

// Each value fills one whole 2 x 3 plane, in order: Samples({1, 9}) is six bytes of 1 followed by
// six bytes of 9.
Bytes Samples(std::initializer_list<uint8_t> values)
{
    Bytes out;
    for (uint8_t value : values) {
        out.insert(out.end(), 6, value);
    }
    return out;
}

TEST(PsdWriter, ChannelOrderAndTransparencyFiles)
{
    struct Case {
        std::string name;
        std::vector<ChannelSpec> channels;
        Bytes layerData;
        Bytes maskData;  // empty: no mask file
    };
    // Colour channels come first and negative ids follow in their input order, so "-1 first" gives
    // planes 1, 2, 3, 9. Only a -1 channel makes a mask file, holding three planes of its first -1
    // value; a -2 alone makes none.
    const Case cases[] = {
        {"-1 first", {Channel(-1, 9), Channel(0, 1), Channel(1, 2), Channel(2, 3)}, Samples({1, 2, 3, 9}),
         Samples({9, 9, 9})},
        {"-1 before -2", {Channel(0, 1), Channel(1, 2), Channel(2, 3), Channel(-1, 9), Channel(-2, 8)},
         Samples({1, 2, 3, 9, 8}), Samples({9, 9, 9})},
        {"two -1", {Channel(-1, 9), Channel(0, 1), Channel(-1, 7)}, Samples({1, 9, 7}), Samples({9, 9, 9})},
        {"no -1", {Channel(0, 1), Channel(-2, 8)}, Samples({1, 8}), {}},
        {"no channels", {}, {}, {}},
    };
    for (const Case& c : cases) {
        const Written written = RecoverLayers({{0, 0, 2, 3, c.channels}});
        // The layer file keeps every channel, negative ones included, so "-1 before -2" writes
        // five planes.
        const auto channels = static_cast<uint16_t>(c.channels.size());
        EXPECT_EQ(written.files.at("Layer0.psd"), FlatPsd(channels, 8, 2, 3, 3, {}, c.layerData)) << c.name;
        if (c.maskData.empty()) {
            EXPECT_EQ(written.names, std::vector<std::string>{"Layer0.psd"}) << c.name;
        } else {
            // The mask file is written and announced before its layer file.
            EXPECT_EQ(written.names, (std::vector<std::string>{"Layer0_mask.psd", "Layer0.psd"})) << c.name;
            EXPECT_EQ(written.files.at("Layer0_mask.psd"), FlatPsd(3, 8, 2, 3, 3, {}, c.maskData)) << c.name;
        }
    }
}

TEST(PsdWriter, EmptyRectangleAndInvalidLayersKeepTheirNumbers)
{
    // Layer 0 has no rows but is still written as a 0-row file; the middle layer is skipped, and
    // the third keeps the number 2 in both its file name and its read message.
    const Written written = RecoverLayers({{0, 0, 0, 3, {Channel(0, 1)}},
                                           {5, 0, 0, 3, {Channel(0, 1)}},  // bottom above top: not valid
                                           {0, 0, 2, 3, {Channel(0, 4)}}});
    EXPECT_EQ(written.names, (std::vector<std::string>{"Layer0.psd", "Layer2.psd"}));
    EXPECT_EQ(written.files.at("Layer0.psd"), FlatPsd(1, 8, 0, 3, 3, {}, {}));
    EXPECT_EQ(written.files.at("Layer2.psd"), FlatPsd(1, 8, 2, 3, 3, {}, Samples({4})));
    EXPECT_EQ(written.run.Events()[2], "1568 Read data of layer 0.");
    EXPECT_EQ(written.run.Events()[4], "1568 Read data of layer 2.");
}

TEST(PsdWriter, IndexedPaletteIsPaddedTo256Entries)
{
    // 600 bytes make 200 three-byte entries, with each byte's value equal to its index modulo 256.
    Bytes palette(600);
    for (size_t i = 0; i < palette.size(); ++i) {
        palette[i] = static_cast<uint8_t>(i);
    }
    const Written written = RecoverLayers({{0, 0, 2, 3, {Channel(0, 1)}}}, 2, palette);
    Bytes expectedPalette = palette;
    expectedPalette.resize(768, 0xFF);  // 200 entries, then 56 groups of 0xFF
    EXPECT_EQ(written.files.at("Layer0.psd"), FlatPsd(1, 8, 2, 3, 2, expectedPalette, Samples({1})));
}

TEST(PsdWriter, ASecondSectionDoesNotReplaceTheFirstOnesFiles)
{
    // Two identical sections: the second section's files take a "_2" suffix instead of overwriting
    // the first section's files.
    const Written written = RecoverLayers({{0, 0, 2, 3, {Channel(-1, 9), Channel(0, 1)}}}, 3, {}, 2);
    EXPECT_EQ(written.names,
              (std::vector<std::string>{"Layer0_mask.psd", "Layer0.psd", "Layer0_2_mask.psd", "Layer0_2.psd"}));
    EXPECT_EQ(written.files.at("Layer0_2.psd"), written.files.at("Layer0.psd"));
}

// The free name is chosen before the file is created; a file that another
// program creates under that name in between (the fault shim does) is kept.
TEST(PsdWriter, AFileThatAppearsUnderTheChosenNameIsNotReplaced)
{
    TempDir dir;
    DocumentSpec layout;
    layout.layers = {{0, 0, 2, 3, {Channel(-1, 9), Channel(0, 1)}, Compression::Raw}};
    WriteFile(dir / "layers.bin", BuildLayerSection(layout));
    std::filesystem::create_directory(dir / "out");
    const TOptionsStruct options = MakeOptions(3, 2, 3, 8, 3);
    // The fault shim creates a file at this path after the name is chosen; the variable is unset
    // straight after the run so that later tests write normally.
    setenv("TESSEL_FAULT_APPEAR_PATH", (dir / "out/Layer0.psd").c_str(), 1);
    const RepairRun run = Repair({dir / "layers.bin", dir / "out", &options});
    unsetenv("TESSEL_FAULT_APPEAR_PATH");
    // Both the mask file and the layer file end up under the "_2" name, while the file that
    // appeared keeps its own bytes.
    EXPECT_EQ(run.WrittenFiles(), (std::vector<std::string>{dir / "out/Layer0_2_mask.psd", dir / "out/Layer0_2.psd"}));
    EXPECT_EQ(ReadFile(dir / "out/Layer0.psd"), Bytes({'t', 'h', 'e', 'i', 'r', 's'}));
    // Two planes: channel 0 (value 1) first, then the -1 channel (value 9).
    EXPECT_EQ(ReadFile(dir / "out/Layer0_2.psd"), FlatPsd(2, 8, 2, 3, 3, {}, Samples({1, 9})));
    EXPECT_EQ(run.Count(TESSEL_MSG_ERROR), 0u);
}

TEST(PsdWriter, ReadOnlyFolderFailsEachFileAndTheScanGoesOn)
{
    // Root writes into read-only folders: the check runs as an ordinary user.
    const auto readOnlyFolder = [] {
        TempDir dir;
        DocumentSpec layout;
        layout.layers = {{0, 0, 2, 3, {Channel(0, 1)}, Compression::Raw},
                         {0, 0, 2, 3, {Channel(0, 2)}, Compression::Raw}};
        WriteFile(dir / "layers.bin", BuildLayerSection(layout));
        std::filesystem::create_directory(dir / "out");
        // Owner read and execute without write, so creating any file inside the folder fails.
        std::filesystem::permissions(dir / "out",
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        const RepairRun run = Repair({dir / "layers.bin", dir / "out"});
        EXPECT_EQ(run.result, 0);
        // Both layers fail on their own; the result is 0 because no file was written.
        EXPECT_EQ(run.Count(TESSEL_MSG_ERROR), 2u);
        EXPECT_EQ(run.Events()[3],
                  "1577 Error 4: Cannot create file. Access to " + (dir / "out/Layer0.psd") + " was denied.");
    };
    EXPECT_TRUE(RunAsUnprivilegedUser(readOnlyFolder));
}

}  // namespace
}  // namespace tessel::testing
