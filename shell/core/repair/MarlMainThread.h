// The worker of one repair: a thread that makes one engine call for one file
// with the options captured when the thread object was created.
#pragma once

#include "tessel/Tessel.h"

#include <QString>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdint>

class TRepairSession;

class TMarlMainThread : public QThread {
public:
    // Captures the options for a repair that starts now from the session;
    // with no session, the options stay zero and nothing is relayed.
    TMarlMainThread(TRepairSession* session, QString srcFile, QString dstFile);
    // Stops a thread that still runs and waits for it.
    ~TMarlMainThread() override;

    bool IsSuccessful() const { return FSuccessful; }

    // Makes the engine call on the calling thread instead of starting this
    // one: a batch's worker runs its entries so.
    void RunHere() { run(); }

    // Any thread: asks the repair to stop at the engine's next stop query.
    void RequestStop();
    // Worker side, asked at every stop query: whether a stop was requested of
    // this repair or of its session.
    bool IsStopRequested() const;
    const TOptionsStruct& Options() const { return FOptionsStruct; }

    // Worker side: hands the message to the session, which has the window
    // handle it on the user-interface thread in the order sent.
    void RelayToForm(std::uint32_t message, std::uintptr_t parameter);
    // Worker side: relays a progress message only when its percentage differs
    // from the last one relayed and, but for the first and for 100, at least
    // kProgressInterval after it. The window does nothing for an unchanged
    // value, nobody sees more than this many changes a second, and each relay
    // is a cross-thread handover, which would otherwise dominate the repair
    // of a small file.
    void RelayProgress(std::uint8_t percentage, std::uintptr_t parameter);

    static constexpr std::chrono::milliseconds kProgressInterval{20};

protected:
    // The thread body: one call of RepairFile.
    void run() final;
    // Repairs `srcFile` into `dstFile` with `options`; returns whether anything was recovered.
    virtual bool RepairFile(const QString& srcFile, const QString& dstFile, const TOptionsStruct* options) = 0;
    // The clock that paces progress; tests replace it to script the time between messages.
    virtual std::chrono::steady_clock::time_point Now() const { return std::chrono::steady_clock::now(); }

private:
    TRepairSession* FSession;
    QString FSrcFile;
    QString FDstFile;
    TOptionsStruct FOptionsStruct{};
    bool FSuccessful = false;
    static constexpr unsigned kHeldBackCallsPerClockRead = 256;
    // The progress relay's state, touched by the worker only.
    int FLastRelayedPercentage = -1;
    std::chrono::steady_clock::time_point FLastRelayTime;
    int FHeldBackPercentage = -1;
    unsigned FCallsHeldBack = 0;
    std::atomic<bool> FStopRequested{false};
};
