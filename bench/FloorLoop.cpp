#include "FloorLoop.h"

// Built twice: into the benchmark itself, and into a shared library like the
// engine's, since a loop that calls back across a shared library's boundary
// runs measurably slower on some processors than the same loop inside the
// executable.
extern "C" __attribute__((visibility("default"))) void FloorLoop(RepairCallback callback, uint64_t bytes)
{
    RepairCallback volatile target = callback;  // called through a pointer, as the engine does
    for (uint64_t position = 0; position < bytes; ++position) {
        if (target(TESSEL_MSG_STOP_QUERY, 0, 0) != 0) {
            break;
        }
        const auto percentage =
            static_cast<uint8_t>(static_cast<double>(position + 1) * 100.0 / static_cast<double>(bytes));
        target(TESSEL_MSG_PROGRESS, reinterpret_cast<uintptr_t>(&percentage), 0);
    }
}
