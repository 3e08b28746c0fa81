// With the flags word 0 the engine must go on doing exactly what it did before
// extended recovery existed. The sample documents, intact and with their
// header destroyed, are recovered with flags 0, and every message (stop
// queries and progress values included) and every byte written is folded into
// one digest per run, which must equal the digest recorded from the engine as
// it was before the extension (tests/engine/data/classic_digests.txt).
//
// TESSEL_RECORD_CLASSIC_DIGESTS=1 rewrites the file; do that only from an
// engine whose flags-0 behaviour is known to be right.
#include "Privileges.h"
#include "PsdBuilder.h"
#include "RepairRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace tessel::testing {
namespace {

class Digest {
public:
    // FNV-1a, 64 bits: a regression check, not a defence against forgery.
    void Add(const void* data, size_t count)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < count; ++i) {
            value_ = (value_ ^ bytes[i]) * 0x100000001b3ull;
        }
    }
    void Add(const std::string& text) { Add(text.data(), text.size() + 1); }
    std::string Hex() const
    {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value_));
        return text;
    }

private:
    uint64_t value_ = 0xcbf29ce484222325ull;
};

// The folder and the process-wide merged-image number vary between runs.
std::string Normalized(const std::string& text, const std::string& folder)
{
    std::string result = text;
    for (size_t at = result.find(folder); at != std::string::npos; at = result.find(folder)) {
        result.replace(at, folder.size(), "<out>");
    }
    static const std::regex kMergedNumber("_[0-9]+\\.psd$");
    return std::regex_replace(result, kMergedNumber, "_#.psd");
}

std::string RunDigest(const Bytes& source, const TOptionsStruct& options)
{
    TempDir dir;
    WriteFile(dir / "source.psd", source);
    const RepairRun run = Repair({dir / "source.psd", dir.Path(), &options});
    Digest digest;
    digest.Add(&run.result, sizeof run.result);
    for (const Message& message : run.messages) {
        digest.Add(&message.number, sizeof message.number);
        digest.Add(&message.percentage, sizeof message.percentage);
        digest.Add(Normalized(message.text, dir.Path()));
    }
    for (const std::string& file : run.WrittenFiles()) {
        const Bytes bytes = ReadFile(file);
        digest.Add(bytes.data(), bytes.size());
    }
    return digest.Hex();
}

TEST(ClassicRecovery, FlagsZeroWritesAndSaysExactlyWhatItAlwaysDid)
{
    const std::filesystem::path corpus = TESSEL_CORPUS_DIR;
    if (!std::filesystem::is_directory(corpus)) {
        TESSEL_SKIP_UNLESS_CI("the sample documents at " + corpus.string());
    }
    TOptionsStruct options = MakeOptions(3, 600, 800, 8, 3);
    options.dwFlags = 0;
    std::map<std::string, std::string> digests;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (entry.path().extension() != ".psd") {
            continue;
        }
        const Bytes intact = ReadFile(entry.path());
        Bytes headerless = intact;
        std::fill_n(headerless.begin(), std::min<size_t>(26, headerless.size()), 0);
        const std::string name = entry.path().filename().string();
        digests[name + " intact"] = RunDigest(intact, options);
        digests[name + " header-zeroed"] = RunDigest(headerless, options);
    }

    std::ostringstream actual;
    for (const auto& [run, digest] : digests) {
        actual << run << ' ' << digest << '\n';
    }
    if (std::getenv("TESSEL_RECORD_CLASSIC_DIGESTS") != nullptr) {
        std::ofstream(TESSEL_CLASSIC_DIGESTS) << actual.str();
        GTEST_SKIP() << "recorded " << TESSEL_CLASSIC_DIGESTS;
    }
    std::ifstream recorded(TESSEL_CLASSIC_DIGESTS);
    ASSERT_TRUE(recorded) << TESSEL_CLASSIC_DIGESTS;
    std::ostringstream expected;
    expected << recorded.rdbuf();
    EXPECT_EQ(actual.str(), expected.str());
}

}  // namespace
}  // namespace tessel::testing
