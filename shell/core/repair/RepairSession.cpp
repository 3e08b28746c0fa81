/*
 * Runs engine calls on worker threads while the user-interface thread keeps its event loop, and
 * carries the workers' messages back to it through one mutex-guarded queue. Run and RunBatch both
 * go through RunToTheEnd, which starts the worker, spins a local event loop until the worker
 * finishes, then drains the queue. A worker's Send, Post and Call put entries on FQueue through
 * Enqueue, and DeliverQueued takes them oldest first on the user-interface thread and hands each
 * to the client. FUnhandled counts entries not yet handled, and FHandled wakes workers that wait
 * for one entry or for the backlog to shrink.
 */
#include "RepairSession.h"

#include "MarlMainThread.h"
#include "RepairClient.h"

#include <QEventLoop>
#include <QScopeGuard>
#include <QTimer>
#include <QThread>
#include <exception>
#include <memory>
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

bool TRepairSession::OnBatchWorker() const
{
    // Compared against the calling thread, so that a batch entry's Run executes inline, while a
    // Run on the user-interface thread during a batch takes the refusal path.
    return FBatchThread != nullptr && QThread::currentThread() == FBatchThread;
}

bool TRepairSession::Run(TMarlMainThread& thread)
{
    // FThread is left untouched here, so a stop reaches an entry only through the session's flag,
    // which TMarlMainThread::IsStopRequested also reads.
    if (OnBatchWorker()) {
        thread.RunHere();
        return thread.IsSuccessful();
    }
    if (IsRunning()) {
        return false;
    }
    FThread = &thread;
    // Reset for each single-file call only; a batch never resets it, so there it keeps counting
    // across entries.
    FFilesWritten = 0;
    // Clears FThread also when RunToTheEnd throws, so that IsRunning does not stay true.
    const auto done = qScopeGuard([this] { FThread = nullptr; });
    RunToTheEnd(thread);
    return thread.IsSuccessful();
}

