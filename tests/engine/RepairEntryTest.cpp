/*
 * Exercises the library's single entry point, mostly through the Repair helper and twice by
 * filling a RepairArgs record directly. The checks cover the message frame that every run sends
 * (an opening progress of 0, the source name, and a closing progress of 100), one stop query
 * before each scanned position, stopping, running without a callback, the default and optional
 * image properties and language, error texts that open failures report twice, output-folder
 * failures that let the scan go on, file numbering across calls, a source that shrinks during the
 * scan, and the library's exported symbols.
 */
#include "EngineTexts.h"
#include "LanguageTable.h"
#include "Privileges.h"
#include "PsdBuilder.h"
#include "RepairRun.h"
#include "Utf.h"
#include "tessel/Tessel.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace tessel::testing {
namespace {

constexpr uint32_t kProgress = TESSEL_MSG_PROGRESS;

// A one-layer document without a header: a layer section, then image data
// whose compression code is unknown, so the merged image is all 0xFF at
// whatever size the options say.
Bytes HeaderlessDocument()
{
    DocumentSpec layout;
    layout.layers.push_back({0, 0, 2, 2, {{0, Bytes(4, 9)}}, Compression::Raw});
    Bytes bytes = BuildLayerSection(layout);
    PutU16(bytes, 2);
    return bytes;
}

// A 3 x 5 document with one layer that covers the whole image in three channels, each filled from
// its own pattern seed.
DocumentSpec SmallDocument()
{
    DocumentSpec layout;
    layout.rows = 3;
    layout.columns = 5;
    layout.layers.push_back({0, 0, 3, 5, {{0, PatternSamples(3, 5, 1)}, {1, PatternSamples(3, 5, 2)},
                                        {2, PatternSamples(3, 5, 3)}}});
    return layout;
}

// With no bytes there is nothing to scan: only the frame is sent, a single stop query finds the
// end at once, and the folder holds nothing but the source.
TEST(RepairEntry, EmptySourceGetsOnlyTheFrame)
{
    TempDir dir;
    WriteFile(dir / "empty.psd", {});
    const RepairRun run = Repair({dir / "empty.psd", dir.Path()});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.Events(), (std::vector<std::string>{"1524 0", "1535 " + (dir / "empty.psd"), "1524 100"}));
    EXPECT_EQ(run.Count(TESSEL_MSG_STOP_QUERY), 1u);
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"empty.psd"});
}

TEST(RepairEntry, ProgressFollowsEveryPositionAndEndsAt100)
{
    TempDir dir;
    WriteFile(dir / "noise.bin", Bytes(300, 0x11));
    const RepairRun run = Repair({dir / "noise.bin", dir.Path()});
    std::vector<int> progress;
    for (const Message& message : run.messages) {
        if (message.number == kProgress) {
            progress.push_back(message.percentage);
        }
    }
    // 302 values are the opening 0, one value per position, and the closing 100. Position p
    // reports (p + 1) * 100 / 300 in integer division, so p = 0 gives 0, p = 2 gives 1 and p = 299
    // gives 100.
    ASSERT_EQ(progress.size(), 302u);
    EXPECT_EQ(progress.front(), 0);
    for (int p = 0; p < 300; ++p) {
        EXPECT_EQ(progress[1 + p], (p + 1) * 100 / 300) << "position " << p;
    }
    EXPECT_EQ(progress.back(), 100);
    // Every position is preceded by a stop query, and one more finds the end.
    EXPECT_EQ(run.Count(TESSEL_MSG_STOP_QUERY), 301u);
    // The source message comes right after the opening progress, and the first stop query follows
    // it before any position is read.
    EXPECT_EQ(run.messages[1].number, static_cast<uint32_t>(TESSEL_MSG_SOURCE));
    EXPECT_EQ(run.messages[2].number, static_cast<uint32_t>(TESSEL_MSG_STOP_QUERY));
}

TEST(RepairEntry, StopAtTheFirstQueryReadsNothing)
{
    TempDir dir;
    WriteFile(dir / "doc.psd", BuildDocument(SmallDocument()));
    const RepairRun run = Repair({dir / "doc.psd", dir.Path(), nullptr, true, 1});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.Events(), (std::vector<std::string>{"1524 0", "1535 " + (dir / "doc.psd"), "1524 100"}));
    // Only the frame's two progress messages are sent, which shows that no position was reported.
    EXPECT_EQ(run.Count(kProgress), 2u);
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"doc.psd"});
}

