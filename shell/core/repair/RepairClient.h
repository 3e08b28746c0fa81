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
    // Handles one relayed engine message on the user-interface thread.
    virtual void FormWndProc(std::uint32_t message, std::uintptr_t parameter) = 0;
    // Whether the client acts on single messages as they come (a stop asked
    // at a given point of a repair, say): the engine then waits at each
    // progress until the client has handled it, and each batch entry starts
    // only once the client has handled everything before it.
    virtual bool WatchesEachMessage() const { return false; }
};