bool TRepairSession::RunBatch(const std::function<void()>& entries)
{
    if (IsRunning()) {
        return false;
    }
    // Zeroed first because the client fills a zeroed record; the entries read this copy through
    // RepairOptions until DeliverQueued refreshes it.
    FBatchOptions = {};
    FClient.GetRepairOptionsStruct(FBatchOptions);
    std::exception_ptr failure;
    // The exception is caught on the worker and rethrown below, after RunToTheEnd has waited for
    // the thread, so `failure` is only read once the worker has ended.
    const std::unique_ptr<QThread> worker(QThread::create([&entries, &failure] {
        try {
            entries();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    // Set before RunToTheEnd so that DeliversOnTimer and OnBatchWorker already see the batch when
    // the timer is decided and the worker starts.
    FBatchThread = worker.get();
    const auto done = qScopeGuard([this] { FBatchThread = nullptr; });
    RunToTheEnd(*worker);
    if (failure) {
        std::rethrow_exception(failure);
    }
    return true;
}

void TRepairSession::RunToTheEnd(QThread& worker)
{
    // A stop asked before the start counts.
    FStopRequested = FClient.IsStopRequested();
    // Fixed for the whole run: Send and WaitForWindow on the worker read it to decide copying and
    // the lead.
    FWatchesEachMessage = FClient.WatchesEachMessage();
    QTimer delivery;
    // Only a batch whose client does not watch each message is drained on the timer; otherwise
    // Enqueue posts a queued delivery for each burst.
    if (DeliversOnTimer()) {
        delivery.callOnTimeout(this, &TRepairSession::DeliverQueued);
        delivery.start(kBatchDeliveryInterval);
    }
    QEventLoop loop;
    QObject::connect(&worker, &QThread::finished, &loop, &QEventLoop::quit);
    // Started after the finished connection exists, so a worker that ends at once still quits the
    // loop.
    worker.start(QThread::TimeCriticalPriority);
    // The quit of a thread that has already ended is queued, so the loop
    // ends at once in that case.
    loop.exec();
    // Once the thread has ended nothing more can be queued, so this DeliverQueued empties the
    // queue for good.
    worker.wait();
    DeliverQueued();
}

void TRepairSession::RequestStop()
{
    // Set also when no single-file thread runs, so a batch's entries see it at their next stop
    // query.
    FStopRequested = true;
    if (FThread != nullptr) {
        FThread->RequestStop();
    }
}

void TRepairSession::RepairOptions(TOptionsStruct& options)
{
    // On the worker the snapshot is read under the lock, because DeliverQueued rewrites it on the
    // user-interface thread.
    if (!OnBatchWorker()) {
        FClient.GetRepairOptionsStruct(options);
        return;
    }
    const std::lock_guard lock(FQueueMutex);
    options = FBatchOptions;
}

void TRepairSession::Send(std::uint32_t message, std::uintptr_t parameter)
{
    TQueuedMessage queued{message, parameter};
    // On the user-interface thread the message is handled at once, with no queueing and no copy.
    if (QThread::currentThread() == thread()) {
        Deliver(queued);
        return;
    }
    // A text lives in the engine's memory, and a percentage in its stack, only during the callback.
    const bool copied = CarriesText(message) || (message == TESSEL_MSG_PROGRESS && !FWatchesEachMessage);
    // A log line is copied into queued.text and the worker goes on at once; a progress sent while
    // the client watches each message is not copied, and the worker waits until it was handled.
    if (CarriesText(message)) {
        // The u16string assignment copies the text up to its terminating null.
        queued.text = reinterpret_cast<const char16_t*>(parameter);
    } else if (copied) {
        queued.percentage = *reinterpret_cast<const std::uint8_t*>(parameter);
    }
    queued.copied = copied;
    // Anything not copied waits, since its parameter may point into memory that is valid only
    // until the callback returns.
    Enqueue(std::move(queued), !copied);
}

void TRepairSession::Post(std::function<void()> step)
{
    if (QThread::currentThread() == thread()) {
        step();
        return;
    }
    TQueuedMessage queued;
    // The worker goes on before `step` runs, so `step` must own whatever it uses.
    queued.step = std::move(step);
    Enqueue(std::move(queued), false);
}

void TRepairSession::Call(const std::function<void()>& step)
{
    if (QThread::currentThread() == thread()) {
        step();
        return;
    }
    TQueuedMessage queued;
    // Run while the worker is held in Enqueue, so `step` may refer to the worker's locals.
    queued.step = step;
    Enqueue(std::move(queued), true);
}

void TRepairSession::WaitForWindow()
{
    // With a lead of 0 the worker waits until FUnhandled is 0; with kBatchLead it waits only when
    // more than 1024 are pending, and then until 512 remain.
    const std::size_t lead = FWatchesEachMessage ? 0 : kBatchLead;
    std::unique_lock lock(FQueueMutex);
    if (FUnhandled <= lead) {
        return;
    }
    // Once behind, the window catches up by half the lead before the worker
    // goes on, so that the two do not wake each other for every message.
    FWorkerWaitsFor = lead / 2;
    FHandled.wait(lock, [this] { return FUnhandled <= *FWorkerWaitsFor; });
    // Cleared under the lock, so DeliverQueued stops notifying for the threshold.
    FWorkerWaitsFor.reset();
}

void TRepairSession::Enqueue(TQueuedMessage queued, bool waits)
{
    // `handled` lives on this stack frame, which the worker does not leave until DeliverQueued has
    // set the flag.
    bool handled = false;
    if (waits) {
        queued.handled = &handled;
    }
    std::unique_lock lock(FQueueMutex);
    FQueue.push_back(std::move(queued));
    ++FUnhandled;
    // FDeliveryDue stays set until a delivery finds the queue empty, so a burst of sends posts one
    // DeliverQueued; a waiting message posts one even in timer mode, so the worker is not held
    // until the next tick.
    if (!FDeliveryDue && (waits || !DeliversOnTimer())) {
        FDeliveryDue = true;
        QMetaObject::invokeMethod(this, &TRepairSession::DeliverQueued, Qt::QueuedConnection);
    }
    if (waits) {
        // DeliverQueued sets the flag under this mutex, so the wake-up cannot fall between the
        // check and the wait.
        FHandled.wait(lock, [&handled] { return handled; });
    }
}

void TRepairSession::DeliverQueued()
{
    for (;;) {
        // The lock is taken for each entry and dropped while it is delivered, so the worker keeps
        // queueing and the client's handler never runs under the mutex.
        std::unique_lock lock(FQueueMutex);
        if (FQueue.empty()) {
            // Cleared under the lock that Enqueue tests, so a message queued after this point
            // posts a new delivery.
            FDeliveryDue = false;
            break;
        }
        TQueuedMessage queued = std::move(FQueue.front());
        FQueue.pop_front();
        lock.unlock();
        // Points the parameter at the copy held in this local, which lives until the client's
        // handler has returned.
        if (queued.copied) {
            queued.parameter = queued.message == TESSEL_MSG_PROGRESS
                                   ? reinterpret_cast<std::uintptr_t>(&queued.percentage)
                                   : reinterpret_cast<std::uintptr_t>(queued.text.c_str());
        }
        // A waiting worker learns that the message was handled, also when handling it threw.
        const auto release = qScopeGuard([this, &lock, &queued] {
            lock.lock();
            --FUnhandled;
            if (queued.handled != nullptr) {
                *queued.handled = true;
            }
            // A non-waiting entry wakes the batch worker only when the backlog reaches its
            // threshold, for example when FUnhandled drops to 512 while it waits for 512.
            if (queued.handled != nullptr || (FWorkerWaitsFor && FUnhandled <= *FWorkerWaitsFor)) {
                FHandled.notify_all();
            }
        });
        Deliver(queued);
    }
    // Runs after every drain, timer ticks and the final one included, so each batch entry starts
    // with options at most one drain old.
    if (FBatchThread != nullptr) {
        // The batch's next engine call takes the options as the window shows them now.
        TOptionsStruct options{};
        FClient.GetRepairOptionsStruct(options);
        const std::lock_guard lock(FQueueMutex);
        FBatchOptions = options;
    }
}

void TRepairSession::Deliver(const TQueuedMessage& queued)
{
    if (queued.step) {
        queued.step();
        return;
    }
    // Counted as the message is handled, so FilesWritten matches what the window has seen.
    if (queued.message == TESSEL_MSG_FILE_WRITTEN) {
        ++FFilesWritten;
    }
    FClient.FormWndProc(queued.message, queued.parameter);
}
