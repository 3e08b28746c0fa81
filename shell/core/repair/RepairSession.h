// One repair session, shared by the single-file repair and every batch entry:
// the worker thread of the engine call that runs, the relay of its messages
// to the user-interface thread, the stop request, the count of files written
// and the repair log. At most one engine call runs at a time.
#pragma once

#include "RepairLog.h"
#include "tessel/Tessel.h"

#include <QObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

class QThread;
class TMarlMainThread;
class TRepairClient;

class TRepairSession : public QObject {
    Q_OBJECT
public:
    explicit TRepairSession(TRepairClient& client);
    ~TRepairSession() override;

    TRepairClient& Client() const { return FClient; }
    TRepairLog& Log() { return FLog; }
    const TRepairLog& Log() const { return FLog; }

    // Whether an engine call or a batch is under way.
    bool IsRunning() const { return FThread != nullptr || FBatchThread != nullptr; }
    // Files the running (or the last) single-file engine call announced as written.
    int FilesWritten() const { return FFilesWritten; }

    // On the user-interface thread: runs `thread` at time-critical priority
    // (where the system allows it) and waits for its end with the
    // user-interface events running, so the window stays live and a stop
    // request reaches the engine. Returns the thread's result. Refuses
    // (returns false at once, starting nothing) while another call or a batch
    // runs, since the events processed while waiting may try to start one.
    // On a batch's worker: makes the engine call right there.
    bool Run(TMarlMainThread& thread);
    // On the user-interface thread: runs `entries` on one worker thread, on
    // which Run makes each engine call, and waits as Run does until it has
    // ended and the window has handled everything it handed over. The worker
    // does not wait for the window between entries (see WaitForWindow), so
    // a batch of small files costs little more than its engine calls. An
    // exception that ends `entries` is thrown here. Refuses (returns false)
    // like Run.
    bool RunBatch(const std::function<void()>& entries);

    // User-interface thread: asks the running engine call, and a running batch, to stop.
    void RequestStop();
    // Any thread: whether a stop was asked since the running call or batch began.
    bool IsStopRequested() const { return FStopRequested.load(std::memory_order_relaxed); }
    // The options of an engine call that starts now: the window's. On a
    // batch's worker, the window's as of its last turn, which it records for
    // the batch each time it has handled what the worker handed over.
    void RepairOptions(TOptionsStruct& options);

    // Worker side: has the client handle the message on the user-interface
    // thread, in the order sent, through the session's queue. A log line, an
    // error, the source, a file written and the progress are copied, so the
    // engine goes on at once; the window takes every message queued by then
    // at its next turn. The message box (which must keep the engine waiting
    // until it is closed) and any message whose parameter is unknown are
    // queued as they are and return when the client has handled them; so
    // does the progress when the client watches each message.
    // Called directly when already on that thread.
    void Send(std::uint32_t message, std::uintptr_t parameter);
    // Worker side: has the window run `step` in order with the messages; the worker goes on at once.
    void Post(std::function<void()> step);
    // Worker side: has the window run `step` in order with the messages and waits until it has.
    void Call(const std::function<void()>& step);
    // Batch worker, before each entry: waits until the window is at most
    // kBatchLead messages behind, so that what it shows, and where a stop
    // takes effect, stays close to the engine. When the client watches each
    // message, waits until the window has handled all of them, so every
    // entry starts after the window has seen the one before.
    void WaitForWindow();

    // Messages the window may be behind a batch's worker: about fifty small
    // files, which the worker repairs in a few of the window's paints.
    static constexpr std::size_t kBatchLead = 1024;
    // How often the window takes what a batch's worker handed over, unless a
    // message holds the worker: waking the window for each message would
    // cost the worker more than a small file's repair.
    static constexpr std::chrono::milliseconds kBatchDeliveryInterval{8};

private:
    // A message on its way to the user-interface thread: a text or a
    // percentage copied (`copied`; the parameter then points at the copy once
    // delivered), any other parameter as sent, or a step to run; with the flag
    // that tells a waiting worker that it was handled.
    struct TQueuedMessage {
        std::uint32_t message = 0;
        std::uintptr_t parameter = 0;
        std::u16string text;
        std::uint8_t percentage = 0;
        bool copied = false;
        std::function<void()> step;
        bool* handled = nullptr;
    };

    // Worker side: queues the message and, when it waits, returns once it was handled.
    void Enqueue(TQueuedMessage queued, bool waits);
    // User-interface side: delivers the queued messages, oldest first, until the queue is empty.
    void DeliverQueued();
    void Deliver(const TQueuedMessage& queued);
    // Whether the calling thread is a running batch's worker.
    bool OnBatchWorker() const;
    // Whether the window takes the messages on the batch's timer instead of being woken for each.
    bool DeliversOnTimer() const { return FBatchThread != nullptr && !FWatchesEachMessage; }
    // Starts `worker` (and, for a batch that delivers on a timer, the timer)
    // and waits for its end with the user-interface events running, then
    // delivers what it left queued.
    void RunToTheEnd(QThread& worker);

    TRepairClient& FClient;
    TRepairLog FLog;
    TMarlMainThread* FThread = nullptr;
    QThread* FBatchThread = nullptr;
    int FFilesWritten = 0;
    std::atomic<bool> FStopRequested{false};
    // Set on the user-interface thread before a worker starts, read by it.
    bool FWatchesEachMessage = false;
    std::mutex FQueueMutex;
    std::condition_variable FHandled;
    std::deque<TQueuedMessage> FQueue;
    // Guarded by FQueueMutex: messages queued or being delivered, the number
    // a waiting batch worker waits for them to fall to, and the options for
    // the batch's next call.
    std::size_t FUnhandled = 0;
    std::optional<std::size_t> FWorkerWaitsFor;
    // Guarded by FQueueMutex: a delivery was asked for or runs, and takes what is queued by its end.
    bool FDeliveryDue = false;
    TOptionsStruct FBatchOptions{};
};
