// The Repair page: the source and output fields, the Start/Stop button, the
// progress of the file being repaired with its clock, and the repair log.
#pragma once

#include "MarlPanel.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;
class TDragEdit;
class TRepairLog;
class TRepairLogView;

class TRepairPage : public TMarlPanel {
    Q_OBJECT
public:
    TRepairPage(TRepairLog& log, QWidget* parent);

    // Captions and hints from the text slots.
    void ApplyStrings();

    QLabel* labSelSrcFile = nullptr;
    TDragEdit* txtSrcFile = nullptr;
    QToolButton* btnSrcMore = nullptr;
    QToolButton* btnSrcSearch = nullptr;
    QLabel* labSelDstFile = nullptr;
    QLineEdit* txtDstFile = nullptr;
    QToolButton* btnDstMore = nullptr;
    QPushButton* btnRepair = nullptr;
    TMarlPanel* palProgress = nullptr;
    QLabel* labProgress = nullptr;
    QProgressBar* Gauge = nullptr;
    QLabel* labConsumedTimePrompt = nullptr;
    QLabel* labConsumedTime = nullptr;
    QLabel* labRepairRate = nullptr;  // speed and time left, below the clock
    QLabel* labRepairLogPrompt = nullptr;
    TRepairLogView* txtRepairLog = nullptr;
    QPushButton* btnSaveLog = nullptr;
    QTimer* Timer = nullptr;  // refreshes the clock, every second while on
};
