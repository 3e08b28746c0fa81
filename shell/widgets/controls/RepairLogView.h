// The read-only view of a repair log: shows the log's lines and follows it,
// adding each appended line at the end instead of drawing the whole log again.
#pragma once

#include <QPlainTextEdit>

class TRepairLog;

class TRepairLogView : public QPlainTextEdit {
    Q_OBJECT
public:
    TRepairLogView(TRepairLog& log, QWidget* parent = nullptr);
};
