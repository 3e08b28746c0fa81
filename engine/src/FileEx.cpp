/*
 * Reads a file or block device through its own position and two 64 KiB page-aligned buffers, and
 * tolerates damaged sectors. Open takes a shared read lock on the whole file and learns the sector
 * size. Read serves bytes from whichever buffer covers the position, reads whole buffer-size
 * multiples straight into the caller's memory, or else refills a buffer. ReadSectors tries one
 * pread for the whole range, and when that falls short, ReadPieces rereads the rest sector by
 * sector through GuardedRead. shortRead_ records whether the last Read delivered less than was
 * asked.
 */
#include "FileEx.h"

#include "Utf.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tessel {
namespace {

constexpr uint64_t kMaxOffset = static_cast<uint64_t>(std::numeric_limits<off_t>::max());

uint32_t ReadSysfsNumber(const std::string& path)
{
    std::ifstream in(path);
    uint64_t value = 0;
    // A value of 0, or one above 1 MiB (1 << 20), is returned as 0.
    if (in >> value && value > 0 && value <= (1u << 20)) {
        return static_cast<uint32_t>(value);
    }
    return 0;
}

// The logical block size of the device holding the file (or of the device
// itself); 0 when it cannot be learned.
uint32_t DeviceSectorSize(int fd)
{
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        return 0;
    }
    if (S_ISBLK(status.st_mode)) {
        int size = 0;
        // A block device reports its own logical sector size through ioctl.
        return ioctl(fd, BLKSSZGET, &size) == 0 && size > 0 ? static_cast<uint32_t>(size) : 0;
    }
    // For a regular file, the device that holds it is found in sysfs by the major and minor
    // numbers of st_dev.
    const std::string device = "/sys/dev/block/" + std::to_string(major(status.st_dev)) + ":" +
                               std::to_string(minor(status.st_dev));
    // A partition has no queue of its own; its disk's is one level up.
    if (const uint32_t size = ReadSysfsNumber(device + "/queue/logical_block_size")) {
        return size;
    }
    return ReadSysfsNumber(device + "/../queue/logical_block_size");
}

}  // namespace

CFileEx::CFileEx()
    : memory_(AllocatePageAligned(2 * kBufferSize)),
      bufferA_{memory_.get(), 0, 0},
      bufferB_{memory_.get() + kBufferSize, 0, 0}
{
}

CFileEx::~CFileEx() { Close(); }

bool CFileEx::Open(const std::u16string& path, std::optional<FileException>& error)
{
    Close();
    shortRead_ = false;
    position_ = 0;
    const std::string utf8Path = ToUtf8(path);
    // Stores the cause in `error`, closes the descriptor and makes Open return false.
    auto fail = [&](int errorCode, FileErrorCause cause) {
        error.emplace(cause, errorCode, path);
        Close();
        return false;
    };
    // Non-blocking, so that a FIFO cannot hang the open.
    fd_ = ::open(utf8Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) {
        const int errorCode = errno;
        return fail(errorCode, CauseFromErrno(errorCode, utf8Path));
    }
    // O_NONBLOCK is cleared once the open has returned, so later reads wait for data as usual.
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    struct stat status {};
    if (fstat(fd_, &status) != 0) {
        const int errorCode = errno;
        return fail(errorCode, CauseFromErrno(errorCode, utf8Path));
    }
    if (S_ISDIR(status.st_mode)) {
        return fail(EISDIR, FileErrorCause::AccessDenied);
    }
    // Others may read the source while it is repaired, but not write it.
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    // The lock covers the whole file, since l_start and l_len are 0. Only a conflicting lock
    // (EAGAIN, EACCES) fails the open; any other failure to lock is ignored.
    if (fcntl(fd_, F_OFD_SETLK, &lock) != 0 && (errno == EAGAIN || errno == EACCES)) {
        return fail(errno, FileErrorCause::SharingViolation);
    }
    const uint32_t sectorSize = DeviceSectorSize(fd_);
    // kDefaultSectorSize is used when the device's sector size cannot be learned.
    sectorSize_ = sectorSize != 0 ? sectorSize : kDefaultSectorSize;
    return true;
}

void CFileEx::Close()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    shortRead_ = false;
    // Emptying both buffers keeps data from a closed file from being served after a reopen.
    bufferA_.validBytes = 0;
    bufferB_.validBytes = 0;
}

uint64_t CFileEx::GetLength() const
{
    struct stat status {};
    if (fd_ < 0 || fstat(fd_, &status) != 0) {
        return 0;
    }
    if (S_ISBLK(status.st_mode)) {
        uint64_t size = 0;
        // A block device's size comes from BLKGETSIZE64; a closed file, or one that cannot be
        // inspected, has length 0.
        return ioctl(fd_, BLKGETSIZE64, &size) == 0 ? size : 0;
    }
    return status.st_size > 0 ? static_cast<uint64_t>(status.st_size) : 0;
}

