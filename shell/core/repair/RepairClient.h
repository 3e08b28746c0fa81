// What a repair session needs from the window that runs it: the options of a
// repair that starts now, the stop requests, and the handling of each engine
// message on the user-interface thread.
#pragma once

#include "tessel/Tessel.h"

#include <cstdint>

class TRepairClient {
public:
    virtual ~TRepairClient() = default;

    // Fills a zeroed options record for a repair that starts now.
    virtual void GetRepairOptionsStruct(TOptionsStruct& options) = 0;
    // Whether the user asked to stop the running repair (or the batch).
    virtual bool IsStopRequested() const = 0;
    // Handles one relayed engine message; runs on the user-interface thread
    // while the worker waits.
    virtual void FormWndProc(std::uint32_t message, std::uintptr_t parameter) = 0;
};
