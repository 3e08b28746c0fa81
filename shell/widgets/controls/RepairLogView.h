// The read-only view of a repair log: shows the log's lines and follows it,
// adding appended lines at the end instead of drawing the whole log again.
// Lines are added together, at the event loop's next turn after the first
// of them and at most once every kAppendInterval: a batch of small files
// logs hundreds of lines a second, and every addition lays out and shapes
// the lines it brings to the bottom of the view, while lines added in one
// go that scroll out of sight at once are never laid out.
#pragma once

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTimer>
#include <chrono>

class TRepairLog;

class TRepairLogView : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kAppendInterval{40};

    TRepairLogView(TRepairLog& log, QWidget* parent = nullptr);

    // Whether lines of the log wait to be added to the view.
    bool HasPendingLines() const { return !FPendingLines.isEmpty(); }

private:
    void LineAppended(const QString& line);
    void AddPendingLines();

    QStringList FPendingLines;
    QTimer FNextAppend;
    QElapsedTimer FSinceAppend;
};
