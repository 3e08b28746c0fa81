/*
 * Copies the log's lines when built, then gathers each appended line in FPendingLines. The
 * single-shot FNextAppend flushes them in one appendPlainText call. When the log is cleared, the
 * pending lines are dropped, the timer stops and the view is emptied, so no stale batch arrives
 * afterwards.
 */
#include "RepairLogView.h"

#include "RepairLog.h"

#include <algorithm>

TRepairLogView::TRepairLogView(TRepairLog& log, QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FNextAppend.setSingleShot(true);
    connect(&FNextAppend, &QTimer::timeout, this, &TRepairLogView::AddPendingLines);
    FPendingLines = log.Lines();
    AddPendingLines();
    connect(&log, &TRepairLog::Appended, this, &TRepairLogView::LineAppended);
    connect(&log, &TRepairLog::Cleared, this, [this] {
        FPendingLines.clear();
        FNextAppend.stop();
        clear();
    });
}

void TRepairLogView::LineAppended(const QString& line)
{
    FPendingLines << line;
    if (FNextAppend.isActive()) {
        return;
    }
    // With no addition yet, the wait counts as already over, so the first line is flushed with a
    // zero timeout. For example, 15 ms after the last addition the timer waits 40 - 15 = 25 ms.
    const std::chrono::milliseconds since(FSinceAppend.isValid() ? FSinceAppend.elapsed() : kAppendInterval.count());
    FNextAppend.start(std::max(kAppendInterval - since, std::chrono::milliseconds::zero()));
}

void TRepairLogView::AddPendingLines()
{
    if (!FPendingLines.isEmpty()) {
        appendPlainText(FPendingLines.join(QLatin1Char('\n')));
        FPendingLines.clear();
        FSinceAppend.start();
    }
}
