// The batch repair: building the list (the open dialog, drops from a file
// manager, removing entries) and repairing its entries one after another
// with the same steps and the same repair session as a single file, with a
// status per entry, the batch's own gauge and clock, and a summary.
#include "BatchRepairPage.h"
#include "Dialogs.h"
#include "FileListView.h"
#include "MakeControl.h"
#include "MarlMainForm.h"
#include "MarlStrings.h"
#include "MarlUtils.h"
#include "RepaintLimiter.h"
#include "RepairPage.h"
#include "RepairSession.h"
#include "TextFormat.h"
#include "WidgetUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QTreeWidgetItem>

namespace {

constexpr int kIdentityRole = Qt::UserRole;

}  // namespace

void TMarlMainForm::btnAddFilesClick()
{
    // The folder stored for the single-file dialog is left alone here; the
    // dialog starts in the home folder.
    int filterIndex = FSetting->OpenFilterIndex;
    const QStringList chosen = Dialogs().OpenFileNames(this, QDir::homePath(), GetOpenFilter(), filterIndex);
    if (chosen.isEmpty()) {
        return;
    }
    FSetting->OpenFilterIndex = filterIndex;
    for (const QString& path : chosen) {
        AddFileToList(path);
    }
}

void TMarlMainForm::FileListDropFiles(const QStringList& paths)
{
    // The list changes only while Add Files could change it, never during a batch.
    if (!FBatchRepairPage->btnAddFiles->isEnabled()) {
        return;
    }
    for (const QString& path : paths) {
        AddFileToList(path);
    }
}

void TMarlMainForm::AddFileToList(const QString& path)
{
    // One file is listed once: paths are compared absolute, with "." and ".."
    // resolved and symbolic links followed, and with letter case counting,
    // since Photo.psd and photo.psd are two files here. The identity is taken
    // when the entry is added.
    const QString source = ExpandFileName(path);
    const QString identity = FileIdentity(source);
    TBatchRepairPage& page = *FBatchRepairPage;
    for (int i = 0; i < page.EntryCount(); ++i) {
        if (page.Entry(i)->data(TBatchRepairPage::kSourceColumn, kIdentityRole).toString() == identity) {
            ShowError(this, SFileExistInList);
            return;
        }
    }
    QTreeWidgetItem* entry = page.AddEntry(source, GetDefaultDstPath(source), SStatusNotRepaired);
    entry->setData(TBatchRepairPage::kSourceColumn, kIdentityRole, identity);
}

void TMarlMainForm::btnRemoveFilesClick()
{
    TBatchRepairPage& page = *FBatchRepairPage;
    for (int i = page.EntryCount() - 1; i >= 0; --i) {
        if (page.Entry(i)->isSelected()) {
            delete page.Entry(i);
        }
    }
}

void TMarlMainForm::btnRemoveAllClick() { FBatchRepairPage->FileList->clear(); }

void TMarlMainForm::FileListKeyDown(int key, Qt::KeyboardModifiers modifiers, bool& handled)
{
    if (key != Qt::Key_Delete) {
        return;
    }
    handled = true;
    QPushButton* button =
        modifiers.testFlag(Qt::ShiftModifier) ? FBatchRepairPage->btnRemoveAll : FBatchRepairPage->btnRemoveFiles;
    if (button->isEnabled()) {
        button->click();
    }
}

void TMarlMainForm::btnRepairFilesClick()
{
    if (FInBatchRepair) {
        if (Dialogs().MessageBox(this, SAbortBatchRepairWarning, TMsgIcon::Warning, TMsgButtons::YesNoDefaultNo) ==
            TMsgAnswer::Yes) {
            RequestStop(FIsBatchStopping);
        }
        return;
    }
    if (IsRepairRunning()) {
        return;
    }
    if (FBatchRepairPage->EntryCount() == 0) {
        Inform(this, SAddFileToList);
        return;
    }
    RepairFileList();
    if (FCloseWhenIdle) {
        FCloseWhenIdle = false;
        close();
    }
}

