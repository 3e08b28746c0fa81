// Byte buffers that start on a page boundary, for the memory that file data
// is read into and written from. The kernel copies page cache data to and
// from such a buffer at full speed; a buffer as the allocator hands out
// large blocks (16 bytes into a page) takes about twice as long per byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace tessel {

inline constexpr std::align_val_t kPageAlignment{4096};

struct PageAlignedDelete {
    void operator()(uint8_t* bytes) const { ::operator delete[](bytes, kPageAlignment); }
};

using PageAlignedBytes = std::unique_ptr<uint8_t[], PageAlignedDelete>;

// Throws std::bad_alloc as a plain allocation does.
inline PageAlignedBytes AllocatePageAligned(size_t count)
{
    return PageAlignedBytes(new (kPageAlignment) uint8_t[count]);
}

}  // namespace tessel
