// A line edit that takes a file dropped on it from the desktop: the first
// dropped local file is announced through OnDropFile; other drops are ignored.
#pragma once

#include <QLineEdit>

class TDragEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDragEdit(QWidget* parent = nullptr);

    // Makes the edit a target for dropped files, or stops it being one.
    void DragAccept(bool accept);

signals:
    void OnDropFile(const QString& path);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
