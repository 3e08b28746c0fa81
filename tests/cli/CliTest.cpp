// The tessel command as a whole process: its output streams, exit statuses,
// folders, interruption and unreadable sectors.
#include "Privileges.h"
#include "PsdBuilder.h"
#include "RepairRun.h"
#include "RunProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <utility>

namespace tessel::testing {
namespace {

// Two identical-size 20 x 30 RLE layers. Each has channel ids -1, 0, 1 and 2, and every channel
// gets its own pattern seed from l * 10 + id + 5. Layer 0 uses seeds 4 to 7 and layer 1 uses 14 to
// 17, so no two channels hold the same samples. Each layer comes out as a _mask file and a layer
// file, which gives five files with the merged image.
DocumentSpec TwoLayerDocument()
{
    DocumentSpec layout;
    layout.rows = 20;
    layout.columns = 30;
    for (int l = 0; l < 2; ++l) {
        LayerSpec layer{0, 0, 20, 30, {}, Compression::Rle, "L"};
        for (int16_t id : {int16_t{-1}, int16_t{0}, int16_t{1}, int16_t{2}}) {
            layer.channels.push_back({id, PatternSamples(20, 30, static_cast<uint32_t>(l * 10 + id + 5))});
        }
        layout.layers.push_back(layer);
    }
    return layout;
}

// argv[0] is the binary under test. Environment entries are passed to the child. Only the
// interrupt test sets interruptAfter, to 1.0 seconds, and expects exit 130.
ProcessResult Tessel(std::vector<std::string> arguments, std::vector<std::string> environment = {},
                     double interruptAfter = 0)
{
    arguments.insert(arguments.begin(), TESSEL_BINARY);
    return RunProcess({arguments, environment, interruptAfter});
}

// getline drops each '\n', so a trailing newline adds no empty last line and empty text gives no
// lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(Cli, ExtendedRecoveryByDefaultAndTheClassicOneWithStrict)
{
    // A ZIP-compressed layer in a disk image: decoded, and the merged image
    // named .psd, unless --strict asks for the classic recovery.
    DocumentSpec layout;
    // One 2 x 3 layer with a single channel 0, stored ZIP with prediction.
    layout.layers.push_back({0, 0, 2, 3, {{0, PatternSamples(2, 3, 1)}}, Compression::ZipPredicted});
    TempDir dir;
    WriteFile(dir / "disk.img", BuildDocument(layout));
    for (const bool strict : {false, true}) {
        // Each mode writes to its own folder so the second run's names don't get the "_<n>" suffix
        // from the first.
        const std::string out = dir / (strict ? "strict" : "extended");
        std::vector<std::string> arguments = {"repair", "-q", "-o", out, dir / "disk.img"};
        if (strict) {
            arguments.push_back("--strict");
        }
        const ProcessResult result = Tessel(arguments);
        EXPECT_EQ(result.exitStatus, 0) << result.standardError;
        const std::vector<std::string> lines = Lines(result.standardOutput);
        // Two lines: the merged image first, then the layer file.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].substr(lines[0].size() - 4), strict ? ".img" : ".psd");
        // Under --strict the layer's 6 (2 x 3) samples come out as 0xFF instead of the decoded
        // pattern.
        EXPECT_EQ(ReadFile(lines[1]), FlatPsd(1, 8, 2, 3, 3, {}, strict ? Bytes(6, 0xFF) : PatternSamples(2, 3, 1)))
            << (strict ? "strict" : "extended");
    }
}

TEST(Cli, PrintsOneLinePerFileAndNumbersMergedImagesAcrossSources)
{
    TempDir dir;
    WriteFile(dir / "a.psd", BuildDocument(TwoLayerDocument()));
    WriteFile(dir / "b.psd", BuildDocument(TwoLayerDocument()));
    // The output path is two levels deep and does not exist yet, so the run must create parents.
    const ProcessResult result = Tessel({"repair", dir / "a.psd", dir / "b.psd", "-o", dir / "out/deep"});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    const std::string out = dir / "out/deep/";
    // Merged images take a running number across sources (a_1, b_2). The second source's layers
    // get "_2" because the first source already holds their plain names. Each mask is listed
    // before its layer.
    EXPECT_EQ(Lines(result.standardOutput),
              (std::vector<std::string>{out + "a_1.psd", out + "Layer0_mask.psd", out + "Layer0.psd",
                                        out + "Layer1_mask.psd", out + "Layer1.psd", out + "b_2.psd",
                                        out + "Layer0_2_mask.psd", out + "Layer0_2.psd", out + "Layer1_2_mask.psd",
                                        out + "Layer1_2.psd"}));
    EXPECT_NE(result.standardError.find("Read data of layer 1."), std::string::npos);
    // 5 files per source: one merged image plus a mask and a layer file for each of the two
    // layers.
    EXPECT_NE(result.standardError.find(dir / "a.psd" + ": 5 files recovered into " + out), std::string::npos);
}

// No run replaces a file: whatever holds a wanted name keeps its bytes, and the
// recovered file takes the next free "_<n>" (a mask follows its layer's name).
TEST(Cli, NoRecoveredFileReplacesAFileThatWasThere)
{
    struct Case {
        std::string label;
        std::string source;                 // in the output folder when it has no '/'
        std::vector<std::string> present;   // names in the output folder before the run
        std::vector<std::string> expected;  // standard output, in order, without the folder
    };
    // Third case as an example: Layer1.psd and Layer1_2.psd exist, so the layer takes
    // Layer1_3.psd. Its mask follows as Layer1_3_mask.psd even though only Layer1_mask.psd was
    // taken.
    const std::vector<Case> cases = {
        {"the user's files", "/photo.psd", {"photo_1.psd", "Layer0.psd", "Layer0_mask.psd"},
         {"photo_1_2.psd", "Layer0_2_mask.psd", "Layer0_2.psd", "Layer1_mask.psd", "Layer1.psd"}},
        {"the source itself", "Layer1.psd", {},
         {"Layer1_1.psd", "Layer0_mask.psd", "Layer0.psd", "Layer1_2_mask.psd", "Layer1_2.psd"}},
        {"an earlier run's files", "/photo.psd",
         {"photo_1.psd", "Layer0_mask.psd", "Layer0.psd", "Layer1_mask.psd", "Layer1.psd", "Layer1_2.psd"},
         {"photo_1_2.psd", "Layer0_2_mask.psd", "Layer0_2.psd", "Layer1_3_mask.psd", "Layer1_3.psd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const std::string out = dir / "out/";
        std::filesystem::create_directory(out);
        std::map<std::string, Bytes> before;
        for (const std::string& name : c.present) {
            // Each pre-existing file holds its own name as bytes, so any overwrite shows as a
            // content change.
            before[name] = Bytes(name.begin(), name.end());
            WriteFile(out + name, before[name]);
        }
        // A leading '/' puts the source beside the output folder rather than inside it.
        const std::string source = c.source.starts_with('/') ? dir.Path() + c.source : out + c.source;
        WriteFile(source, BuildDocument(TwoLayerDocument()));
        // The source is recorded too, so the check also proves the run left its input untouched.
        before[std::filesystem::path(source).filename()] = ReadFile(source);

        const ProcessResult result = Tessel({"repair", "-q", source, "-o", out});
        EXPECT_EQ(result.exitStatus, 0) << result.standardError;
        std::vector<std::string> expected;
        for (const std::string& name : c.expected) {
            expected.push_back(out + name);
            EXPECT_TRUE(std::filesystem::exists(out + name)) << name;
        }
        EXPECT_EQ(Lines(result.standardOutput), expected);
        // Files not in the output folder can only be the outside source, so they are checked in
        // dir.
        for (const auto& [name, bytes] : before) {
            if (std::filesystem::exists(out + name)) {
                EXPECT_EQ(ReadFile(out + name), bytes) << name;
            } else {
                EXPECT_EQ(ReadFile(dir / name), bytes) << name;
            }
        }
    }
}

TEST(Cli, DefaultOutputFolderAndUnusualPaths)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "my ünïcode folder");
    const std::string source = dir / "my ünïcode folder/фото.v1.psd";
    WriteFile(source, BuildDocument(TwoLayerDocument()));
    // --quiet silences standard error entirely, even with the Russian language selected.
    const ProcessResult result = Tessel({"repair", "--quiet", "--lang", "ru_RU", source});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardError, "");
    const std::vector<std::string> lines = Lines(result.standardOutput);
    ASSERT_EQ(lines.size(), 5u);
    // Without -o the folder sits beside the source, named after it with only the last extension
    // cut ("фото.v1"), plus "_recovered".
    EXPECT_EQ(lines[0], dir / "my ünïcode folder/фото.v1_recovered/фото.v1_1.psd");
    EXPECT_TRUE(std::filesystem::exists(lines[4]));
}

TEST(Cli, ExitStatusSaysWhetherEverySourceYieldedAFile)
{
    TempDir dir;
    WriteFile(dir / "good.psd", BuildDocument(TwoLayerDocument()));
    // 1000 bytes of 0x42 hold no document, so this source yields nothing.
    WriteFile(dir / "noise.bin", Bytes(1000, 0x42));
    // A regular file, so no folder can be created beneath it.
    WriteFile(dir / "blocker", Bytes(1, 0));
    const ProcessResult some = Tessel({"repair", "-q", dir / "good.psd", dir / "noise.bin", "-o", dir / "out"});
    // Exit 1 although good.psd gave its 5 files, because noise.bin gave none.
    EXPECT_EQ(some.exitStatus, 1);
    EXPECT_EQ(Lines(some.standardOutput).size(), 5u);

    // An output folder that cannot be made: said clearly, and the next source goes on.
    const ProcessResult blocked =
        Tessel({"repair", dir / "good.psd", "-o", dir / "blocker/out"});
    EXPECT_EQ(blocked.exitStatus, 1);
    EXPECT_NE(blocked.standardError.find("cannot create the output folder " + (dir / "blocker/out")),
              std::string::npos);

    const ProcessResult missing = Tessel({"repair", dir / "missing.psd", "-o", dir / "out2"});
    EXPECT_EQ(missing.exitStatus, 1);
    // The message-box copy of the error is not shown twice.
    const std::string error = "Error 1: Cannot open the file to be repaired. " + (dir / "missing.psd") + " was not found.";
    // The error line comes first, followed by the source's summary line.
    EXPECT_EQ(Lines(missing.standardError)[0], error);
    EXPECT_EQ(Lines(missing.standardError)[1], dir / "missing.psd" + ": nothing recovered");

    EXPECT_EQ(Tessel({"--version"}).exitStatus, 0);
}

// A usage error is one line naming the problem and a pointer to the help, not the whole help.
TEST(Cli, UsageErrorNamesTheProblemAndPointsToTheHelp)
{
    // Every case must give exit 2, empty standard output and exactly these two lines on standard
    // error.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "no command given"},
        {{"fix", "a.psd"}, "unknown command 'fix'"},
        {{"repair"}, "no SOURCE given"},
        {{"repair", "--bogus", "a.psd"}, "unknown option '--bogus'"},
        {{"repair", "a.psd", "-o"}, "option '-o' needs a value"},
        {{"repair", "--depth", "12", "a.psd"}, "invalid value '12' for --depth (1, 8, 16 or 32)"},
    };
    for (const auto& [arguments, problem] : cases) {
        const ProcessResult result = Tessel(arguments);
        EXPECT_EQ(result.exitStatus, 2) << problem;
        EXPECT_EQ(result.standardOutput, "") << problem;
        EXPECT_EQ(result.standardError, "tessel: " + problem + "\nTry 'tessel --help'.\n");
    }
}

