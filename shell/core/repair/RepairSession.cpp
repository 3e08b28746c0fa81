#include "RepairSession.h"

#include "MarlMainThread.h"
#include "RepairClient.h"

#include <QEventLoop>
#include <QScopeGuard>
#include <QThread>
#include <string>

namespace {

// Messages whose parameter is a text that the window only reads.
bool CarriesText(std::uint32_t message)
{
    return message == TESSEL_MSG_SOURCE || message == TESSEL_MSG_LOG || message == TESSEL_MSG_FILE_WRITTEN ||
           message == TESSEL_MSG_ERROR;
}

}  // namespace

TRepairSession::TRepairSession(TRepairClient& client) : FClient(client) {}

TRepairSession::~TRepairSession() = default;

bool TRepairSession::Run(TMarlMainThread& thread)
{
    if (IsRunning()) {
        return false;
    }
    FThread = &thread;
    FFilesWritten = 0;
    const auto done = qScopeGuard([this] { FThread = nullptr; });

    QEventLoop loop;
    QObject::connect(&thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread.start(QThread::TimeCriticalPriority);
    if (FClient.IsStopRequested()) {
        thread.RequestStop();
    }
    // The quit of a thread that has already ended is queued, so the loop
    // ends at once in that case.
    loop.exec();
    thread.wait();
    return thread.IsSuccessful();
}

void TRepairSession::RequestStop()
{
    if (FThread != nullptr) {
        FThread->RequestStop();
    }
}

void TRepairSession::Send(std::uint32_t message, std::uintptr_t parameter)
{
    if (QThread::currentThread() == thread()) {
        Deliver(message, parameter);
        return;
    }
    if (CarriesText(message)) {
        // The text lives in the engine's memory only during the callback.
        std::u16string text(reinterpret_cast<const char16_t*>(parameter));
        QMetaObject::invokeMethod(
            this,
            [this, message, text = std::move(text)] { Deliver(message, reinterpret_cast<std::uintptr_t>(text.c_str())); },
            Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, message, parameter] { Deliver(message, parameter); }, Qt::BlockingQueuedConnection);
}

void TRepairSession::Deliver(std::uint32_t message, std::uintptr_t parameter)
{
    if (message == TESSEL_MSG_FILE_WRITTEN) {
        ++FFilesWritten;
    }
    FClient.FormWndProc(message, parameter);
}
