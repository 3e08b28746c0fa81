// CFileEx: the tolerant, buffered reader of a damaged source file.
//
// Every piece of the file that the operating system cannot read (at most one
// sector) is delivered as zeros and reading goes on behind it, so a read
// delivers fewer bytes than asked only at the end of the file. Two 64 KiB
// buffers serve the scan's small reads around one position from memory.
#pragma once

#include "Exceptions.h"
#include "PageAlignedBytes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tessel {

class CFileEx {
public:
    static constexpr uint32_t kBufferSize = 65536;
    static constexpr uint32_t kDefaultSectorSize = 512;

    enum SeekOrigin : int { Begin = 0, Current = 1, End = 2 };

    struct BufferState {
        uint64_t firstPosition;
        uint32_t validBytes;
    };

    CFileEx();
    virtual ~CFileEx();
    CFileEx(const CFileEx&) = delete;
    CFileEx& operator=(const CFileEx&) = delete;

    // Opens the file for reading and takes a shared read lock on it, so that a
    // program holding a write lock counts as a sharing violation. On failure
    // returns false and fills `error` with the cause, the errno value and the path.
    bool Open(const std::u16string& path, std::optional<FileException>& error);
    void Close();

    // Returns the number of bytes delivered; fewer than `count` only at the end of the file.
    size_t Read(void* destination, size_t count);
    // Reads `count` bytes at `position` the same tolerant way, straight into
    // `destination`: neither the position nor the buffers change.
    size_t ReadAt(uint64_t position, uint8_t* destination, size_t count)
    {
        return ReadSectors(position, destination, count);
    }
    // Asks the system for a larger read-ahead: the file is read from start to end.
    void AdviseSequential() const;
    // No bound check: the position may lie beyond the end, where reads deliver nothing.
    uint64_t Seek(int64_t offset, int origin);
    uint64_t GetPosition() const { return position_; }
    // The size of a regular file or of a block device; 0 when it cannot be learned.
    uint64_t GetLength() const;
    // The short-read flag: the last Read delivered fewer bytes than asked.
    bool IsEOF() const { return shortRead_; }
    uint32_t SectorSize() const { return sectorSize_; }

    // The bytes from the position to the end of the buffer that holds the
    // position; empty when no buffer does. Reads nothing and changes nothing:
    // the scan's fast path.
    std::span<const uint8_t> BufferedBytes() const
    {
        for (const Buffer* buffer : {&bufferA_, &bufferB_}) {
            if (buffer->Covers(position_)) {
                const uint64_t offset = position_ - buffer->firstPosition;
                return {buffer->data + offset, buffer->validBytes - offset};
            }
        }
        return {};
    }
    BufferState BufferA() const { return {bufferA_.firstPosition, bufferA_.validBytes}; }
    BufferState BufferB() const { return {bufferB_.firstPosition, bufferB_.validBytes}; }

    [[noreturn]] void Duplicate() const;
    [[noreturn]] void LockRange(uint64_t position, uint64_t count) const;
    [[noreturn]] void UnlockRange(uint64_t position, uint64_t count) const;

private:
    struct Buffer {
        uint8_t* data;
        uint64_t firstPosition;
        uint32_t validBytes;
        bool Covers(uint64_t position) const
        {
            return validBytes != 0 && position >= firstPosition && position - firstPosition < validBytes;
        }
    };

    Buffer& BufferToRefill();
    // Reads `count` bytes at `position` without moving the position.
    size_t ReadSectors(uint64_t position, uint8_t* destination, size_t count);
    size_t ReadPieces(uint64_t position, uint8_t* destination, size_t count);
    // One operating-system read; an unreadable piece becomes zeros. Returns
    // the bytes delivered, 0 at the end of the file.
    size_t GuardedRead(uint64_t position, uint8_t* destination, size_t count);

    int fd_ = -1;
    bool shortRead_ = false;
    PageAlignedBytes memory_;
    Buffer bufferA_;
    Buffer bufferB_;
    uint64_t position_ = 0;
    uint32_t sectorSize_ = kDefaultSectorSize;
};

}  // namespace tessel