TEST(Cli, InterruptEndsTheRepairInOrderAndKeepsTheFiles)
{
    TempDir dir;
    // A document, then 4 GiB of (sparse) zeros to scan.
    WriteFile(dir / "big.psd", BuildDocument(TwoLayerDocument()));
    // resize_file extends the written document with a hole, so the 4 GiB take no real disk space.
    std::filesystem::resize_file(dir / "big.psd", 4ull << 30);
    const ProcessResult result = Tessel({"repair", dir / "big.psd", "-o", dir / "out"}, {}, 1.0);
    // 130 is the status for an interrupted run. The files already found at the start must still be
    // listed, exist and be counted in the summary.
    EXPECT_EQ(result.exitStatus, 130);
    EXPECT_EQ(Lines(result.standardOutput).size(), 5u);
    EXPECT_NE(result.standardError.find("5 files recovered into"), std::string::npos) << result.standardError;
    for (const std::string& file : Lines(result.standardOutput)) {
        EXPECT_TRUE(std::filesystem::exists(file));
    }
}

TEST(Cli, UnreadableSectorsReadAsZerosWithoutAnError)
{
    TempDir dir;
    Bytes document = BuildDocument(TwoLayerDocument());
    // Padding to 8192 bytes keeps both faulty ranges inside the file.
    document.resize(8192, 0);
    WriteFile(dir / "failing.psd", document);
    // Sectors inside the channel data of the first layer and of the image data.
    const std::vector<std::pair<size_t, size_t>> bad = {{1024, 1536}, {3072, 3584}};
    Bytes zeroed = document;
    std::string ranges;
    for (const auto& [start, end] : bad) {
        std::fill(zeroed.begin() + static_cast<long>(start), zeroed.begin() + static_cast<long>(end), 0);
        // Builds "1024-1536,3072-3584": start-end pairs joined by commas.
        ranges += (ranges.empty() ? "" : ",") + std::to_string(start) + "-" + std::to_string(end);
    }
    WriteFile(dir / "zeroed.psd", zeroed);

    // The fault variable gets the resolved path of the file.
    const std::string realPath = std::filesystem::canonical(dir / "failing.psd").string();
    const ProcessResult failing = Tessel({"repair", "-q", dir / "failing.psd", "-o", dir / "from-failing"},
                                         {"LD_PRELOAD=" FAULT_SHIM_LIBRARY, "TESSEL_FAULT_FILE=" + realPath,
                                          "TESSEL_FAULT_RANGES=" + ranges, "ASAN_OPTIONS=verify_asan_link_order=0"});
    const ProcessResult clean = Tessel({"repair", "-q", dir / "zeroed.psd", "-o", dir / "from-zeroed"});
    EXPECT_EQ(failing.standardError, "");
    // A run over failing sectors must match, in status and in every file byte, a run over a copy
    // with those sectors zeroed.
    EXPECT_EQ(failing.exitStatus, clean.exitStatus);
    const std::vector<std::string> failingFiles = Lines(failing.standardOutput);
    const std::vector<std::string> cleanFiles = Lines(clean.standardOutput);
    ASSERT_EQ(failingFiles.size(), cleanFiles.size());
    ASSERT_FALSE(failingFiles.empty());
    for (size_t i = 0; i < failingFiles.size(); ++i) {
        EXPECT_EQ(ReadFile(failingFiles[i]), ReadFile(cleanFiles[i])) << failingFiles[i];
    }
    // The damage is real: the intact document gives other bytes.
    WriteFile(dir / "intact.psd", document);
    const ProcessResult intact = Tessel({"repair", "-q", dir / "intact.psd", "-o", dir / "from-intact"});
    const std::vector<std::string> intactFiles = Lines(intact.standardOutput);
    ASSERT_EQ(intactFiles.size(), cleanFiles.size());
    size_t differing = 0;
    for (size_t i = 0; i < intactFiles.size(); ++i) {
        differing += ReadFile(intactFiles[i]) != ReadFile(cleanFiles[i]) ? 1 : 0;
    }
    // At least two differing files, one for each damaged range, prove the zeroing reached the
    // output.
    EXPECT_GE(differing, 2u);
}

