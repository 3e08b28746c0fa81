#include "OutputFile.h"

#include "Utf.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace tessel {
namespace {

constexpr size_t kBufferBytes = 1 << 20;

}  // namespace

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
    fd_ = ::open(utf8Path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ < 0) {
        const int errorCode = errno;
        error.emplace(CauseFromErrno(errorCode, utf8Path), errorCode, path);
        return false;
    }
    // Shared with nobody: a file another program holds locked is not replaced.
    // Truncating only after the lock leaves such a file intact.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd_, F_OFD_SETLK, &lock) != 0 && (errno == EAGAIN || errno == EACCES)) {
        error.emplace(FileErrorCause::SharingViolation, errno, path);
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    if (ftruncate(fd_, 0) != 0) {
        const int errorCode = errno;
        error.emplace(CauseFromErrno(errorCode, utf8Path), errorCode, path);
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    buffer_.reset(new uint8_t[kBufferBytes]);
    return true;
}

void COutputFile::Put(const uint8_t* bytes, size_t count)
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

void COutputFile::Fill(uint8_t value, uint64_t count)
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
    buffered_ = 0;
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
