// The scan's fast paths against the plain definition: coarse progress against
// per-byte progress, and the in-memory candidate tests against a full probe
// at every position. Both must write the same files with the same bytes and
// send the same messages (but for the progress and stop messages).
#include "CandidateSearch.h"
#include "Scanner.h"

#include "ModeComparison.h"
#include "Privileges.h"
#include "PsdBuilder.h"
#include "RepairRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

namespace tessel::testing {
namespace {

constexpr uint32_t kCoarse = TESSEL_FLAG_COARSE_PROGRESS;
constexpr uint32_t kExtended = TESSEL_FLAG_EXTENDED_RECOVERY;

Bytes RandomBytes(size_t count, uint32_t seed)
{
    std::mt19937 generator(seed);
    Bytes bytes(count);
    for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(generator());
    }
    return bytes;
}

void Place(Bytes& bytes, size_t offset, const Bytes& what)
{
    std::copy_n(what.begin(), std::min(what.size(), bytes.size() - offset), bytes.begin() + offset);
}

// Two layers, one of them with a transparency channel; RLE and raw data.
DocumentSpec LayeredDocument(uint32_t seed)
{
    DocumentSpec layout;
    layout.rows = 5;
    layout.columns = 7;
    layout.layers.push_back({0, 0, 5, 7, {{0, PatternSamples(5, 7, seed)}, {-1, PatternSamples(5, 7, seed + 1)}}});
    layout.layers.push_back(
        {1, 2, 4, 6, {{0, PatternSamples(3, 4, seed + 2)}, {1, PatternSamples(3, 4, seed + 3)}}, Compression::Raw});
    return layout;
}

// A 16-bit document whose ZIP-compressed layers sit in an "Lr16" block.
DocumentSpec TaggedDocument()
{
    DocumentSpec layout;
    layout.depth = 16;
    layout.rows = 6;
    layout.columns = 9;
    layout.mergedCompression = Compression::Zip;
    const uint64_t rowLength = layout.RowLength(5);
    layout.layers.push_back({1, 2, 5, 7,
                             {{0, PatternSamples(4, rowLength, 1)}, {1, PatternSamples(4, rowLength, 2)},
                              {2, PatternSamples(4, rowLength, 3)}, {-1, PatternSamples(4, rowLength, 4)}},
                             Compression::ZipPredicted});
    layout.layersInBlock = true;
    return layout;
}

// Inputs that take every path of the scan: documents across the edges of
// both modes' read windows and in the last bytes of the file, layer sections
// without a header, truncated documents, and stretches where nearly every
// position passes the byte tests.
std::vector<std::pair<std::string, Bytes>> DifferentialInputs()
{
    std::vector<std::pair<std::string, Bytes>> inputs;
    Bytes random = RandomBytes(600 * 1024, 7);
    const Bytes document = BuildDocument(LayeredDocument(3));
    const Bytes section = BuildLayerSection(LayeredDocument(11));
    for (const size_t offset : {size_t{0}, size_t{65536 - 40}, size_t{200000}, size_t{262144 - 3}, size_t{400000}}) {
        Place(random, offset, document);
    }
    Place(random, 300000, section);
    Place(random, 500000, Bytes(document.begin(), document.begin() + static_cast<long>(document.size() / 2)));
    Place(random, random.size() - 120, section);  // in the last kQuickTestWindow bytes
    Bytes tagged = BuildDocument(TaggedDocument());
    Place(random, 450000, tagged);
    std::fill_n(tagged.begin(), kHeaderLength, 0);
    Place(random, 550000, tagged);
    // Large documents (version 2): whole, a layer section alone, and layers
    // in an "Lr16" block behind a destroyed header.
    DocumentSpec large = LayeredDocument(5);
    large.version = 2;
    Place(random, 350000, BuildDocument(large));
    Place(random, 380000, BuildLayerSection(large));
    DocumentSpec largeTagged = TaggedDocument();
    largeTagged.version = 2;
    Bytes largeTaggedBytes = BuildDocument(largeTagged);
    std::fill_n(largeTaggedBytes.begin(), kHeaderLength, 0);
    Place(random, 420000, largeTaggedBytes);
    inputs.emplace_back("random", random);

    // A rejected signature every 26 bytes, and the signature with valid
    // properties but a broken depth.
    Bytes signatures = RandomBytes(300 * 1024, 9);
    for (size_t at = 0; at + 4 <= signatures.size(); at += 26) {
        Place(signatures, at, {'8', 'B', 'P', 'S'});
    }
    Place(signatures, 100000, FileHeader(3, 4, 4, 7, 3));
    Place(signatures, 150001, document);
    inputs.emplace_back("signatures", signatures);

    // Zeros with a byte here and there: every position near one passes the byte tests.
    Bytes sparse(300 * 1024, 0);
    for (size_t at = 0; at < sparse.size(); at += 97) {
        sparse[at] = static_cast<uint8_t>(at);
    }
    Place(sparse, 123457, section);
    Place(sparse, 234567, document);
    inputs.emplace_back("sparse", sparse);

    // Valid headers back to back, more in one coarse window than the search
    // ahead keeps, so the scan searches the rest itself; in the first two
    // windows, each with a document behind the headers.
    Bytes headers = RandomBytes(600 * 1024, 13);
    const Bytes header = FileHeader(3, 4, 4, 8, 3);
    for (const size_t first : {size_t{100000}, size_t{300000}}) {
        for (size_t at = first; at < first + 1500 * header.size(); at += header.size()) {
            Place(headers, at, header);
        }
        Place(headers, first + 1500 * header.size() + 5, document);
    }
    inputs.emplace_back("headers", headers);
    return inputs;
}

std::string Write(const TempDir& dir, const std::string& name, const Bytes& bytes)
{
    WriteFile(dir / name, bytes);
    return dir / name;
}

// With and without extended recovery.
void ExpectSameAsPerByte(const std::string& source, const TempDir& dir)
{
    const uint64_t stretches = (std::filesystem::file_size(source) + kStopQueryInterval - 1) / kStopQueryInterval;
    for (const uint32_t flags : {0u, kExtended}) {
        const ObservedRun perByte = ObserveRepair(source, dir / "per-byte", flags);
        const ObservedRun coarse = ObserveRepair(source, dir / "coarse", flags | kCoarse);
        EXPECT_EQ(CompareRuns(perByte, coarse), "") << source << " flags " << flags;
        // Coarse mode repeats no percentage but the frame's closing 100.
        EXPECT_LE(coarse.repeatedPercentages, 1u) << source;
        // Whatever the bytes (candidates or none), a stop is still asked for
        // in every stretch of kStopQueryInterval positions.
        EXPECT_GE(coarse.stopQueries, stretches) << source << " flags " << flags;
    }
}

TEST(CoarseProgress, SameFilesAndMessagesAsPerByteOnDifferentialInputs)
{
    TempDir dir;
    for (const auto& [name, bytes] : DifferentialInputs()) {
        ExpectSameAsPerByte(Write(dir, name + ".bin", bytes), dir);
    }
}

TEST(CoarseProgress, SameFilesAndMessagesAsPerByteOnTheCorpus)
{
    const std::filesystem::path corpus = TESSEL_CORPUS_DIR;
    if (!std::filesystem::is_directory(corpus)) {
        TESSEL_SKIP_UNLESS_CI("the sample documents at " + corpus.string());
    }
    TempDir dir;
    const Bytes junk = RandomBytes(3000, 5);
    size_t documents = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (entry.path().extension() != ".psd") {
            continue;
        }
        ++documents;
        const Bytes intact = ReadFile(entry.path());
        Bytes headerless = intact;
        std::fill_n(headerless.begin(), std::min<size_t>(512, headerless.size()), 0);
        Bytes wrapped = junk;
        Append(wrapped, intact);
        Append(wrapped, junk);
        const Bytes truncated(intact.begin(), intact.begin() + static_cast<long>(intact.size() * 2 / 3));
        for (const auto& [variant, bytes] : {std::pair{"intact", intact}, std::pair{"headerless", headerless},
                                             std::pair{"wrapped", wrapped}, std::pair{"truncated", truncated}}) {
            ExpectSameAsPerByte(Write(dir, entry.path().stem().string() + "-" + variant + ".psd", bytes), dir);
        }
    }
    EXPECT_GT(documents, 0u);
}