TEST(RepairEntry, StopAfterFilesWereWrittenKeepsThem)
{
    TempDir dir;
    Bytes bytes = BuildDocument(SmallDocument());
    // 1000 zero bytes follow the document, so a stop answered at size - 500 falls 500 positions
    // past the document's end, after its files are whole; the result is 1 because files exist.
    bytes.resize(bytes.size() + 1000, 0);
    WriteFile(dir / "doc.psd", bytes);
    const RepairRun run = Repair({dir / "doc.psd", dir.Path(), nullptr, true, bytes.size() - 500});
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.WrittenFiles().size(), 2u);  // the merged image and the layer
    EXPECT_EQ(run.messages.back().number, kProgress);
    EXPECT_EQ(run.messages.back().percentage, 100);
}

TEST(RepairEntry, WorksWithoutACallback)
{
    TempDir dir;
    WriteFile(dir / "doc.psd", BuildDocument(SmallDocument()));
    const RepairRun run = Repair({dir / "doc.psd", dir.Path(), nullptr, false});
    EXPECT_EQ(run.result, 1);
    // Without a callback no message is recorded, yet the merged image and the layer are still
    // written beside the source.
    EXPECT_TRUE(run.messages.empty());
    EXPECT_EQ(dir.Files().size(), 3u);
}

TEST(RepairEntry, WithoutOptionsAssumes3Channels600By800Depth8Rgb)
{
    TempDir dir;
    WriteFile(dir / "scan", HeaderlessDocument());
    const RepairRun run = Repair({dir / "scan", dir.Path()});
    ASSERT_EQ(run.result, 1);
    const std::vector<std::string> files = run.WrittenFiles();
    // files[0] is the layer file and files[1] is the merged image, named after the source stem.
    // The merged image has 3 x 600 x 800 = 1,440,000 pixel bytes.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1].substr(0, (dir / "scan_").size()), dir / "scan_");
    const Bytes merged = ReadFile(files[1]);
    EXPECT_EQ(merged, FlatPsd(3, 8, 600, 800, 3, {}, Bytes(3 * 600 * 800, 0xFF)));
}

TEST(RepairEntry, OptionsSetPropertiesAndLanguage)
{
    TempDir dir;
    WriteFile(dir / "scan", HeaderlessDocument());
    // 1 channel, 2 rows, 3 columns, 16 bits, mode 1 and language 1049: 1 x 2 x 3 samples of 2
    // bytes give 12 bytes of 0xFF, and the read message comes in Russian.
    const TOptionsStruct options = MakeOptions(1, 2, 3, 16, 1, 1049);
    const RepairRun run = Repair({dir / "scan", dir.Path(), &options});
    ASSERT_EQ(run.WrittenFiles().size(), 2u);
    EXPECT_EQ(ReadFile(run.WrittenFiles()[1]), FlatPsd(1, 16, 2, 3, 1, {}, Bytes(12, 0xFF)));
    EXPECT_EQ(run.Events()[2], "1568 Чтение данных слоя 0.");
}

TEST(RepairEntry, LeavesTheCallersRecordUnchanged)
{
    TempDir dir;
    WriteFile(dir / "doc.psd", BuildDocument(SmallDocument()));
    const std::u16string source = u"/no/such/file.psd";
    const std::u16string folder = u"/tmp";
    // The source does not exist, so RepairEntry returns 0; the record is copied after
    // TesselScramble and must match that copy byte for byte once the call returns.
    RepairArgs args{source.c_str(), nullptr, 0x1234, folder.c_str(), nullptr, 42};
    TesselScramble(&args);
    std::array<uint8_t, sizeof(RepairArgs)> before{};
    std::memcpy(before.data(), &args, sizeof args);
    EXPECT_EQ(RepairEntry(&args), 0);
    EXPECT_EQ(std::memcmp(before.data(), &args, sizeof args), 0);
}

