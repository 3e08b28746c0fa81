#include "RepairLogView.h"

#include "RepairLog.h"

TRepairLogView::TRepairLogView(TRepairLog& log, QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FNextTurn.setSingleShot(true);
    FNextTurn.setInterval(0);
    connect(&FNextTurn, &QTimer::timeout, this, &TRepairLogView::AddPendingLines);
    FPendingLines = log.Lines();
    AddPendingLines();
    connect(&log, &TRepairLog::Appended, this, &TRepairLogView::LineAppended);
    connect(&log, &TRepairLog::Cleared, this, [this] {
        FPendingLines.clear();
        clear();
    });
}

void TRepairLogView::LineAppended(const QString& line)
{
    FPendingLines << line;
    if (!FNextTurn.isActive()) {
        FNextTurn.start();
    }
}

void TRepairLogView::AddPendingLines()
{
    if (!FPendingLines.isEmpty()) {
        appendPlainText(FPendingLines.join(QLatin1Char('\n')));
        FPendingLines.clear();
    }
}
