/*
 * A line edit that accepts drops only after DragAccept(true). Enter and move accept a drag only
 * when it carries a local file, and the drop emits OnDropFile with the first such path.
 */
#include "DragEdit.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace {

QString FirstLocalFile(const QMimeData* data)
{
    if (data == nullptr) {
        return {};
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            return url.toLocalFile();
        }
    }
    return {};
}

}  // namespace

// Drops are refused from the start until the owner turns them on.
TDragEdit::TDragEdit(QWidget* parent) : QLineEdit(parent) { setAcceptDrops(false); }

void TDragEdit::DragAccept(bool accept) { setAcceptDrops(accept); }

void TDragEdit::dragEnterEvent(QDragEnterEvent* event)
{
    if (!FirstLocalFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TDragEdit::dragMoveEvent(QDragMoveEvent* event)
{
    if (!FirstLocalFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TDragEdit::dropEvent(QDropEvent* event)
{
    const QString path = FirstLocalFile(event->mimeData());
    // Accepted before checking, so a drop that reached this point does not bounce back to the
    // source.
    event->acceptProposedAction();
    if (!path.isEmpty()) {
        emit OnDropFile(path);
    }
}