void CFileEx::AdviseSequential() const
{
    if (fd_ >= 0) {
        posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
}

uint64_t CFileEx::Seek(int64_t offset, int origin)
{
    uint64_t newPosition = position_;
    switch (origin) {
    case Begin:
        // Offsets are added in unsigned arithmetic, so a negative offset wraps back: Current with
        // -4 from position 10 gives 6. An unknown origin leaves the position unchanged.
        newPosition = static_cast<uint64_t>(offset);
        break;
    case Current:
        newPosition = position_ + static_cast<uint64_t>(offset);
        break;
    case End:
        newPosition = GetLength() + static_cast<uint64_t>(offset);
        break;
    default:
        break;
    }
    // shortRead_ is cleared only when the position actually moves.
    if (newPosition != position_) {
        shortRead_ = false;
        position_ = newPosition;
    }
    return position_;
}

size_t CFileEx::Read(void* destination, size_t count)
{
    if (count == 0) {
        return 0;
    }
    auto* out = static_cast<uint8_t*>(destination);
    size_t remaining = count;
    while (remaining > 0) {
        Buffer* holder = bufferA_.Covers(position_) ? &bufferA_ : bufferB_.Covers(position_) ? &bufferB_ : nullptr;
        if (holder != nullptr) {
            const uint64_t offset = position_ - holder->firstPosition;
            const size_t available = std::min<uint64_t>(remaining, holder->validBytes - offset);
            std::memcpy(out, holder->data + offset, available);
            out += available;
            position_ += available;
            remaining -= available;
        } else if (remaining > kBufferSize) {
            // Large reads bypass the buffers for their whole multiples of 64 KiB.
            const size_t wanted = remaining - remaining % kBufferSize;
            const size_t delivered = ReadSectors(position_, out, wanted);
            out += delivered;
            position_ += delivered;
            remaining -= delivered;
            if (delivered < wanted) {
                // A short direct read ends the loop, and the rest stays undelivered.
                break;
            }
        } else {
            Buffer& buffer = BufferToRefill();
            buffer.firstPosition = position_;
            buffer.validBytes = static_cast<uint32_t>(ReadSectors(position_, buffer.data, kBufferSize));
            if (buffer.validBytes == 0) {
                // Nothing could be read at the position, as at the end of the file, so the read
                // stops short.
                break;
            }
        }
    }
    shortRead_ = remaining != 0;
    return count - remaining;
}

CFileEx::Buffer& CFileEx::BufferToRefill()
{
    // An empty buffer is refilled first, A before B. When both hold data, a buffer starting at or
    // after the position is taken, B checked first; otherwise the one starting earlier in the file
    // is taken.
    const bool aHolds = bufferA_.validBytes != 0;
    const bool bHolds = bufferB_.validBytes != 0;
    if (!aHolds || !bHolds) {
        return aHolds ? bufferB_ : bufferA_;
    }
    if (bufferB_.firstPosition >= position_) {
        return bufferB_;
    }
    if (bufferA_.firstPosition >= position_) {
        return bufferA_;
    }
    return bufferA_.firstPosition < bufferB_.firstPosition ? bufferA_ : bufferB_;
}

size_t CFileEx::ReadSectors(uint64_t position, uint8_t* destination, size_t count)
{
    // A range that reaches past the largest off_t is refused and delivers nothing.
    if (count == 0 || fd_ < 0 || position > kMaxOffset || count > kMaxOffset - position) {
        return 0;
    }
    // One read of the whole range normally succeeds; only when it fails is the
    // range read again sector by sector, so that a damaged sector costs only itself.
    ssize_t got;
    do {
        got = ::pread(fd_, destination, count, static_cast<off_t>(position));
    } while (got < 0 && errno == EINTR);
    // A result of 0 means end of file, and the range is not reread.
    if (got == 0) {
        return 0;
    }
    const size_t delivered = got > 0 ? static_cast<size_t>(got) : 0;
    if (delivered == count) {
        return count;
    }
    return delivered + ReadPieces(position + delivered, destination + delivered, count - delivered);
}

size_t CFileEx::ReadPieces(uint64_t position, uint8_t* destination, size_t count)
{
    size_t delivered = 0;
    while (delivered < count) {
        // Head up to the next sector boundary, then whole sectors, then the tail.
        const uint64_t intoSector = position % sectorSize_;
        // With 512-byte sectors, position 1000 and 2000 bytes, the pieces are 24, 512, 512, 512
        // and 440 bytes.
        const size_t piece = std::min<uint64_t>(count - delivered, sectorSize_ - intoSector);
        const size_t got = GuardedRead(position, destination + delivered, piece);
        if (got == 0) {
            // Only end of file stops the loop, because a failed piece is reported as fully read.
            break;
        }
        delivered += got;
        position += got;
    }
    return delivered;
}

size_t CFileEx::GuardedRead(uint64_t position, uint8_t* destination, size_t count)
{
    ssize_t got;
    do {
        got = ::pread(fd_, destination, count, static_cast<off_t>(position));
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        // A failed read of a piece is delivered as zeros and counted as read, so Read goes on past
        // a damaged sector without seeing the failure.
        std::memset(destination, 0, count);
        return count;
    }
    return static_cast<size_t>(got);
}

// Duplicate, LockRange and UnlockRange each always throw NotSupportedException.
void CFileEx::Duplicate() const { throw NotSupportedException(); }

void CFileEx::LockRange(uint64_t, uint64_t) const { throw NotSupportedException(); }

void CFileEx::UnlockRange(uint64_t, uint64_t) const { throw NotSupportedException(); }

}  // namespace tessel