TEST(Cli, DiskFullEndsTheRecoveryAndKeepsTheFilesWritten)
{
    TempDir dir;
    WriteFile(dir / "doc.psd", BuildDocument(TwoLayerDocument()));
    std::filesystem::create_directory(dir / "out");
    // The write limit is tied to the resolved folder path, and the expected output lines use the
    // same path.
    const std::string out = std::filesystem::canonical(dir / "out").string();
    // Room for the merged image (1848 bytes) and a part of the next file.
    const ProcessResult result =
        Tessel({"repair", dir / "doc.psd", "-o", out},
               {"LD_PRELOAD=" FAULT_SHIM_LIBRARY, "TESSEL_FAULT_WRITE_DIR=" + out, "TESSEL_FAULT_WRITE_LIMIT=2500",
                "ASAN_OPTIONS=verify_asan_link_order=0"});
    // Only the merged image is listed. The mask file that hit the limit is not reported as
    // recovered.
    EXPECT_EQ(Lines(result.standardOutput), std::vector<std::string>{out + "/doc_1.psd"});
    EXPECT_NE(result.standardError.find("Error 2: General error. Disk full while accessing " + out +
                                        "/Layer0_mask.psd."),
              std::string::npos)
        << result.standardError;
    // 2500 - 1848 leaves 652 bytes, so Layer0_mask.psd starts and then fails.
    EXPECT_EQ(ReadFile(out + "/doc_1.psd").size(), 1848u);
    EXPECT_TRUE(std::filesystem::exists(out + "/Layer0_mask.psd"));  // kept as far as it got
    // Exit 0, because the source did yield a file.
    EXPECT_EQ(result.exitStatus, 0);
}

