#include "MarlMainThread.h"

#include "RepairClient.h"
#include "RepairSession.h"

TMarlMainThread::TMarlMainThread(TRepairSession* session, QString srcFile, QString dstFile)
    : FSession(session), FSrcFile(std::move(srcFile)), FDstFile(std::move(dstFile))
{
    if (FSession != nullptr) {
        FSession->Client().GetRepairOptionsStruct(FOptionsStruct);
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

void TMarlMainThread::run() { FSuccessful = RepairFile(FSrcFile, FDstFile, &FOptionsStruct); }

void TMarlMainThread::RelayToForm(std::uint32_t message, std::uintptr_t parameter)
{
    if (FSession != nullptr) {
        FSession->Send(message, parameter);
    }
}
