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

Bytes WriteWithRepeatedTail(const std::string& path)
{
    COutputFile file;
    std::optional<FileException> error;
    EXPECT_TRUE(file.Create(ToUtf16(path), error));
    const uint8_t start[] = {'a', 'b', 'c'};
    file.Put(start, sizeof start);
    file.RepeatTail(3, 2);
    file.Fill('Z', 2);  // written after the copies, not over them
    file.Close();
    return testing::ReadFile(path);
}

TEST(OutputFile, RepeatTailAppendsCopiesAndWritingGoesOnAfterThem)
{
    TempDir dir;
    const Bytes expected = {'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c', 'Z', 'Z'};
    EXPECT_EQ(WriteWithRepeatedTail(dir / "copied"), expected);
    // Where the kernel cannot copy within a file (the fault shim says so),
    // the bytes are read back and written.
    setenv("TESSEL_FAULT_NO_COPY_RANGE", "1", 1);
    EXPECT_EQ(WriteWithRepeatedTail(dir / "rewritten"), expected);
    unsetenv("TESSEL_FAULT_NO_COPY_RANGE");
}

}  // namespace
}  // namespace tessel
