#include "MarlMainThread.h"

#include "RepairSession.h"

TMarlMainThread::TMarlMainThread(TRepairSession* session, QString srcFile, QString dstFile)
    : FSession(session), FSrcFile(std::move(srcFile)), FDstFile(std::move(dstFile))
{
    if (FSession != nullptr) {
        FSession->RepairOptions(FOptionsStruct);
        // The relay forwards only changes of the percentage anyway.
        FOptionsStruct.dwFlags |= TESSEL_FLAG_COARSE_PROGRESS;
    }
}

TMarlMainThread::~TMarlMainThread()
{
    RequestStop();
    wait();
}

void TMarlMainThread::RequestStop()
{
    FStopRequested.store(true, std::memory_order_relaxed);
    requestInterruption();
}

bool TMarlMainThread::IsStopRequested() const
{
    return FStopRequested.load(std::memory_order_relaxed) || (FSession != nullptr && FSession->IsStopRequested());
}

void TMarlMainThread::run() { FSuccessful = RepairFile(FSrcFile, FDstFile, &FOptionsStruct); }

void TMarlMainThread::RelayToForm(std::uint32_t message, std::uintptr_t parameter)
{
    if (FSession != nullptr) {
        FSession->Send(message, parameter);
    }
}

void TMarlMainThread::RelayProgress(std::uint8_t percentage, std::uintptr_t parameter)
{
    if (percentage == FLastRelayedPercentage) {
        return;
    }
    // A value held back waits for its interval; the clock is read only now
    // and then meanwhile, not for every scanned byte.
    if (percentage == FHeldBackPercentage && ++FCallsHeldBack % kHeldBackCallsPerClockRead != 0) {
        return;
    }
    const auto now = Now();
    if (FLastRelayedPercentage >= 0 && percentage != 100 && now - FLastRelayTime < kProgressInterval) {
        FHeldBackPercentage = percentage;
        return;
    }
    FLastRelayedPercentage = percentage;
    FHeldBackPercentage = -1;
    RelayToForm(TESSEL_MSG_PROGRESS, parameter);
    // Counted from when it was handed over (or, when the window watches each
    // message, shown), so a window that keeps the engine waiting is not sent more.
    FLastRelayTime = Now();
}
