// The Batch Repair page: the list of files with their output folders and
// statuses, the buttons that build the list, the Start/Stop button, and the
// batch's own progress and clock.
#pragma once

#include "MarlPanel.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidgetItem;
class TFileListView;

class TBatchRepairPage : public TMarlPanel {
    Q_OBJECT
public:
    // Columns of an entry of FileList, in this order.
    enum TColumn { kSourceColumn = 0, kTargetColumn = 1, kStatusColumn = 2 };

    explicit TBatchRepairPage(QWidget* parent);

    // Captions, hints and column titles from the text slots.
    void ApplyStrings();

    // Appends an entry for `source` with its output folder and status.
    QTreeWidgetItem* AddEntry(const QString& source, const QString& target, const QString& status);
    int EntryCount() const;
    QTreeWidgetItem* Entry(int index) const;

    QLabel* labBatchFileListPrompt = nullptr;
    TFileListView* FileList = nullptr;
    QPushButton* btnAddFiles = nullptr;
    QPushButton* btnSearchFiles = nullptr;
    QPushButton* btnRemoveFiles = nullptr;
    QPushButton* btnRemoveAll = nullptr;
    QPushButton* btnRepairFiles = nullptr;
    TMarlPanel* palBatchProgress = nullptr;
    QLabel* labBatchProgress = nullptr;
    QProgressBar* BatchGauge = nullptr;
    QLabel* labBatchConsumedTimePrompt = nullptr;
    QLabel* labBatchConsumedTime = nullptr;
    QPushButton* btnBatchSaveLog = nullptr;
    QTimer* BatchTimer = nullptr;  // refreshes the batch's elapsed time, every 60 s while on
};
