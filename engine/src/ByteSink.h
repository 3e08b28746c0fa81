// Where decoded image bytes go: an output file, or memory in tests.
#pragma once

#include "FileEx.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessel {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void Put(const uint8_t* bytes, size_t count) = 0;
    virtual void Fill(uint8_t value, uint64_t count) = 0;
    // Puts up to `count` bytes of the source from `position` on, read the
    // source's tolerant way straight into the sink's memory; returns how many
    // the file held (fewer only at its end).
    virtual uint64_t PutSourceBytes(CFileEx& source, uint64_t position, uint64_t count) = 0;
};

class MemorySink : public ByteSink {
public:
    void Put(const uint8_t* bytes, size_t count) override { bytes_.insert(bytes_.end(), bytes, bytes + count); }
    void Fill(uint8_t value, uint64_t count) override { bytes_.insert(bytes_.end(), count, value); }
    uint64_t PutSourceBytes(CFileEx& source, uint64_t position, uint64_t count) override
    {
        const size_t start = bytes_.size();
        bytes_.resize(start + count);
        const size_t delivered = source.ReadAt(position, bytes_.data() + start, count);
        bytes_.resize(start + delivered);
        return delivered;
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace tessel
