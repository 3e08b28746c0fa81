/*
 * Builds the Batch Repair page and gives the main form access to its file list. The constructor
 * places the three-column list, the list buttons beside it and Save Log at their foot. Below sit a
 * progress panel holding the percentage, the elapsed time, the gauge and the Start button, plus a
 * timer. ApplyStrings sets the texts and fixes the percentage label's width. AddEntry, EntryCount
 * and Entry read and extend the list by row, with columns addressed through TColumn.
 */
#include "BatchRepairPage.h"

#include "FileListView.h"
#include "MakeControl.h"
#include "MarlStrings.h"
#include "TextFormat.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

TBatchRepairPage::TBatchRepairPage(QWidget* parent) : TMarlPanel(parent)
{
    setObjectName(QStringLiteral("palBatchRepairTab"));
    SetTransparent(true);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    labBatchFileListPrompt = Make<QLabel>(this, "labBatchFileListPrompt");
    FileList = Make<TFileListView>(this, "FileList");
    FileList->setColumnCount(3);
    FileList->setRootIsDecorated(false);
    FileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FileList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FileList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FileList->setUniformRowHeights(true);
    // The two paths share the width the window gives; the status column keeps
    // its width, so the statuses stay in view in a narrow window.
    FileList->header()->setStretchLastSection(false);
    FileList->header()->setSectionResizeMode(kSourceColumn, QHeaderView::Stretch);
    FileList->header()->setSectionResizeMode(kTargetColumn, QHeaderView::Stretch);
    FileList->header()->setSectionResizeMode(kStatusColumn, QHeaderView::Interactive);
    FileList->setColumnWidth(kStatusColumn, 130);
    labBatchFileListPrompt->setBuddy(FileList);
    layout->addWidget(labBatchFileListPrompt, 0, 0);
    // The list fills rows 1 to 5 of column 0. The buttons take rows 1 to 4 of column 1, and
    // stretching row 5 keeps them packed at the top.
    layout->addWidget(FileList, 1, 0, 5, 1);

    btnAddFiles = Make<QPushButton>(this, "btnAddFiles");
    btnSearchFiles = Make<QPushButton>(this, "btnSearchFiles");
    btnRemoveFiles = Make<QPushButton>(this, "btnRemoveFiles");
    btnRemoveAll = Make<QPushButton>(this, "btnRemoveAll");
    int row = 1;
    for (QPushButton* button : {btnAddFiles, btnSearchFiles, btnRemoveFiles, btnRemoveAll}) {
        layout->addWidget(button, row++, 1);
    }
    layout->setRowStretch(5, 1);

    palBatchProgress = Make<TMarlPanel>(this, "palBatchProgress");
    palBatchProgress->SetTransparent(true);
    auto* progress = new QGridLayout(palBatchProgress);
    progress->setContentsMargins(0, 6, 0, 0);
    labBatchProgress = Make<QLabel>(palBatchProgress, "labBatchProgress");
    // The range 0 to 100 matches the percentage shown in labBatchProgress, which is why the bar's
    // own text is hidden.
    BatchGauge = Make<QProgressBar>(palBatchProgress, "BatchGauge");
    BatchGauge->setRange(0, 100);
    BatchGauge->setValue(0);
    BatchGauge->setTextVisible(false);
    labBatchConsumedTimePrompt = Make<QLabel>(palBatchProgress, "labBatchConsumedTimePrompt");
    labBatchConsumedTime = Make<QLabel>(palBatchProgress, "labBatchConsumedTime");
    btnRepairFiles = Make<QPushButton>(palBatchProgress, "btnRepairFiles");
    btnRepairFiles->setProperty("skin", QStringLiteral("startbutton"));
    btnRepairFiles->setMinimumHeight(44);
    // Save Log sits at the foot of the list's buttons: beside the Start button
    // the row grows too wide for small screens in long languages.
    btnBatchSaveLog = Make<QPushButton>(this, "btnBatchSaveLog");
    // Save Log shares row 5 with the stretch and is aligned to its bottom edge.
    layout->addWidget(btnBatchSaveLog, 5, 1, Qt::AlignBottom);
    progress->addWidget(labBatchProgress, 0, 0);
    progress->addWidget(labBatchConsumedTimePrompt, 0, 1, Qt::AlignRight);
    progress->addWidget(labBatchConsumedTime, 0, 2);
    progress->addWidget(BatchGauge, 1, 0, 1, 3);
    // The Start button spans both rows of the progress grid in column 3. Column 0 takes the spare
    // width.
    progress->addWidget(btnRepairFiles, 0, 3, 2, 1);
    progress->setColumnStretch(0, 1);
    progress->setHorizontalSpacing(12);
    // The progress panel spans both columns in row 6, beneath the list and the buttons.
    layout->addWidget(palBatchProgress, 6, 0, 1, 2);
    layout->setColumnStretch(0, 1);

    BatchTimer = Make<QTimer>(this, "BatchTimer");
    // An interval of 60000 ms means one tick each minute.
    BatchTimer->setInterval(60000);
}

void TBatchRepairPage::ApplyStrings()
{
    // The percentage's width does not follow its text; it is kept wide
    // enough for the longest one.
    labBatchProgress->setMinimumWidth(
        labBatchProgress->fontMetrics().horizontalAdvance(FormatText(SGaugePercentCompleted, {100u})));
    labBatchFileListPrompt->setText(SBatchFileListPromptLabel);
    // The header titles follow the order of TColumn.
    FileList->setHeaderLabels({SBatchSrcFileNameColumn, SBatchDstFileNameColumn, SBatchRepairStatusColumn});
    btnAddFiles->setText(SAddFilesCaption);
    btnSearchFiles->setText(SSearchFilesCaption);
    btnRemoveFiles->setText(SRemoveFilesCaption);
    btnRemoveAll->setText(SRemoveAllCaption);
    labBatchConsumedTimePrompt->setText(SConsumedTimePromptLabel);
    btnBatchSaveLog->setText(SSaveLogCaption);
    btnAddFiles->setToolTip(SbtnAddFilesHint);
    btnSearchFiles->setToolTip(SbtnSearchFilesHint);
    btnRemoveFiles->setToolTip(SbtnRemoveFilesHint);
    btnRemoveAll->setToolTip(SbtnRemoveAllHint);
}

QTreeWidgetItem* TBatchRepairPage::AddEntry(const QString& source, const QString& target, const QString& status)
{
    // An item created with the list as its parent is appended as the last top-level row, and the
    // list owns it.
    auto* entry = new QTreeWidgetItem(FileList);
    entry->setText(kSourceColumn, source);
    entry->setText(kTargetColumn, target);
    entry->setText(kStatusColumn, status);
    return entry;
}

int TBatchRepairPage::EntryCount() const { return FileList->topLevelItemCount(); }

// Out of range, topLevelItem returns nullptr, so callers should check `index` against EntryCount.
QTreeWidgetItem* TBatchRepairPage::Entry(int index) const { return FileList->topLevelItem(index); }
