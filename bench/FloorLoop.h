// The floor of the scan's design: for every byte, the stop query, the
// percentage computed in floating point, and the progress message.
#pragma once

#include "tessel/Tessel.h"

#include <cstdint>

extern "C" void FloorLoop(RepairCallback callback, uint64_t bytes);
