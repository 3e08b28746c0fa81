#include "RepaintLimiter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

TRepaintLimiter::TRepaintLimiter(QWidget& window) : FWindow(window)
{
    FHeldBack.setSingleShot(true);
    // Qt paints a window when it receives an update request; one held back
    // is sent again here, and Qt asks for no other until it was handled.
    connect(&FHeldBack, &QTimer::timeout, this, [this] {
        QCoreApplication::postEvent(&FWindow, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    });
    FWindow.installEventFilter(this);
}

TRepaintLimiter::~TRepaintLimiter()
{
    FWindow.removeEventFilter(this);
    if (FHeldBack.isActive()) {
        FHeldBack.stop();
        QCoreApplication::postEvent(&FWindow, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    }
}

bool TRepaintLimiter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &FWindow || event->type() != QEvent::UpdateRequest) {
        return false;
    }
    if (!FSincePaint.isValid() || FSincePaint.elapsed() >= kFrameInterval.count()) {
        FSincePaint.start();
        return false;
    }
    if (!FHeldBack.isActive()) {
        FHeldBack.start(kFrameInterval - std::chrono::milliseconds(FSincePaint.elapsed()));
    }
    return true;
}
