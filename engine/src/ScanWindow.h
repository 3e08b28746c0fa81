// A window of source bytes in memory from one position on, so that the
// candidate search can test every position whose kQuickTestWindow bytes were
// read.
#pragma once

#include "FileEx.h"
#include "PageAlignedBytes.h"
#include "ScanLayout.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tessel {

// Past the end of the file the window holds zeros: the in-memory tests only
// look at bytes a probe would have to read to accept a position, so a position
// whose structure would need bytes past the end is still refused, as by the probes.
class ScanWindow {
public:
    explicit ScanWindow(size_t positions)
        : capacity_(positions + kQuickTestWindow - 1), bytes_(AllocatePageAligned(capacity_ + kQuickTestWindow - 1))
    {
    }
    // Reads from `position`; returns how many positions from there can be
    // tested in memory, 0 at the end of the file. Uses nothing of `source`
    // but its tolerant positioned read, so another thread may call it.
    size_t Load(CFileEx& source, uint64_t position)
    {
        const size_t delivered = source.ReadAt(position, bytes_.get(), capacity_);
        if (delivered == capacity_) {
            return delivered - (kQuickTestWindow - 1);
        }
        std::memset(bytes_.get() + delivered, 0, kQuickTestWindow - 1);
        return delivered;
    }
    const uint8_t* Bytes() const { return bytes_.get(); }

private:
    size_t capacity_;
    PageAlignedBytes bytes_;
};

}  // namespace tessel
