/*
 * Exercises CFileEx, a file reader that serves small reads through two 64 KiB buffers, A and B,
 * and sends the whole-buffer part of a large read straight to the file. The fixture writes a
 * pattern to a temporary file, and ReadAt seeks and then reads. The tests check which buffer holds
 * which range after each read, the end-of-file and seek rules, the unsupported operations, and,
 * under a pread fault shim, that unreadable sectors read as zeros.
 */
#include "FileEx.h"

#include "Privileges.h"
#include "PsdBuilder.h"
#include "RepairRun.h"
#include "Utf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace tessel {
namespace {

using testing::Bytes;
using testing::TempDir;

// The i / 251 term shifts the i * 7 sequence, so bytes do not repeat every 256 positions. Position
// 256 gives 1793 mod 256 = 1 while position 0 gives 0, so a read from a wrong offset shows up.
Bytes Pattern(size_t size)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    }
    return bytes;
}

class FileExTest : public ::testing::Test {
protected:
    void Open(const Bytes& contents)
    {
        path_ = dir_ / "source.bin";
        testing::WriteFile(path_, contents);
        std::optional<FileException> error;
        ASSERT_TRUE(file_.Open(ToUtf16(path_), error));
    }
    Bytes ReadAt(uint64_t position, size_t count)
    {
        Bytes bytes(count);
        file_.Seek(static_cast<int64_t>(position), CFileEx::Begin);
        // Trimmed to what Read returned, so a read past the end yields fewer bytes rather than
        // stale zeros.
        bytes.resize(file_.Read(bytes.data(), count));
        return bytes;
    }

    TempDir dir_;
    std::string path_;
    CFileEx file_;
};

TEST_F(FileExTest, LargeReadGoesStraightToTheFileAndItsTailThroughABuffer)
{
    // 200000 bytes: floor(200000 / 65536) x 65536 = 196608 go straight to the file. Buffer A then
    // loads a full 65536 bytes from 196608, which the 300000-byte file can supply, and hands out
    // the remaining 3392.
    const Bytes contents = Pattern(300000);
    Open(contents);
    Bytes bytes(200000);
    EXPECT_EQ(file_.Read(bytes.data(), bytes.size()), 200000u);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), contents.begin()));
    // 196608 bytes bypassed the buffers; the last 3392 came through buffer A.
    EXPECT_EQ(file_.BufferA().firstPosition, 196608u);
    EXPECT_EQ(file_.BufferA().validBytes, 65536u);
    EXPECT_EQ(file_.BufferB().validBytes, 0u);
    EXPECT_EQ(file_.GetPosition(), 200000u);
    EXPECT_FALSE(file_.IsEOF());
}

TEST_F(FileExTest, ShortReadAtTheEndAndSeeksBeyondIt)
{
    Open(Pattern(1000));
    // Only 10 bytes remain after 990; the short read sets the end-of-file state, which the
    // following seek clears.
    EXPECT_EQ(ReadAt(990, 100).size(), 10u);
    EXPECT_TRUE(file_.IsEOF());
    file_.Seek(5, CFileEx::Begin);
    EXPECT_FALSE(file_.IsEOF());

    // Seeking past the end is allowed and returns the new position; a read there yields 0 bytes.
    EXPECT_EQ(file_.Seek(5000, CFileEx::Begin), 5000u);
    uint8_t byte = 0;
    EXPECT_EQ(file_.Read(&byte, 1), 0u);
    EXPECT_EQ(file_.Seek(-10, CFileEx::End), 990u);
    EXPECT_EQ(file_.Seek(4, CFileEx::Current), 994u);
    EXPECT_EQ(file_.Seek(1, 7), 994u);  // an unknown origin changes nothing
    EXPECT_EQ(file_.GetLength(), 1000u);
}

