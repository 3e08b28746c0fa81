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

#include <QDir>
#include <QElapsedTimer>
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
//  4. the entries on the repair session's worker (RepairEntries);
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
    EnableRepairControls(false);
    // Small files end many times a second; the window shows them at a pace
    // the eye can follow instead of painting after each.
    const TRepaintLimiter paceOfPainting(*window());

    FBatchStartTime.start();
    page.BatchTimer->start();
    page.BatchGauge->setValue(0);
    page.labBatchProgress->setText(FormatText(SGaugePercentCompleted, {0u}));
    page.labBatchConsumedTime->setText(BatchElapsedLabelText());

    // The list stays locked during the batch, so the worker reads its copy.
    std::vector<TBatchEntry> entries;
    for (int i = 0; i < page.EntryCount(); ++i) {
        QTreeWidgetItem* entry = page.Entry(i);
        entry->setText(TBatchRepairPage::kStatusColumn, SStatusNotRepaired);
        entries.push_back({entry->text(TBatchRepairPage::kSourceColumn), entry->text(TBatchRepairPage::kTargetColumn)});
    }
    int repaired = 0;
    BatchStarting();

    AppendLog(SBatchRepairStart);
    AppendSeparator();
    AppendLog(FormatText(SBatchRepairFileCount, {static_cast<int>(entries.size())}));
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
        FSession->RunBatch([this, &entries, &repaired] { repaired = RepairEntries(entries); });
        UpdateProgress(100, page.BatchGauge, page.labBatchProgress);
    }

    const QString summary = FormatText(SNumberOfFilesRepaired, {repaired});
    AppendLog(summary);
    if (!FCloseWhenIdle) {
        Inform(this, summary);
    }
}

// For each entry until a stop: create its output folder (or skip it), ask
// about free space (skip, cancel the batch, or go on), repair it as a single
// file is repaired, log the result, give it its status, move the batch gauge.
// Runs on the repair session's worker, which makes the folders, the
// free-space checks and the engine calls; what the window shows and asks
// runs on its thread, in order, through the session, so the worker goes on
// with the next entry while the window shows this one.
int TMarlMainForm::RepairEntries(const std::vector<TBatchEntry>& entries)
{
    const int count = static_cast<int>(entries.size());
    bool yesToAll = false;  // remembered answers to the free-space question
    bool noToAll = false;
    int repaired = 0;
    for (int index = 0; index < count; ++index) {
        FSession->WaitForWindow();
        if (FSession->IsStopRequested()) {
            break;
        }
        const QString& srcFile = entries[index].srcFile;
        const QString& dstFolder = entries[index].dstFolder;
        const auto mark = [this, index, &srcFile](void (TMarlMainForm::*step)(QTreeWidgetItem*, const QString&)) {
            FSession->Post([this, index, srcFile, step] { (this->*step)(FBatchRepairPage->Entry(index), srcFile); });
        };
        if (!QDir().mkpath(ExpandFileName(dstFolder))) {
            mark(&TMarlMainForm::MarkFileSkipped);
            continue;
        }
        if (!CheckDstFreeSpace(srcFile, dstFolder)) {
            bool cancelled = false;
            bool goOn = false;
            FSession->Call([&] {
                goOn = ConfirmForAll(&Dialogs(), this, FreeSpaceWarningText(ExpandFileName(dstFolder), dstFolder),
                                     yesToAll, cancelled, noToAll);
            });
            if (cancelled) {
                mark(&TMarlMainForm::MarkFileAborted);
                break;
            }
            if (!goOn) {
                mark(&TMarlMainForm::MarkFileSkipped);
                continue;
            }
        }

        FSession->Post([this, srcFile, dstFolder] { BeginRepairLog(srcFile, dstFolder); });
        QElapsedTimer clock;
        clock.start();
        const bool success = DoRepair(srcFile, dstFolder);
        const std::chrono::milliseconds elapsed(clock.elapsed());
        const bool stopped = FSession->IsStopRequested();
        FSession->Post([this, index, count, srcFile, dstFolder, success, stopped, elapsed] {
            EndRepairLog(elapsed);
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
            FBatchRepairPage->Entry(index)->setText(TBatchRepairPage::kStatusColumn,
                                                    success ? SStatusSuccess : (stopped ? SStatusAborted : SStatusFailed));
            UpdateProgress((index + 1) * 100 / count, FBatchRepairPage->BatchGauge, FBatchRepairPage->labBatchProgress);
        });
        repaired += success ? 1 : 0;
    }
    return repaired;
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