// The plan:
//  1. switch to running: Stop look, the single-file Start disabled, the log
//     emptied, the list's and the fields' controls locked;
//  2. the batch's clock and gauge from 0, every status "Not Repaired";
//  3. the log header with the number of entries;
//  4. for each entry until a stop: create its output folder (or skip it), ask
//     about free space (skip, cancel the batch, or go on), repair it through
//     the repair session as a single file is repaired, log the result, give
//     it its status, move the batch gauge;
//  5. clean-up, also after an exception: controls back, clock off, log footer;
//  6. the summary in the log and in a box.
void TMarlMainForm::RepairFileList()
{
    TBatchRepairPage& page = *FBatchRepairPage;
    FInBatchRepair = true;
    FIsBatchStopping = false;
    SetStartStopLook(page.btnRepairFiles, true);
    FRepairPage->btnRepair->setEnabled(false);
    FSession->Log().Clear();
    bool yesToAll = false;  // remembered answers to the free-space question
    bool noToAll = false;
    EnableRepairControls(false);
    // Small files end many times a second; the window shows them at a pace
    // the eye can follow instead of painting after each.
    const TRepaintLimiter paceOfPainting(*window());

    FBatchStartTime.start();
    page.BatchTimer->start();
    page.BatchGauge->setValue(0);
    page.labBatchProgress->setText(FormatText(SGaugePercentCompleted, {0u}));
    page.labBatchConsumedTime->setText(BatchElapsedLabelText());

    const int count = page.EntryCount();
    for (int i = 0; i < count; ++i) {
        page.Entry(i)->setText(TBatchRepairPage::kStatusColumn, SStatusNotRepaired);
    }
    int repaired = 0;
    BatchStarting();

    AppendLog(SBatchRepairStart);
    AppendSeparator();
    AppendLog(FormatText(SBatchRepairFileCount, {count}));
    AppendSeparator();
    AppendLog(QString());

    {
        const auto cleanUp = qScopeGuard([this, &page] {
            // An entry that an exception interrupted leaves no repair running.
            EndRepair();
            FInBatchRepair = false;
            FIsBatchStopping = false;
            SetStartStopLook(page.btnRepairFiles, false);
            FRepairPage->btnRepair->setEnabled(true);
            EnableRepairControls(true);
            page.BatchTimer->stop();
            AppendSeparator();
            AppendLog(FormatElapsedTime(SBatchConsumedTime, std::chrono::milliseconds(FBatchStartTime.elapsed())));
            AppendSeparator();
            AppendLog(SBatchRepairEnd);
            AppendSeparator();
            BatchFinished();
        });

        for (int index = 0; index < count && !FIsBatchStopping; ++index) {
            QTreeWidgetItem* entry = page.Entry(index);
            const QString srcFile = entry->text(TBatchRepairPage::kSourceColumn);
            const QString dstFolder = entry->text(TBatchRepairPage::kTargetColumn);
            if (!QDir().mkpath(ExpandFileName(dstFolder))) {
                MarkFileSkipped(entry, srcFile);
                continue;
            }
            if (!CheckDstFreeSpace(srcFile, dstFolder)) {
                bool cancelled = false;
                const bool goOn = ConfirmForAll(&Dialogs(), this, FreeSpaceWarningText(ExpandFileName(dstFolder), dstFolder),
                                                yesToAll, cancelled, noToAll);
                if (cancelled) {
                    MarkFileAborted(entry, srcFile);
                    break;
                }
                if (!goOn) {
                    MarkFileSkipped(entry, srcFile);
                    continue;
                }
            }

            BeginRepairLog(srcFile, dstFolder);
            const bool success = DoRepair(srcFile, dstFolder);
            EndRepairLog();
            const bool stopped = IsStopRequested();
            QString text;
            bool plain = true;
            BuildResultMessage(srcFile, dstFolder, success, stopped, text, plain);
            if (!text.trimmed().isEmpty()) {
                AppendLog(StripHtml(text));
            }
            AppendSeparator();
            AppendLog(QString());
            EndRepair();

            // Files written before a stop are kept, so the entry counts as repaired.
            if (success) {
                ++repaired;
            }
            entry->setText(TBatchRepairPage::kStatusColumn,
                           success ? SStatusSuccess : (stopped ? SStatusAborted : SStatusFailed));
            UpdateProgress((index + 1) * 100 / count, page.BatchGauge, page.labBatchProgress);
            QCoreApplication::processEvents();
        }
        UpdateProgress(100, page.BatchGauge, page.labBatchProgress);
    }

    const QString summary = FormatText(SNumberOfFilesRepaired, {repaired});
    AppendLog(summary);
    if (!FCloseWhenIdle) {
        Inform(this, summary);
    }
}

void TMarlMainForm::MarkFileAborted(QTreeWidgetItem* entry, const QString& srcFile)
{
    MarkFile(entry, srcFile, SRepairAbort, SStatusAborted);
}

void TMarlMainForm::MarkFileSkipped(QTreeWidgetItem* entry, const QString& srcFile)
{
    MarkFile(entry, srcFile, SRepairSkip, SStatusSkipped);
}

void TMarlMainForm::MarkFile(QTreeWidgetItem* entry, const QString& srcFile, const TTextSlot& logText,
                             const QString& status)
{
    AppendSeparator();
    AppendLog(FormatText(logText, {ExtractFileName(srcFile)}));
    AppendSeparator();
    AppendLog(QString());
    entry->setText(TBatchRepairPage::kStatusColumn, status);
}

void TMarlMainForm::BatchTimerTimer()
{
    if (FInBatchRepair) {
        FBatchRepairPage->labBatchConsumedTime->setText(BatchElapsedLabelText());
    }
}

QString TMarlMainForm::BatchElapsedLabelText() const
{
    const qint64 elapsed = FBatchStartTime.isValid() ? FBatchStartTime.elapsed() : 0;
    return FormatElapsedTime(SConsumedTimeLabel, std::chrono::milliseconds(elapsed));
}