TEST(RepairEntry, OpenFailuresAreReportedTwice)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "folder");
    WriteFile(dir / "locked.psd", Bytes(10, 0));
    // Another program holds a write lock on locked.psd.
    const int lockedFd = open((dir / "locked.psd").c_str(), O_RDWR);
    ASSERT_GE(lockedFd, 0);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(lockedFd, F_OFD_SETLK, &lock), 0);

    struct Case {
        std::string source;
        std::string text;
    };
    // An empty source name is reported as "an unnamed file".
    const Case cases[] = {
        {dir / "missing.psd", "Error 1: Cannot open the file to be repaired. " + (dir / "missing.psd") + " was not found."},
        {dir / "no/such.psd",
         "Error 1: Cannot open the file to be repaired. " + (dir / "no/such.psd") + " contains an incorrect path."},
        {dir / "folder", "Error 1: Cannot open the file to be repaired. Access to " + (dir / "folder") + " was denied."},
        {dir / "locked.psd",
         "Error 7: Share violation when opening the source file 'locked.psd'.\r\nPlease close any other applications "
         "accessing the file and try again.\r\nIf this still cannot work, then please make a copy of the source "
         "file, then repair the copy instead."},
        {"", "Error 1: Cannot open the file to be repaired. an unnamed file was not found."},
    };
    for (const Case& c : cases) {
        const RepairRun run = Repair({c.source, dir.Path()});
        EXPECT_EQ(run.result, 0);
        // Each open failure appears twice with the same text, under two message numbers, between
        // the source message and the closing progress.
        EXPECT_EQ(run.Events(),
                  (std::vector<std::string>{"1524 0", "1535 " + c.source, "1577 " + c.text, "1724 " + c.text, "1524 100"}));
    }
    // Closing the descriptor releases the lock.
    close(lockedFd);
}

TEST(RepairEntry, ErrorTextsComeInTheChosenLanguage)
{
    TempDir dir;
    const std::string missing = dir / "missing.psd";
    const std::string english =
        "Error 1: Cannot open the file to be repaired. " + missing + " was not found.";
    // Every language of the list, as the desktop program passes it (3082 for Spanish).
    for (const LanguageInfo& language : Languages()) {
        const TOptionsStruct options = MakeOptions(3, 600, 800, 8, 3, language.langId);
        const RepairRun run = Repair({missing, dir.Path(), &options});
        ASSERT_EQ(run.Count(TESSEL_MSG_ERROR), 1u);
        // substr(5) drops the four-digit message number and the space in front of the text.
        const std::string text = run.Events()[2].substr(5);
        EXPECT_NE(text.find(missing), std::string::npos) << language.langId;
        if (language.langId == kEnglishLangId) {
            EXPECT_EQ(text, english);
        } else {
            // A language without its own table falls back to its primary id, the low 10 bits: 3082
            // & 0x3FF = 10.
            const uint16_t textLanguage = TableTexts(language.langId).empty() ? language.langId & 0x3FF : language.langId;
            EXPECT_NE(text, english) << language.langId;
            // Only the part of the text before the path is compared, against text 10 of the
            // language's table.
            EXPECT_EQ(text.substr(0, text.find(missing)),
                      ToUtf8(TableTexts(textLanguage).at(10)).substr(0, text.find(missing)))
                << language.langId;
        }
    }
    const TOptionsStruct unknown = MakeOptions(3, 600, 800, 8, 3, 4242);
    // 4242 is not in the list, so the English text is used.
    EXPECT_EQ(Repair({missing, dir.Path(), &unknown}).Events()[2], "1577 " + english);
}

TEST(RepairEntry, UnreadableSourceIsAccessDenied)
{
    // Root reads any file: the check runs as an ordinary user.
    const auto unreadableSource = [] {
        TempDir dir;
        WriteFile(dir / "secret.psd", Bytes(10, 0));
        // No permission bits at all, so opening the file fails for a user who is not root.
        std::filesystem::permissions(dir / "secret.psd", std::filesystem::perms::none);
        const RepairRun run = Repair({dir / "secret.psd", dir.Path()});
        EXPECT_EQ(run.Events()[2], "1577 Error 1: Cannot open the file to be repaired. Access to " +
                                       (dir / "secret.psd") + " was denied.");
    };
    EXPECT_TRUE(RunAsUnprivilegedUser(unreadableSource));
}

TEST(RepairEntry, EmptyOutputFolderIsAnInvalidArgument)
{
    TempDir dir;
    WriteFile(dir / "doc.psd", BuildDocument(SmallDocument()));
    // An empty output folder is reported once as a general error, without the second event that
    // open failures get.
    const RepairRun run = Repair({dir / "doc.psd", ""});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.Events(), (std::vector<std::string>{"1524 0", "1535 " + (dir / "doc.psd"),
                                                      "1577 Error 2: General error. Invalid argument", "1524 100"}));
}

