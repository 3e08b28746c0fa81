/*
 * Fills the panel with its palette's window colour unless Transparent is set. The opaque-paint
 * attribute follows the flag, so the parent is drawn behind a transparent panel only.
 */
#include "MarlPanel.h"

#include <QPainter>

TMarlPanel::TMarlPanel(QWidget* parent) : QFrame(parent) { setAttribute(Qt::WA_OpaquePaintEvent, true); }

void TMarlPanel::SetTransparent(bool transparent)
{
    if (transparent == FTransparent) {
        return;
    }
    FTransparent = transparent;
    setAttribute(Qt::WA_OpaquePaintEvent, !transparent);
    update();
}

void TMarlPanel::paintEvent(QPaintEvent* event)
{
    if (!FTransparent) {
        QPainter(this).fillRect(rect(), palette().window());
    }
    QFrame::paintEvent(event);
}
