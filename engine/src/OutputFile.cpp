#include "OutputFile.h"

#include "Utf.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace tessel {
COutputFile::~COutputFile()
{
    if (fd_ >= 0) {
        try {
            FlushBuffer();
        } catch (const FileException&) {
            // The file keeps what reached the disk.
        }
        ::close(fd_);
    }
}

bool COutputFile::Create(const std::u16string& path, std::optional<FileException>& error)
{
    path_ = path;
    const std::string utf8Path = ToUtf8(path);
    // Created exclusively: an existing file of this name, whoever made it, is
    // never opened, so nothing that was there is replaced (EEXIST instead).
    // Read access too, for copies of what was written (AppendWritten).
    fd_ = ::open(utf8Path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ < 0) {
        const int errorCode = errno;
        error.emplace(CauseFromErrno(errorCode, utf8Path), errorCode, path);
        return false;
    }
    // Shared with nobody: cooperating programs see the write lock while the
    // file is being written. The file is new and ours, so a lock refused in the
    // instant since its creation changes nothing.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    fcntl(fd_, F_OFD_SETLK, &lock);
    buffer_ = AllocatePageAligned(kBufferBytes);
    return true;
}

void COutputFile::PutAcrossFlushes(const uint8_t* bytes, size_t count)
{
    while (count > 0) {
        if (buffered_ == kBufferBytes) {
            FlushBuffer();
        }
        const size_t taken = std::min(count, kBufferBytes - buffered_);
        std::memcpy(buffer_.get() + buffered_, bytes, taken);
        buffered_ += taken;
        bytes += taken;
        count -= taken;
    }
}

void COutputFile::FillAcrossFlushes(uint8_t value, uint64_t count)
{
    while (count > 0) {
        if (buffered_ == kBufferBytes) {
            FlushBuffer();
        }
        const size_t taken = static_cast<size_t>(std::min<uint64_t>(count, kBufferBytes - buffered_));
        std::memset(buffer_.get() + buffered_, value, taken);
        buffered_ += taken;
        count -= taken;
    }
}

void COutputFile::PutU16(uint16_t value)
{
    const uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    Put(bytes, sizeof bytes);
}

void COutputFile::PutU32(uint32_t value)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    Put(bytes, sizeof bytes);
}

void COutputFile::PutU64(uint64_t value)
{
    PutU32(static_cast<uint32_t>(value >> 32));
    PutU32(static_cast<uint32_t>(value));
}

void COutputFile::FlushBuffer()
{
    size_t written = 0;
    while (written < buffered_) {
        const ssize_t got = ::write(fd_, buffer_.get() + written, buffered_ - written);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            const int errorCode = got < 0 ? errno : ENOSPC;
            // Keep the unwritten rest out of the destructor's last attempt.
            buffered_ = 0;
            ThrowFileError(errorCode, path_);
        }
        written += static_cast<size_t>(got);
    }
    flushed_ += buffered_;
    buffered_ = 0;
}

uint64_t COutputFile::PutSourceBytes(CFileEx& source, uint64_t position, uint64_t count)
{
    uint64_t done = 0;
    while (done < count) {
        if (buffered_ == kBufferBytes) {
            FlushBuffer();
        }
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(count - done, kBufferBytes - buffered_));
        const size_t delivered = source.ReadAt(position + done, buffer_.get() + buffered_, wanted);
        buffered_ += delivered;
        done += delivered;
        if (delivered < wanted) {
            break;
        }
    }
    return done;
}

void COutputFile::AppendWritten(COutputFile& from, uint64_t position, uint64_t length)
{
    // What `from` has handed to its file is copied from there; what is still
    // in its buffer is put from the buffer, so that `from` writes nothing
    // sooner than it would have. Copies within this file come from the file.
    if (&from == this) {
        FlushBuffer();
    }
    const uint64_t end = position + length;
    if (position < from.flushed_) {
        const uint64_t inFile = std::min(end, from.flushed_) - position;
        FlushBuffer();
        CopyFromFile(from.fd_, position, inFile);
        position += inFile;
    }
    if (position < end) {
        Put(from.buffer_.get() + (position - from.flushed_), static_cast<size_t>(end - position));
    }
}

void COutputFile::CopyFromFile(int fd, uint64_t position, uint64_t length)
{
    uint64_t done = 0;
    while (done < length) {
        // The copy goes to the file position, which later writes continue from.
        loff_t at = static_cast<loff_t>(position + done);
        const ssize_t got = copy_file_range(fd, &at, fd_, nullptr, length - done, 0);
        if (got > 0) {
            done += static_cast<uint64_t>(got);
            flushed_ += static_cast<uint64_t>(got);
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            ThrowFileError(errno, path_);
        }
        // The kernel cannot copy here: read the bytes back and write them.
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(length - done, kBufferBytes));
        const ssize_t read = pread(fd, buffer_.get(), piece, static_cast<off_t>(position + done));
        if (read <= 0) {
            ThrowFileError(read < 0 ? errno : EIO, path_);
        }
        buffered_ = static_cast<size_t>(read);
        FlushBuffer();
        done += static_cast<uint64_t>(read);
    }
}

void COutputFile::Close()
{
    if (fd_ < 0) {
        return;
    }
    FlushBuffer();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        ThrowFileError(errno, path_);
    }
}

std::optional<uint64_t> FreeSpace(const std::u16string& folder)
{
    struct statvfs status {};
    if (statvfs(ToUtf8(folder).c_str(), &status) != 0) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(status.f_bavail) * status.f_frsize;
}

}  // namespace tessel