// Each read either hits a buffer that covers it or refills one. The cases below check which buffer
// is chosen.
TEST_F(FileExTest, TwoBuffersServeReadsAroundABufferEdge)
{
    const Bytes contents = Pattern(400000);
    Open(contents);
    EXPECT_EQ(ReadAt(0, 4), Bytes(contents.begin(), contents.begin() + 4));
    // A read across the end of A refills B behind it; going back finds both.
    EXPECT_EQ(ReadAt(65530, 26), Bytes(contents.begin() + 65530, contents.begin() + 65556));
    EXPECT_EQ(file_.BufferA().firstPosition, 0u);
    EXPECT_EQ(file_.BufferB().firstPosition, 65536u);
    EXPECT_EQ(ReadAt(65520, 40), Bytes(contents.begin() + 65520, contents.begin() + 65560));
    EXPECT_EQ(file_.BufferA().firstPosition, 0u);
    EXPECT_EQ(file_.BufferB().firstPosition, 65536u);
    // Both lie before the position: the lower one (A) is refilled.
    EXPECT_EQ(ReadAt(140000, 10), Bytes(contents.begin() + 140000, contents.begin() + 140010));
    EXPECT_EQ(file_.BufferA().firstPosition, 140000u);
    EXPECT_EQ(file_.BufferB().firstPosition, 65536u);
    // B lies at or beyond the position: B is refilled.
    EXPECT_EQ(ReadAt(1000, 10), Bytes(contents.begin() + 1000, contents.begin() + 1010));
    // B now covers 1000-66535 and A covers 140000-205535.
    EXPECT_EQ(file_.BufferB().firstPosition, 1000u);
    // What is buffered from the position on: the rest of B.
    const std::span<const uint8_t> buffered = file_.BufferedBytes();
    EXPECT_EQ(buffered.size(), 65536u - 10);
    EXPECT_EQ(std::memcmp(buffered.data(), contents.data() + 1010, buffered.size()), 0);
    file_.Seek(300000, CFileEx::Begin);
    // Neither buffer covers position 300000, so nothing is buffered there.
    EXPECT_TRUE(file_.BufferedBytes().empty());
}

TEST_F(FileExTest, UnsupportedOperationsThrow)
{
    Open(Pattern(10));
    EXPECT_THROW(file_.Duplicate(), NotSupportedException);
    EXPECT_THROW(file_.LockRange(0, 1), NotSupportedException);
    EXPECT_THROW(file_.UnlockRange(0, 1), NotSupportedException);
    // The sector size is only checked against a lower bound of 512.
    EXPECT_GE(file_.SectorSize(), 512u);
}

// Needs the pread shim (LD_PRELOAD), which the test run sets up.
TEST_F(FileExTest, UnreadableSectorReadsAsZerosAndReadingGoesOn)
{
    // Without the shim no read fails, so the test is skipped outside CI instead of passing
    // vacuously.
    if (std::getenv("LD_PRELOAD") == nullptr || std::strstr(std::getenv("LD_PRELOAD"), "fault_shim") == nullptr) {
        TESSEL_SKIP_UNLESS_CI("the pread fault shim (LD_PRELOAD of libfault_shim.so)");
    }
    const Bytes contents = Pattern(300000);
    Open(contents);
    const std::string realPath = std::filesystem::canonical(path_).string();
    setenv("TESSEL_FAULT_FILE", realPath.c_str(), 1);
    // Two 512-byte ranges of the file fail in pread; expected holds zeros over exactly those bytes
    // and the real pattern everywhere else.
    setenv("TESSEL_FAULT_RANGES", "1024-1536,200192-200704", 1);
    Bytes expected = contents;
    std::fill(expected.begin() + 1024, expected.begin() + 1536, 0);
    std::fill(expected.begin() + 200192, expected.begin() + 200704, 0);

    EXPECT_EQ(ReadAt(1000, 600), Bytes(expected.begin() + 1000, expected.begin() + 1600));
    EXPECT_EQ(ReadAt(0, 300000), expected);  // bypass and buffer both
    // The first byte after the first faulty range reads its true value, so the zeroing stops at
    // the range end and does not spread to the rest of the buffer.
    EXPECT_EQ(ReadAt(1536, 1), Bytes{contents[1536]});
    // Cleared so that later reads in this process are not faulted.
    unsetenv("TESSEL_FAULT_FILE");
    unsetenv("TESSEL_FAULT_RANGES");
}

}  // namespace
}  // namespace tessel
