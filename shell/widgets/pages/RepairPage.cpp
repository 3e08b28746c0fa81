/*
 * Builds the Repair page as one grid. The source row (label, edit, browse and search buttons) and
 * the output row sit on top, with a transparent progress panel that has its own grid below them.
 * Under that come the log prompt, the Save Log button and the log view, which fills the remaining
 * height. The TRepairLog passed by reference is handed straight to the log view. ApplyStrings can
 * be called again after a change of language; it sets no text on btnRepair, labConsumedTime or
 * labRepairRate. The timer is only created and configured here, and nothing here starts or
 * connects it.
 */
#include "RepairPage.h"

#include "DragEdit.h"
#include "MakeControl.h"
#include "MarlStrings.h"
#include "RepairLogView.h"
#include "TextFormat.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>

TRepairPage::TRepairPage(TRepairLog& log, QWidget* parent) : TMarlPanel(parent)
{
    setObjectName(QStringLiteral("palRepairTab"));
    SetTransparent(true);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(7);
    layout->setVerticalSpacing(8);

    labSelSrcFile = Make<QLabel>(this, "labSelSrcFile");
    txtSrcFile = Make<TDragEdit>(this, "txtSrcFile");
    btnSrcMore = MakeBrowseButton(this, "btnSrcMore", QStringLiteral("..."));
    btnSrcSearch = MakeBrowseButton(this, "btnSrcSearch", QStringLiteral("\u2315"));
    labSelDstFile = Make<QLabel>(this, "labSelDstFile");
    txtDstFile = Make<QLineEdit>(this, "txtDstFile");
    btnDstMore = MakeBrowseButton(this, "btnDstMore", QStringLiteral("..."));
    labSelSrcFile->setBuddy(txtSrcFile);
    labSelDstFile->setBuddy(txtDstFile);
    layout->addWidget(labSelSrcFile, 0, 0);
    layout->addWidget(txtSrcFile, 0, 1);
    layout->addWidget(btnSrcMore, 0, 2);
    layout->addWidget(btnSrcSearch, 0, 3);
    layout->addWidget(labSelDstFile, 1, 0);
    layout->addWidget(txtDstFile, 1, 1);
    layout->addWidget(btnDstMore, 1, 2);

    // The progress controls sit in their own transparent sub-panel that spans all four page
    // columns in row 2, so their columns do not line up with the file fields above.
    palProgress = Make<TMarlPanel>(this, "palProgress");
    palProgress->SetTransparent(true);
    auto* progress = new QGridLayout(palProgress);
    progress->setContentsMargins(0, 6, 0, 6);
    labProgress = Make<QLabel>(palProgress, "labProgress");
    Gauge = Make<QProgressBar>(palProgress, "Gauge");
    Gauge->setRange(0, 100);
    Gauge->setValue(0);
    Gauge->setTextVisible(false);
    labConsumedTimePrompt = Make<QLabel>(palProgress, "labConsumedTimePrompt");
    labConsumedTime = Make<QLabel>(palProgress, "labConsumedTime");
    labRepairRate = Make<QLabel>(palProgress, "labRepairRate");
    btnRepair = Make<QPushButton>(palProgress, "btnRepair");
    btnRepair->setMinimumHeight(44);
    progress->addWidget(labProgress, 0, 0);
    progress->addWidget(labConsumedTimePrompt, 0, 1, Qt::AlignRight);
    progress->addWidget(labConsumedTime, 0, 2);
    progress->addWidget(Gauge, 1, 0, 1, 3);
    progress->addWidget(labRepairRate, 2, 0, 1, 3, Qt::AlignRight);
    // The Repair button takes column 3 across all three progress rows, and column 0's stretch
    // gives the remaining width to the percentage and the bar.
    progress->addWidget(btnRepair, 0, 3, 3, 1);
    progress->setColumnStretch(0, 1);
    progress->setHorizontalSpacing(12);
    layout->addWidget(palProgress, 2, 0, 1, 4);

    labRepairLogPrompt = Make<QLabel>(this, "labRepairLogPrompt");
    txtRepairLog = new TRepairLogView(log, this);
    txtRepairLog->setObjectName(QStringLiteral("txtRepairLog"));
    labRepairLogPrompt->setBuddy(txtRepairLog);
    btnSaveLog = Make<QPushButton>(this, "btnSaveLog");
    layout->addWidget(labRepairLogPrompt, 3, 0, 1, 2);
    layout->addWidget(btnSaveLog, 3, 2, 1, 2, Qt::AlignRight);
    layout->addWidget(txtRepairLog, 4, 0, 1, 4);
    // Row 4 (the log) takes all extra height, and column 1 (the two file fields) takes all extra
    // width.
    layout->setRowStretch(4, 1);
    layout->setColumnStretch(1, 1);

    Timer = new QTimer(this);
    // Every second: the first minute counts in seconds, and speed and time left follow.
    Timer->setInterval(1000);
    Timer->setTimerType(Qt::PreciseTimer);  // a clock in seconds must not skip one
}

// The minimum width is recomputed on each call because the percentage text changes with the
// language. Measuring the text for 100 gives the widest value the gauge can reach, since its range
// is 0 to 100.
void TRepairPage::ApplyStrings()
{
    // The percentage's width does not follow its text; it is kept wide
    // enough for the longest one.
    labProgress->setMinimumWidth(
        labProgress->fontMetrics().horizontalAdvance(FormatText(SGaugePercentCompleted, {100u})));
    labSelSrcFile->setText(SSelSrcFileLabel);
    labSelDstFile->setText(SSelDstFileLabel);
    labConsumedTimePrompt->setText(SConsumedTimePromptLabel);
    labRepairLogPrompt->setText(SRepairLogPrompt);
    btnSaveLog->setText(SSaveLogCaption);
    txtSrcFile->setToolTip(StxtSrcFileHint);
    btnSrcMore->setToolTip(SbtnSrcMoreHint);
    btnSrcSearch->setToolTip(SbtnSrcSearchHint);
    txtDstFile->setToolTip(StxtDstFileHint);
    btnDstMore->setToolTip(SbtnDstMoreHint);
}