TEST(RepairEntry, MissingOutputFolderFailsEveryFileAndTheScanGoesOn)
{
    TempDir dir;
    WriteFile(dir / "doc.psd", BuildDocument(SmallDocument()));
    const RepairRun run = Repair({dir / "doc.psd", dir / "absent"});
    EXPECT_EQ(run.result, 0);
    // The merged image through the header, the layer, and the merged image
    // again through the layer section, since it was never written.
    std::vector<std::string> failedFiles;
    for (const Message& message : run.messages) {
        if (message.number == TESSEL_MSG_ERROR) {
            // Each error names the missing folder, then the file, then the reason, so the file
            // name is the text up to the first space after the folder.
            const std::string prefix = "Error 4: Cannot create file. " + (dir / "absent/");
            ASSERT_EQ(message.text.substr(0, prefix.size()), prefix);
            const std::string rest = message.text.substr(prefix.size());
            ASSERT_EQ(rest.substr(rest.find(' ')), " contains an incorrect path.");
            failedFiles.push_back(rest.substr(0, rest.find(' ')));
        }
    }
    ASSERT_EQ(failedFiles.size(), 3u);
    EXPECT_EQ(failedFiles[1], "Layer0.psd");
    EXPECT_EQ(failedFiles[0].substr(0, 4), "doc_");
    EXPECT_EQ(failedFiles[2].substr(0, 4), "doc_");
    // One stop query per byte plus one at the end shows that the failed writes did not cut the
    // scan short.
    EXPECT_EQ(run.Count(TESSEL_MSG_STOP_QUERY), BuildDocument(SmallDocument()).size() + 1);
}

TEST(RepairEntry, MergedImagesAreNumberedAcrossCalls)
{
    TempDir dir;
    // The stem of "a.b.psd" keeps its inner dot, so merged images are named "a.b_" followed by a
    // number.
    WriteFile(dir / "a.b.psd", BuildDocument(SmallDocument()));
    const RepairRun first = Repair({dir / "a.b.psd", dir.Path()});
    const RepairRun second = Repair({dir / "a.b.psd", dir.Path()});
    const std::string firstName = std::filesystem::path(first.WrittenFiles()[0]).filename();
    const std::string secondName = std::filesystem::path(second.WrittenFiles()[0]).filename();
    ASSERT_EQ(firstName.substr(0, 4), "a.b_");
    const int number = std::stoi(firstName.substr(4));
    // The second call takes the next number, so the counter carries over from one call to the
    // next.
    EXPECT_EQ(secondName, "a.b_" + std::to_string(number + 1) + ".psd");
}

// Passed to the callback as userData; `queries` counts the stop queries seen so far.
struct Shrinker {
    std::string path;
    uint64_t queries = 0;
    uint64_t lastProgressPosition = 0;
};

// Truncates the source to 300000 bytes at the 1000th stop query, and returns 0 for every message.
uint32_t ShrinkAtQuery1000(uint32_t message, uintptr_t, uintptr_t userData)
{
    auto& shrinker = *reinterpret_cast<Shrinker*>(userData);
    if (message == TESSEL_MSG_STOP_QUERY && ++shrinker.queries == 1000) {
        std::filesystem::resize_file(shrinker.path, 300000);
    }
    return 0;
}

TEST(RepairEntry, SourceThatShrinksWhileScannedEndsTheScanBehindItsNewEnd)
{
    TempDir dir;
    Bytes bytes(1 << 20, 0x11);
    const Bytes document = BuildDocument(SmallDocument());
    // The document starts at 600000, beyond the new end of 300000, so it is never found and no
    // file is written.
    std::copy(document.begin(), document.end(), bytes.begin() + 600000);  // cut away with the tail
    WriteFile(dir / "shrinking.bin", bytes);
    Shrinker shrinker{dir / "shrinking.bin"};
    // The path is widened byte by byte, which keeps ASCII paths intact.
    const std::u16string source = u"" + std::u16string(shrinker.path.begin(), shrinker.path.end());
    const std::u16string folder(dir.Path().begin(), dir.Path().end());
    RepairArgs args{source.c_str(), nullptr, 0, folder.c_str(), &ShrinkAtQuery1000,
                    reinterpret_cast<uintptr_t>(&shrinker)};
    TesselScramble(&args);
    EXPECT_EQ(RepairEntry(&args), 0);
    // Bytes already buffered are still scanned; nothing past them is.
    EXPECT_GE(shrinker.queries, 300001u);
    EXPECT_LE(shrinker.queries, 300000u + 2 * 65536u + 1);
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"shrinking.bin"});
}

TEST(LibraryExports, OnlyRepairEntry)
{
    // `nm -D --defined-only` lists only the symbols the shared library defines in its dynamic
    // table.
    const std::string command = "nm -D --defined-only " TESSEL_LIBRARY_PATH;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> symbols;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        // Each symbol is the text after the last space, minus the line's trailing newline.
        symbols.push_back(text.substr(text.rfind(' ') + 1, text.size() - text.rfind(' ') - 2));
    }
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(symbols, std::vector<std::string>{"RepairEntry"});
}

}  // namespace
}  // namespace tessel::testing