TEST(Cli, FilesAreTheSameWhereTheKernelCannotCopyWithinAFile)
{
    TempDir dir;
    WriteFile(dir / "doc.psd", BuildDocument(TwoLayerDocument()));
    const ProcessResult copied = Tessel({"repair", "-q", dir / "doc.psd", "-o", dir / "copied"});
    const ProcessResult rewritten =
        Tessel({"repair", "-q", dir / "doc.psd", "-o", dir / "rewritten"},
               {"LD_PRELOAD=" FAULT_SHIM_LIBRARY, "TESSEL_FAULT_NO_COPY_RANGE=1", "ASAN_OPTIONS=verify_asan_link_order=0"});
    EXPECT_EQ(rewritten.standardError, "");
    const std::vector<std::string> names = {"Layer0_mask.psd", "Layer0.psd", "Layer1_mask.psd", "Layer1.psd"};
    for (const std::string& name : names) {
        EXPECT_EQ(ReadFile(dir / ("rewritten/" + name)), ReadFile(dir / ("copied/" + name))) << name;
    }
    // A transparency file holds its channel three times.
    const Bytes mask = ReadFile(dir / "copied/Layer0_mask.psd");
    const size_t channel = 20 * 30;
    // The first 48 bytes precede the channel data here. 48 + 3 × 600 = 1848, the same size as the
    // merged image.
    ASSERT_EQ(mask.size(), 48 + 3 * channel);
    EXPECT_TRUE(std::equal(mask.begin() + 48, mask.begin() + 48 + channel, mask.begin() + 48 + channel));
    EXPECT_TRUE(std::equal(mask.begin() + 48, mask.begin() + 48 + channel, mask.begin() + 48 + 2 * channel));
}

