// ByteCursor: the one way the engine reads PSD data. Big-endian integers and
// runs of bytes, read in order from a bounded range, either of bytes in memory
// or of the source file. A read or skip that would pass the end of the range
// is refused before anything is read or moved; from the source, a read that
// the file cannot deliver whole (its end) fails too. A failed read leaves the
// cursor where it was.
#pragma once

#include "BigEndian.h"
#include "FileEx.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tessel {

// The version field of the file header. Version 2 (large documents) widens
// some length fields from 4 to 8 bytes and RLE byte counts from 2 to 4.
enum class FormatVersion : uint16_t { Classic = 1, Large = 2 };

// Bytes of a section or block length field.
constexpr size_t LengthFieldBytes(FormatVersion version) { return version == FormatVersion::Large ? 8 : 4; }
// Bytes of one entry of an RLE byte-count table.
constexpr size_t RleCountBytes(FormatVersion version) { return version == FormatVersion::Large ? 4 : 2; }

class ByteCursor {
public:
    static constexpr uint64_t kToEndOfFile = std::numeric_limits<uint64_t>::max();

    // `size` bytes from `bytes` on; positions count from `bytes`.
    ByteCursor(const uint8_t* bytes, uint64_t size) : bytes_(bytes), end_(size) {}
    // The source from `position` up to `end` (exclusive); positions are file positions.
    ByteCursor(CFileEx& source, uint64_t position, uint64_t end = kToEndOfFile)
        : source_(&source), position_(position), end_(end < position ? position : end)
    {
    }

    uint64_t Position() const { return position_; }
    uint64_t End() const { return end_; }
    uint64_t Remaining() const { return end_ - position_; }

    bool Skip(uint64_t count)
    {
        if (count > Remaining()) {
            return false;
        }
        position_ += count;
        return true;
    }

    bool ReadBytes(uint8_t* destination, size_t count)
    {
        if (count > Remaining()) {
            return false;
        }
        if (source_ != nullptr) {
            return ReadFromSource(destination, count);
        }
        std::memcpy(destination, bytes_ + position_, count);
        position_ += count;
        return true;
    }

    // Data rather than structure: reads what there is of `count` bytes (up to
    // the end of the range or of the file) and returns how many that was.
    size_t ReadUpTo(uint8_t* destination, size_t count)
    {
        const size_t wanted = count < Remaining() ? count : static_cast<size_t>(Remaining());
        if (source_ != nullptr) {
            return ReadAvailableFromSource(destination, wanted);
        }
        std::memcpy(destination, bytes_ + position_, wanted);
        position_ += wanted;
        return wanted;
    }

    template <typename T>
    bool Read(T& value)
    {
        uint8_t bytes[sizeof(T)];
        if (!ReadBytes(bytes, sizeof bytes)) {
            return false;
        }
        value = LoadBigEndian<T>(bytes);
        return true;
    }

    // A length field of `version`'s width.
    bool ReadLength(FormatVersion version, uint64_t& value)
    {
        if (version == FormatVersion::Large) {
            return Read(value);
        }
        uint32_t narrow = 0;
        const bool read = Read(narrow);
        value = read ? narrow : value;
        return read;
    }

    // Reads `count` bytes and compares them with `expected`.
    bool ReadMatches(const void* expected, size_t count)
    {
        uint8_t bytes[16];
        return count <= sizeof bytes && ReadBytes(bytes, count) && std::memcmp(bytes, expected, count) == 0;
    }

private:
    bool ReadFromSource(uint8_t* destination, size_t count);
    size_t ReadAvailableFromSource(uint8_t* destination, size_t count);

    const uint8_t* bytes_ = nullptr;
    CFileEx* source_ = nullptr;
    uint64_t position_ = 0;
    uint64_t end_ = 0;
};

}  // namespace tessel