TEST(CoarseProgress, SendsEveryNewPercentageOnceAndFewStopQueries)
{
    TempDir dir;
    const std::string source = Write(dir, "zeros.bin", Bytes(20 * kStopQueryInterval + 5, 0));
    const ObservedRun coarse = ObserveRepair(source, dir / "out", kCoarse);
    std::vector<std::string> expected{"1524 0", "1535 " + source};
    for (int percentage = 1; percentage <= 100; ++percentage) {
        expected.push_back("1524 " + std::to_string(percentage));
    }
    EXPECT_EQ(coarse.events, expected);
    // At least one query per 64 KiB; no more than one per 64 KiB and the end.
    EXPECT_GE(coarse.stopQueries, 21u);
    EXPECT_LE(coarse.stopQueries, 30u);
}

TEST(CoarseProgress, StopEndsTheScanWhereItWas)
{
    TempDir dir;
    Bytes bytes = RandomBytes(700 * 1024, 21);
    const Bytes document = BuildDocument(LayeredDocument(3));
    for (const size_t offset : {size_t{1000}, size_t{140000}, size_t{300000}, size_t{600000}}) {
        Place(bytes, offset, document);
    }
    const std::string source = Write(dir, "four.bin", bytes);
    const ObservedRun whole = ObserveRepair(source, dir / "out", kCoarse);
    ASSERT_EQ(whole.files.size(), 16u);  // per document: merged image twice, two layers, a transparency file
    for (uint64_t stopAt = 1; stopAt <= whole.stopQueries; ++stopAt) {
        const ObservedRun stopped = ObserveRepair(source, dir / "out", kCoarse, nullptr, stopAt);
        EXPECT_EQ(stopped.stopQueries, stopAt);
        // What came before the stop, then the closing 100.
        ASSERT_GE(stopped.events.size(), 3u);
        EXPECT_EQ(stopped.events.back(), "1524 100");
        const std::vector<std::string> before(stopped.events.begin(), stopped.events.end() - 1);
        ASSERT_LE(before.size(), whole.events.size());
        EXPECT_TRUE(std::equal(before.begin(), before.end(), whole.events.begin())) << "stop at query " << stopAt;
        EXPECT_EQ(stopped.result, stopped.files.empty() ? 0 : 1);
    }
}

