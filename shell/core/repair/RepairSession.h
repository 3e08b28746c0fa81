// One repair session, shared by the single-file repair and every batch entry:
// the worker thread of the engine call that runs, the relay of its messages
// to the user-interface thread, the stop request, the count of files written
// and the repair log. At most one engine call runs at a time.
#pragma once

#include "RepairLog.h"

#include <QObject>
#include <cstdint>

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
    // thread, in the order sent. A log line, an error, the source and a file
    // written are copied and queued, so the engine goes on at once; the
    // progress, the message box (which must keep the engine waiting until it
    // is closed) and any message whose parameter is unknown return when the
    // client has handled them. Called directly when already on that thread.
    void Send(std::uint32_t message, std::uintptr_t parameter);

private:
    void Deliver(std::uint32_t message, std::uintptr_t parameter);

    TRepairClient& FClient;
    TRepairLog FLog;
    TMarlMainThread* FThread = nullptr;
    int FFilesWritten = 0;
};
