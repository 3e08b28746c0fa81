#include "OutputFile.h"

#include "PsdBuilder.h"
#include "RepairRun.h"
#include "Utf.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tessel {
namespace {

using testing::Bytes;
using testing::TempDir;

// A few MiB: more than an output file's buffer holds.
Bytes Pattern()
{
    Bytes pattern((3 << 20) + 7);
    for (size_t i = 0; i < pattern.size(); ++i) {
        pattern[i] = static_cast<uint8_t>(i % 251);
    }
    return pattern;
}

// Writes the pattern to `first` (more than its buffer holds, so
// that a part has reached the file and a part has not); then to `second` the
// pattern without its first 5 bytes, copied from `first`, "Z", and the last 3
// bytes again, copied from `second` itself. Returns both files' bytes.
std::pair<Bytes, Bytes> WriteWithCopies(const std::string& first, const std::string& second)
{
    COutputFile from;
    COutputFile file;
    std::optional<FileException> error;
    EXPECT_TRUE(from.Create(ToUtf16(first), error));
    EXPECT_TRUE(file.Create(ToUtf16(second), error));
    const Bytes pattern = Pattern();
    from.Put(pattern.data(), pattern.size());
    file.AppendWritten(from, 5, pattern.size() - 5);
    file.Fill('Z', 1);  // written after the copy, not over it
    file.AppendWritten(file, file.Written() - 3, 3);
    EXPECT_EQ(file.Written(), pattern.size() - 5 + 1 + 3);
    file.Close();
    from.Close();
    return {testing::ReadFile(first), testing::ReadFile(second)};
}

TEST(OutputFile, AppendWrittenCopiesFromAnyFileBeingWrittenAndWritingGoesOnAfterIt)
{
    TempDir dir;
    const Bytes pattern = Pattern();
    Bytes expected(pattern.begin() + 5, pattern.end());
    expected.push_back('Z');
    const Bytes tail(expected.end() - 3, expected.end());
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(WriteWithCopies(dir / "from", dir / "copied"), std::make_pair(pattern, expected));
    // Where the kernel cannot copy between files (the fault shim says so),
    // the bytes are read back and written.
    setenv("TESSEL_FAULT_NO_COPY_RANGE", "1", 1);
    EXPECT_EQ(WriteWithCopies(dir / "from2", dir / "rewritten"), std::make_pair(pattern, expected));
    unsetenv("TESSEL_FAULT_NO_COPY_RANGE");
}

}  // namespace
}  // namespace tessel
