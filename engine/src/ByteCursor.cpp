/*
 * The out-of-line source reads of ByteCursor: each seeks the file to the cursor's own position
 * first, so whatever moved the file's position before does not matter.
 */
#include "ByteCursor.h"

namespace tessel {

bool ByteCursor::ReadFromSource(uint8_t* destination, size_t count)
{
    source_->Seek(static_cast<int64_t>(position_), CFileEx::Begin);
    // A whole read or nothing: on a short read the cursor stays put.
    if (source_->Read(destination, count) != count) {
        return false;
    }
    position_ += count;
    return true;
}

size_t ByteCursor::ReadAvailableFromSource(uint8_t* destination, size_t count)
{
    source_->Seek(static_cast<int64_t>(position_), CFileEx::Begin);
    const size_t delivered = source_->Read(destination, count);
    // Unlike ReadFromSource, the cursor moves by what the file delivered, e.g. 40 of 100 bytes
    // near its end.
    position_ += delivered;
    return delivered;
}

}  // namespace tessel
