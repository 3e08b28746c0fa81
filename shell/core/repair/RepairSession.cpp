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
    DeliverQueued();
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
    TQueuedMessage queued{message, parameter};
    bool handled = false;
    if (CarriesText(message)) {
        // The text lives in the engine's memory only during the callback.
        queued.text = reinterpret_cast<const char16_t*>(parameter);
    } else {
        queued.handled = &handled;
    }
    const bool waits = queued.handled != nullptr;
    std::unique_lock lock(FQueueMutex);
    FQueue.push_back(std::move(queued));
    // A queue that held messages already has a delivery under way, which takes this one too.
    if (FQueue.size() == 1) {
        QMetaObject::invokeMethod(this, &TRepairSession::DeliverQueued, Qt::QueuedConnection);
    }
    if (waits) {
        FHandled.wait(lock, [&handled] { return handled; });
    }
}

void TRepairSession::DeliverQueued()
{
    for (;;) {
        std::unique_lock lock(FQueueMutex);
        if (FQueue.empty()) {
            return;
        }
        const TQueuedMessage queued = std::move(FQueue.front());
        FQueue.pop_front();
        lock.unlock();
        if (queued.handled == nullptr) {
            Deliver(queued.message, reinterpret_cast<std::uintptr_t>(queued.text.c_str()));
            continue;
        }
        // The engine waits until the message was handled, also when handling it threw.
        const auto release = qScopeGuard([this, &queued] {
            const std::lock_guard relock(FQueueMutex);
            *queued.handled = true;
            FHandled.notify_all();
        });
        Deliver(queued.message, queued.parameter);
    }
}

void TRepairSession::Deliver(std::uint32_t message, std::uintptr_t parameter)
{
    if (message == TESSEL_MSG_FILE_WRITTEN) {
        ++FFilesWritten;
    }
    FClient.FormWndProc(message, parameter);
}