TEST(CoarseProgress, StopIsAskedBetweenTheFilesOfALayerSection)
{
    // A document without a header: its layer section's files, then its
    // merged image, come from one probe. A stop answered between them keeps
    // the files already whole and writes no other; per-byte progress asks
    // only between positions, so its probe writes them all.
    TempDir dir;
    Bytes bytes = RandomBytes(4096, 5);
    Bytes document = BuildDocument(LayeredDocument(3));
    std::fill(document.begin(), document.begin() + 26, 0);
    Place(bytes, 100, document);
    const std::string source = Write(dir, "headless.bin", bytes);
    const ObservedRun whole = ObserveRepair(source, dir / "out", kCoarse);
    ASSERT_GE(whole.files.size(), 3u);
    std::vector<size_t> filesAtStops;
    for (uint64_t stopAt = 1; stopAt <= whole.stopQueries; ++stopAt) {
        const ObservedRun stopped = ObserveRepair(source, dir / "out", kCoarse, nullptr, stopAt);
        EXPECT_EQ(stopped.stopQueries, stopAt);
        ASSERT_LE(stopped.files.size(), whole.files.size());
        EXPECT_TRUE(std::equal(stopped.files.begin(), stopped.files.end(), whole.files.begin()));
        filesAtStops.push_back(stopped.files.size());
    }
    // Some stop ends the run with part of the section's files written.
    EXPECT_TRUE(std::any_of(filesAtStops.begin(), filesAtStops.end(),
                            [&](size_t files) { return files > 0 && files < whole.files.size(); }));
}

