// One repair session, shared by the single-file repair and every batch entry:
// the worker thread of the engine call that runs, the relay of its messages
// to the user-interface thread, the stop request, the count of files written
// and the repair log. At most one engine call runs at a time.
#pragma once

#include "RepairLog.h"

#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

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

    // Whether an engine call is under way.
    bool IsRunning() const { return FThread != nullptr; }
    // Files the running (or the last) engine call announced as written.
    int FilesWritten() const { return FFilesWritten; }

    // Runs `thread` at time-critical priority (where the system allows it) and
    // waits for its end with the user-interface events running, so the window
    // stays live and a stop request reaches the engine. Returns the thread's
    // result. Refuses (returns false at once, starting nothing) while another
    // call runs, since the events processed while waiting may try to start one.
    bool Run(TMarlMainThread& thread);
    // Asks the running engine call, if any, to stop at its next stop query.
    void RequestStop();

    // Worker side: has the client handle the message on the user-interface
    // thread, in the order sent, through the session's queue. A log line, an
    // error, the source and a file written are copied, so the engine goes on
    // at once; the window takes every message queued by then at its next
    // turn. The progress (which holds the engine while the window shows it,
    // so that a stop asked meanwhile comes before the engine goes on), the
    // message box (which must keep the engine waiting until it is closed) and
    // any message whose parameter is unknown are queued as they are and
    // return when the client has handled them.
    // Called directly when already on that thread.
    void Send(std::uint32_t message, std::uintptr_t parameter);

private:
    // A message on its way to the user-interface thread: a text copied, any
    // other parameter as sent, with the flag that tells the waiting engine
    // that the message was handled.
    struct TQueuedMessage {
        std::uint32_t message = 0;
        std::uintptr_t parameter = 0;
        std::u16string text;
        bool* handled = nullptr;
    };

    // User-interface side: delivers the queued messages, oldest first, until the queue is empty.
    void DeliverQueued();
    void Deliver(std::uint32_t message, std::uintptr_t parameter);

    TRepairClient& FClient;
    TRepairLog FLog;
    TMarlMainThread* FThread = nullptr;
    int FFilesWritten = 0;
    std::mutex FQueueMutex;
    std::condition_variable FHandled;
    std::deque<TQueuedMessage> FQueue;
};
