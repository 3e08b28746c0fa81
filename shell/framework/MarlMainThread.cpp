/*
 * Runs one file repair on a worker thread while the GUI thread waits in a local event loop, so the
 * window keeps handling events. The constructor fills the options from the form, run stores
 * RepairFile's result for IsSuccessful, and RelayToForm forwards engine messages to the form's
 * message window. A stop can come from the form's StopRequested signal or from the destructor;
 * both set the atomic flag and ask for interruption.
 */
#include "MarlMainThread.h"

#include "EngineMessageWindow.h"
#include "MarlMainForm.h"

#include <QEventLoop>

TMarlMainThread::TMarlMainThread(TMarlMainForm* mainForm, QString srcFile, QString dstFile)
    : FMainForm(mainForm), FSrcFile(std::move(srcFile)), FDstFile(std::move(dstFile))
{
    if (FMainForm != nullptr) {
        FMainForm->GetRepairOptionsStruct(FOptionsStruct);
    }
}

// Asks for a stop and then blocks until run has returned, so the object is never destroyed while
// its thread still runs.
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
    if (FMainForm == nullptr) {
        return;
    }
    // Messages are dropped when there is no form or the form has no message window.
    if (TEngineMessageWindow* window = FMainForm->GetHFormWnd()) {
        window->Send(message, parameter);
    }
}

bool RunRepairThread(TMarlMainThread& thread, TMarlMainForm& form)
{
    QEventLoop loop;
    QObject::connect(&thread, &QThread::finished, &loop, &QEventLoop::quit);
    const QMetaObject::Connection stop =
        QObject::connect(&form, &TMarlMainForm::StopRequested, &thread, [&thread] { thread.RequestStop(); });
    thread.start(QThread::TimeCriticalPriority);
    // A stop flag already set on the form when the repair begins is passed on to the thread.
    if (form.IsStopRequested()) {
        thread.RequestStop();
    }
    // The quit of a thread that has already ended is queued, so the loop
    // ends at once in that case.
    loop.exec();
    QObject::disconnect(stop);
    // The loop has ended on finished, but wait still makes sure run has fully returned before its
    // result is read.
    thread.wait();
    return thread.IsSuccessful();
}
