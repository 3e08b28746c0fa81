// The read-only view of a repair log: shows the log's lines and follows it,
// adding appended lines at the end instead of drawing the whole log again.
// Lines that arrive together (a fast repair logs many between two turns of
// the event loop) are added together at the next turn.
#pragma once

#include <QPlainTextEdit>
#include <QStringList>
#include <QTimer>

class TRepairLog;

class TRepairLogView : public QPlainTextEdit {
    Q_OBJECT
public:
    TRepairLogView(TRepairLog& log, QWidget* parent = nullptr);

private:
    void LineAppended(const QString& line);
    void AddPendingLines();

    QStringList FPendingLines;
    QTimer FNextTurn;
};
