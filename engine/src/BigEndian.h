// Big-endian integers of PSD data: from the source through the reader, which
// reports a short read, or from a window of bytes the caller has bounded.
#pragma once

#include "FileEx.h"

#include <cstdint>
#include <type_traits>

namespace tessel {

template <typename T>
T LoadBigEndian(const uint8_t* bytes)
{
    static_assert(std::is_integral_v<T>);
    std::make_unsigned_t<T> value = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
        value = static_cast<std::make_unsigned_t<T>>((value << 8) | bytes[i]);
    }
    return static_cast<T>(value);
}

// Reads one integer at the source's position; false on a short read.
template <typename T>
bool ReadBigEndian(CFileEx& source, T& value)
{
    uint8_t bytes[sizeof(T)];
    if (source.Read(bytes, sizeof bytes) != sizeof bytes) {
        return false;
    }
    value = LoadBigEndian<T>(bytes);
    return true;
}

}  // namespace tessel
