// The binding to the engine: the one call of RepairEntry, and the callback
// through which the engine's messages come back on the worker thread.
#pragma once

#include "tessel/Tessel.h"

#include <cstdint>

// Reserved in the message protocol and never sent by the engine; the callback
// answers it without relaying it, and the window ignores it.
constexpr std::uint32_t kReservedEngineMessage = 1580;

// Puts the six values into a RepairArgs in this order, scrambles it, calls
// RepairEntry and returns its result (1 when a file was written).
std::int32_t CallRepairEntry(const char16_t* srcFile, const TOptionsStruct* options, std::uintptr_t reserved,
                             const char16_t* dstFolder, RepairCallback callback, std::uintptr_t userData);

// The shell's RepairCallback. `userData` is the address of a variable holding
// the TMarlMainThread that runs the call. Answers the stop query from the
// thread's stop flag, swallows 1580, and relays every other message
// to the main form (progress only when its percentage changed). Returns all
// bits set for "stop", else 0.
std::uint32_t RelayCallback(std::uint32_t message, std::uintptr_t parameter, std::uintptr_t userData);
