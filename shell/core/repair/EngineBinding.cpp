/*
 * Bridges to the repair engine. CallRepairEntry packs its arguments into a RepairArgs, passes it
 * to TesselScramble and then to RepairEntry. RelayCallback answers the engine's messages for a
 * TMarlMainThread reached through userData.
 */
#include "EngineBinding.h"

#include "MarlMainThread.h"

std::int32_t CallRepairEntry(const char16_t* srcFile, const TOptionsStruct* options, std::uintptr_t reserved,
                             const char16_t* dstFolder, RepairCallback callback, std::uintptr_t userData)
{
    RepairArgs args{srcFile, options, reserved, dstFolder, callback, userData};
    TesselScramble(&args);
    return RepairEntry(&args);
}

std::uint32_t RelayCallback(std::uint32_t message, std::uintptr_t parameter, std::uintptr_t userData)
{
    // userData holds the address of a TMarlMainThread pointer, not the thread itself.
    TMarlMainThread* thread = *reinterpret_cast<TMarlMainThread* const*>(userData);
    switch (message) {
    case TESSEL_MSG_STOP_QUERY:
        // All bits are set when a stop was requested, and zero otherwise.
        return thread->IsStopRequested() ? 0xFFFFFFFFu : 0u;
    case kReservedEngineMessage:
        return 0;
    case TESSEL_MSG_PROGRESS:
        // The byte at parameter goes along with parameter itself.
        thread->RelayProgress(*reinterpret_cast<const std::uint8_t*>(parameter), parameter);
        return 0;
    default:
        thread->RelayToForm(message, parameter);
        return 0;
    }
}
