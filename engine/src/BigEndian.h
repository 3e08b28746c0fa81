// Big-endian integers from bytes that a ByteCursor has bounded.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace tessel {

// Reads sizeof(T) bytes, most significant first; memcpy needs no alignment, and bytes are swapped
// only on little-endian hosts. E.g. 00 01 gives 1; as int16_t, FF FF gives -1.
template <typename T>
T LoadBigEndian(const uint8_t* bytes)
{
    static_assert(std::is_integral_v<T>);
    std::make_unsigned_t<T> value;
    std::memcpy(&value, bytes, sizeof value);
    if constexpr (std::endian::native == std::endian::little) {
        if constexpr (sizeof(T) == 2) {
            value = __builtin_bswap16(value);
        } else if constexpr (sizeof(T) == 4) {
            value = __builtin_bswap32(value);
        } else if constexpr (sizeof(T) == 8) {
            value = __builtin_bswap64(value);
        }
    }
    return static_cast<T>(value);
}

}  // namespace tessel
