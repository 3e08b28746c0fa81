// Sums and products of sizes read from hostile data: they saturate at the
// largest value instead of wrapping, so that a damaged length can only make
// something too large to read or write, never small.
#pragma once

#include <cstdint>
#include <limits>

namespace tessel {

inline uint64_t SaturatingAdd(uint64_t a, uint64_t b)
{
    uint64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<uint64_t>::max() : sum;
}

inline uint64_t SaturatingMultiply(uint64_t a, uint64_t b)
{
    uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? std::numeric_limits<uint64_t>::max() : product;
}

}  // namespace tessel
