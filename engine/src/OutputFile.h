// A recovered file being written: created exclusively (never over an existing
// file), locked against other writers, buffered; a failed write throws FileException (e.g. "Disk full while ...").
#pragma once

#include "ByteSink.h"
#include "Exceptions.h"
#include "PageAlignedBytes.h"

#include <cstring>
#include <optional>
#include <string>

namespace tessel {

class COutputFile : public ByteSink {
public:
    COutputFile() = default;
    // Keeps what was written so far (the file stays on disk), errors ignored.
    ~COutputFile() override;
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // Creates the file; fails with EEXIST when the name is taken. On failure
    // returns false and fills `error`.
    bool Create(const std::u16string& path, std::optional<FileException>& error);
    // Runs of a few bytes come by the million when rows are decoded, so the
    // common case, room in the buffer, is handled inline.
    void Put(const uint8_t* bytes, size_t count) override
    {
        if (count <= kBufferBytes - buffered_) {
            std::memcpy(buffer_.get() + buffered_, bytes, count);
            buffered_ += count;
        } else {
            PutAcrossFlushes(bytes, count);
        }
    }
    void Fill(uint8_t value, uint64_t count) override
    {
        if (count <= kBufferBytes - buffered_) {
            std::memset(buffer_.get() + buffered_, value, count);
            buffered_ += count;
        } else {
            FillAcrossFlushes(value, count);
        }
    }
    // Reads the source straight into the file's buffer: raw image data is
    // copied without a stop in between.
    uint64_t PutSourceBytes(CFileEx& source, uint64_t position, uint64_t count) override;
    // Bytes written so far: the file position of the next byte put.
    uint64_t Written() const { return flushed_ + buffered_; }
    // Appends `length` bytes of `from` (this file or another one being
    // written) from its `position` on, which must have been written already,
    // copied by the kernel where it can, so that a channel written again is
    // not decoded again.
    void AppendWritten(COutputFile& from, uint64_t position, uint64_t length);
    void PutU16(uint16_t value);  // big-endian
    void PutU32(uint32_t value);  // big-endian
    void PutU64(uint64_t value);  // big-endian
    // Writes what is buffered and closes; throws on a failed write.
    void Close();
    const std::u16string& Path() const { return path_; }

private:
    static constexpr size_t kBufferBytes = 1 << 20;

    void PutAcrossFlushes(const uint8_t* bytes, size_t count);
    void FillAcrossFlushes(uint8_t value, uint64_t count);
    void FlushBuffer();
    // Appends `length` bytes of the open file `fd` from `position` on; the
    // buffer must be empty.
    void CopyFromFile(int fd, uint64_t position, uint64_t length);

    int fd_ = -1;
    std::u16string path_;
    PageAlignedBytes buffer_;
    size_t buffered_ = 0;
    uint64_t flushed_ = 0;  // bytes already handed to the file
};

// Bytes that may still be written to the volume holding `folder`; nothing
// when it cannot be learned.
std::optional<uint64_t> FreeSpace(const std::u16string& folder);

}  // namespace tessel
