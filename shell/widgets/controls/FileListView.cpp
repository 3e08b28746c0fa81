/*
 * A tree view that accepts only drops. Enter and move accept a drag carrying local files, and the
 * drop forwards every local path through OnDropFiles on a queued call. Key presses are offered
 * first to OnKeyDown receivers.
 */
#include "FileListView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

namespace {

QStringList LocalFiles(const QMimeData* data)
{
    QStringList paths;
    if (data == nullptr) {
        return paths;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            paths << url.toLocalFile();
        }
    }
    return paths;
}

}  // namespace

TFileListView::TFileListView(QWidget* parent) : QTreeWidget(parent)
{
    setAcceptDrops(true);
    // Item views receive drop events through their viewport, so it must accept drops as well.
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
}

void TFileListView::keyPressEvent(QKeyEvent* event)
{
    bool handled = false;
    // Receivers connected directly can set `handled`; otherwise the tree's own key handling, such
    // as arrow navigation, runs.
    emit OnKeyDown(event->key(), event->modifiers(), handled);
    if (!handled) {
        QTreeWidget::keyPressEvent(event);
    }
}

void TFileListView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!LocalFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void TFileListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!LocalFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void TFileListView::dropEvent(QDropEvent* event)
{
    const QStringList paths = LocalFiles(event->mimeData());
    if (paths.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    // Told after the drop has completed, so that a box shown for one of the
    // files does not keep the file manager's drag waiting.
    QMetaObject::invokeMethod(this, [this, paths] { emit OnDropFiles(paths); }, Qt::QueuedConnection);
}