// Not in the sanitizer build, where AddressSanitizer owns malloc and the shim cannot replace it.
#if !defined(__SANITIZE_ADDRESS__)
TEST(Cli, ExhaustedMemoryEndsTheRecoveryAndKeepsTheFilesWritten)
{
    TempDir dir;
    WriteFile(dir / "doc.psd", BuildDocument(TwoLayerDocument()));
    // Every output file takes one large buffer: the merged image gets one,
    // the first layer's transparency file does not.
    const ProcessResult result = Tessel({"repair", dir / "doc.psd", "-o", dir / "out"},
                                        {"LD_PRELOAD=" MEMORY_SHIM_LIBRARY, "TESSEL_FAULT_LARGE_ALLOCATIONS=1"});
    EXPECT_EQ(Lines(result.standardOutput), std::vector<std::string>{dir / "out/doc_1.psd"});
    EXPECT_NE(result.standardError.find("Error 2: General error. Out of memory."), std::string::npos)
        << result.standardError;
    EXPECT_EQ(ReadFile(dir / "out/doc_1.psd").size(), 1848u);
    // A partial recovery still counts as a yield, so the exit status is 0.
    EXPECT_EQ(result.exitStatus, 0);
}
#endif

TEST(Cli, ReadOnlyOutputFolderFailsEveryFileAndWritesNothing)
{
    TempDir dir;
    WriteFile(dir / "doc.psd", BuildDocument(TwoLayerDocument()));
    std::filesystem::create_directory(dir / "ro");
    // Mounting a tmpfs needs root. Without it the test is skipped except on CI, where it must run.
    if (std::system(("mount -t tmpfs -o ro,size=1m tmpfs " + (dir / "ro") + " 2>/dev/null").c_str()) != 0) {
        TESSEL_SKIP_UNLESS_CI("a read-only tmpfs mounted for the test (needs root)");
    }
    const ProcessResult result = Tessel({"repair", dir / "doc.psd", "-o", dir / "ro"});
    // Unmounted right after the run, before any expectation is checked.
    std::system(("umount " + (dir / "ro")).c_str());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardOutput, "");
    size_t errors = 0;
    for (const std::string& line : Lines(result.standardError)) {
        // Counts only the create errors for files inside the read-only folder, matched by prefix.
        if (line.starts_with("Error 4: Cannot create file. Access to " + (dir / "ro/"))) {
            ++errors;
        }
    }
    // Two layer files, and the merged image tried from the header and from the layer section.
    EXPECT_EQ(errors, 4u) << result.standardError;
    EXPECT_NE(result.standardError.find("nothing recovered"), std::string::npos);
}

