/*
 * Relays engine messages to the form's FormWndProc on this object's thread, and blocks the calling
 * worker until the form has handled the message.
 */
#include "EngineMessageWindow.h"

#include "MarlMainForm.h"

#include <QThread>

TEngineMessageWindow::TEngineMessageWindow(TMarlMainForm& form) : FForm(form) {}

void TEngineMessageWindow::Send(std::uint32_t message, std::uintptr_t parameter)
{
    // A blocking queued call from the object's own thread would wait on itself forever.
    if (QThread::currentThread() == thread()) {
        FForm.FormWndProc(message, parameter);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, message, parameter] { FForm.FormWndProc(message, parameter); }, Qt::BlockingQueuedConnection);
}
