#include "RepairLogView.h"

#include "RepairLog.h"

TRepairLogView::TRepairLogView(TRepairLog& log, QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (const QString& line : log.Lines()) {
        appendPlainText(line);
    }
    connect(&log, &TRepairLog::Appended, this, &QPlainTextEdit::appendPlainText);
    connect(&log, &TRepairLog::Cleared, this, &QPlainTextEdit::clear);
}
