/*
 * Checks that ProgressMeter's percentage equals a floating-point reference at every position for
 * small lengths, and that for a 5 TB length NextChange lands exactly where the percentage rises.
 */
#include "ProgressMeter.h"

#include <gtest/gtest.h>

namespace tessel {
namespace {

// The reference truncates and caps at 100. For length 7, position 0 gives 100/7, truncated to 14,
// and any position past the end gives 100.
uint8_t Formula(uint64_t position, uint64_t length)
{
    const double value = static_cast<double>(position + 1) * 100.0 / static_cast<double>(length);
    return static_cast<uint8_t>(value > 100.0 ? 100.0 : value);
}

TEST(ProgressMeter, EqualsTheFloatingPointFormulaAtEveryPosition)
{
    for (uint64_t length : {1ull, 2ull, 7ull, 99ull, 100ull, 101ull, 300ull, 12345ull, 1000003ull}) {
        ProgressMeter meter(length);
        for (uint64_t position = 0; position < length + 5; ++position) {
            ASSERT_EQ(meter.After(position), Formula(position, length)) << length << " at " << position;
        }
    }
}

TEST(ProgressMeter, HugeLengthsChangeAtTheRightPositions)
{
    // Around every change of a 5 TB file, the positions just before and at it.
    const uint64_t length = 5'000'000'000'017ull;
    ProgressMeter meter(length);
    uint64_t position = 0;
    for (int step = 0; step < 100; ++step) {
        ASSERT_EQ(meter.After(position), Formula(position, length));
        // The value just before next must equal the current one, and the value at next must be
        // greater.
        const uint64_t next = meter.NextChange();
        ASSERT_EQ(Formula(next - 1, length), Formula(position, length));
        ASSERT_GT(Formula(next, length), Formula(position, length));
        position = next;
    }
}

}  // namespace
}  // namespace tessel
