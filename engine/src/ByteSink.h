// Where decoded image bytes go: an output file, or memory in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessel {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void Put(const uint8_t* bytes, size_t count) = 0;
    virtual void Fill(uint8_t value, uint64_t count) = 0;
};

class MemorySink : public ByteSink {
public:
    void Put(const uint8_t* bytes, size_t count) override { bytes_.insert(bytes_.end(), bytes, bytes + count); }
    void Fill(uint8_t value, uint64_t count) override { bytes_.insert(bytes_.end(), count, value); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace tessel