TEST(CandidateSearch, OptimisedScanMatchesAFullProbeAtEveryPosition)
{
    TempDir dir;
    std::vector<std::pair<std::string, Bytes>> inputs = DifferentialInputs();
    const std::filesystem::path corpus = TESSEL_CORPUS_DIR;
    for (const char* name : {"1layer.psd", "mask.psd", "4x4_8bit_index_color.psd", "32bit5x5.psd"}) {
        if (std::filesystem::exists(corpus / name)) {
            Bytes wrapped = RandomBytes(700, 1);
            Append(wrapped, ReadFile(corpus / name));
            inputs.emplace_back(name, wrapped);
        }
    }
    for (const auto& [name, bytes] : inputs) {
        const std::string source = Write(dir, name + ".bin", bytes);
        for (const uint32_t recovery : {0u, kExtended}) {
            TOptionsStruct options{recovery, 1033, {3, 600, 800, 8, 3}, 1};
            const ObservedRun plain = PlainScan(source, dir / "plain", &options);
            EXPECT_FALSE(plain.files.empty()) << name;
            for (const uint32_t progress : {0u, kCoarse}) {
                const ObservedRun optimised =
                    ProbeEventsOnly(ObserveRepair(source, dir / "optimised", recovery | progress, &options));
                EXPECT_EQ(CompareRuns(plain, optimised), "") << name << " flags " << (recovery | progress);
            }
        }
    }
}

// Documents and near-documents at every offset within a 32-position step,
// and right before the end of the searched range.
TEST(CandidateSearch, FindsExactlyThePositionsThatMayStartAStructure)
{
    const Bytes header = BuildDocument(LayeredDocument(1));
    // A header with nothing but zeros behind it: stretches of zeros are
    // passed over in long steps, up to the last byte a candidate needs.
    const Bytes loneHeader = FileHeader(3, 4, 4, 8, 3);
    const Bytes section = BuildLayerSection(LayeredDocument(2));
    const Bytes tagged = BuildDocument(TaggedDocument());
    DocumentSpec large = LayeredDocument(3);
    large.version = 2;
    const Bytes largeSection = BuildLayerSection(large);
    DocumentSpec largeTaggedDocument = TaggedDocument();
    largeTaggedDocument.version = 2;
    const Bytes largeTagged = BuildDocument(largeTaggedDocument);
    Bytes zeroCount = section;
    const size_t layerCount = section_layout::SectionFraming(FormatVersion::Classic);
    zeroCount[layerCount] = zeroCount[layerCount + 1] = 0;
    Bytes signatures(64 * 26, 0);
    for (size_t at = 0; at < signatures.size(); at += 26) {
        Place(signatures, at, {'8', 'B', 'P', 'S'});
    }
    std::vector<Bytes> buffers{Bytes(4096, 0), RandomBytes(1 << 16, 4), signatures};
    for (size_t offset = 0; offset < 40; ++offset) {
        for (const Bytes* what :
             std::initializer_list<const Bytes*>{&header, &loneHeader, &section, &zeroCount, &tagged, &largeSection,
                                                 &largeTagged}) {
            // Room for a whole candidate window past every placed structure;
            // around it random bytes, or zeros (which the search passes over
            // in long steps).
            const size_t size = 2 * kQuickTestWindow + 40;
            for (Bytes bytes : {RandomBytes(size, static_cast<uint32_t>(offset)), Bytes(size, 0)}) {
                Place(bytes, offset, *what);
                Place(bytes, bytes.size() - kQuickTestWindow - (offset % 3), *what);
                buffers.push_back(bytes);
            }
        }
    }
    size_t accepted = 0;
    for (const Bytes& bytes : buffers) {
        const size_t end = bytes.size() - kQuickTestWindow + 1;
        std::vector<size_t> expected;
        for (size_t i = 0; i < end; ++i) {
            if (MayStartStructure(bytes.data() + i)) {
                expected.push_back(i);
                EXPECT_TRUE(PassesByteFilter(bytes.data() + i)) << i;
            }
        }
        for (const auto search : {&NextCandidate, &NextCandidateScalar}) {
            std::vector<size_t> found;
            for (size_t i = search(bytes.data(), 0, end); i < end; i = search(bytes.data(), i + 1, end)) {
                found.push_back(i);
            }
            EXPECT_EQ(found, expected);
        }
        accepted += expected.size();
    }
    EXPECT_GT(accepted, 100u);
}

}  // namespace
}  // namespace tessel::testing
