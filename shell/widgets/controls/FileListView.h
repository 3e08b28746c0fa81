// The batch's list of files: a report view with one row per file that tells
// its owner about key presses and about files dropped on it from a file manager.
#pragma once

#include <QStringList>
#include <QTreeWidget>

class TFileListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TFileListView(QWidget* parent = nullptr);

signals:
    // A key went down on the list; `handled` set by a receiver ends its processing.
    void OnKeyDown(int key, Qt::KeyboardModifiers modifiers, bool& handled);
    // Local files dropped on the list, in the order the file manager gave them;
    // emitted at the event loop's next turn, once the drop has completed.
    void OnDropFiles(const QStringList& paths);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