TEST(Cli, ScansABlockDevice)
{
    TempDir dir;
    Bytes image(1 << 20, 0);
    const Bytes document = BuildDocument(TwoLayerDocument());
    // The document starts 409600 bytes (800 sectors of 512) into a 1 MiB zeroed image, so it must
    // be found by scanning.
    std::copy(document.begin(), document.end(), image.begin() + 409600);
    WriteFile(dir / "disk.img", image);
    // losetup prints the attached device path, which is read back through the pipe.
    FILE* attach = popen(("losetup -f --show " + (dir / "disk.img") + " 2>/dev/null").c_str(), "r");
    // Zero-filled, so the buffer stays a valid empty string if fgets reads nothing.
    char device[64] = {};
    const bool attached = attach != nullptr && std::fgets(device, sizeof device, attach) != nullptr;
    if (attach != nullptr) {
        pclose(attach);
    }
    if (!attached) {
        TESSEL_SKIP_UNLESS_CI("a loop device attached for the test (needs root and /dev/loop*)");
    }
    // Cuts the newline that fgets keeps.
    const std::string path = std::string(device).substr(0, std::string(device).find('\n'));
    const ProcessResult result = Tessel({"repair", "-q", path, "-o", dir / "out"});
    // Detached before the checks so the loop device is freed whatever they find.
    std::system(("losetup -d " + path).c_str());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(Lines(result.standardOutput).size(), 5u);
}

}  // namespace
}  // namespace tessel::testing
