// The single-file repair from the click on Start to the result, the steps it
// shares with the batch repair, the progress display and the elapsed time.
#include "BatchRepairPage.h"
#include "Dialogs.h"
#include "DragEdit.h"
#include "MakeControl.h"
#include "MarlMainForm.h"
#include "MarlStrings.h"
#include "MarlUtils.h"
#include "OptionsPage.h"
#include "RepairLogView.h"
#include "RepairPage.h"
#include "RepairRate.h"
#include "RepairSession.h"
#include "TextFormat.h"
#include "WidgetUtils.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTimer>

// The same button is Start and Stop. During a single-file repair it asks before stopping, and Yes
// only flags the stop. While any repair runs it does nothing. When FCloseWhenIdle is set by the
// time the repair returns, the flag is cleared and the window closes.
void TMarlMainForm::btnRepairClick()
{
    if (FInRepair && !FInBatchRepair) {
        if (Dialogs().MessageBox(this, SAbortRepairWarning, TMsgIcon::Warning, TMsgButtons::YesNoDefaultNo) ==
            TMsgAnswer::Yes) {
            RequestStop(FIsStopping);
        }
        return;
    }
    if (IsRepairRunning()) {
        return;
    }
    if (RepairFromFields()) {
        FExitStatus = 0;
    }
    if (FCloseWhenIdle) {
        FCloseWhenIdle = false;
        close();
    }
}

// The caller's flag is set before the session hears of the stop, so it already reads true while
// the session winds down.
void TMarlMainForm::RequestStop(bool& stopFlag)
{
    stopFlag = true;
    FSession->RequestStop();
}

// A repair counts as running if either form flag or the session itself says so.
bool TMarlMainForm::IsRepairRunning() const { return FInRepair || FInBatchRepair || FSession->IsRunning(); }

// Returns true only for a repair that succeeded and was not stopped. The three input checks run
// before anything changes, so a rejected start leaves the log and the controls as they were.
bool TMarlMainForm::RepairFromFields()
{
    const QString srcText = FRepairPage->txtSrcFile->text();
    const QString dstText = FRepairPage->txtDstFile->text();
    if (srcText.trimmed().isEmpty()) {
        Inform(this, SEmptySrcFileError);
        return false;
    }
    const QFileInfo source(srcText);
    if (!source.exists() || source.isDir()) {
        Inform(this, FormatText(SSrcFileNotExistError, {ExtractFileName(srcText)}));
        return false;
    }
    if (dstText.trimmed().isEmpty()) {
        Inform(this, SEmptyDstFileError);
        return false;
    }

    // From here the form is in its running state. The guard below undoes that on every return, the
    // early ones included.
    SetStartStopLook(FRepairPage->btnRepair, true);
    FBatchRepairPage->btnRepairFiles->setEnabled(false);
    FSession->Log().Clear();
    EnableRepairControls(false);
    const QString srcFile = ExpandFileName(srcText);
    const QString dstFolder = ExpandFileName(dstText);
    BeginRepairLog(srcFile, dstFolder);
    // EndRepair inside the guard clears FInRepair and FIsStopping after each attempt, so the next
    // click starts rather than offers to stop.
    const auto cleanUp = qScopeGuard([this] {
        SetStartStopLook(FRepairPage->btnRepair, false);
        FBatchRepairPage->btnRepairFiles->setEnabled(true);
        EnableRepairControls(true);
        EndRepair();
    });

    // mkpath also returns true when the folder already exists, so only a folder that cannot be
    // made aborts.
    if (!QDir().mkpath(dstFolder)) {
        ShowError(this, FormatText(SCreateDirError, {dstText}));
        AppendLog(FormatText(SRepairAbort, {ExtractFileName(srcText)}));
        return false;
    }
    // When the space check fails, the user may still go on; answering No logs the abort.
    if (!CheckDstFreeSpace(srcText, dstText)) {
        if (Dialogs().MessageBox(this, FreeSpaceWarningText(dstFolder, dstText), TMsgIcon::Confirmation, TMsgButtons::YesNo) != TMsgAnswer::Yes) {
            AppendLog(FormatText(SRepairAbort, {ExtractFileName(srcText)}));
            return false;
        }
    }

    const bool success = DoRepair(srcFile, dstFolder);
    // The elapsed time comes from FStartTime, started in BeginRepairLog, and is taken before the
    // result is built so it covers only the repair.
    EndRepairLog(std::chrono::milliseconds(FStartTime.elapsed()));
    const bool stopped = IsStopRequested();

    QString text;
    bool plain = true;
    // A stop outranks success, so a stopped repair never gets the success text.
    BuildResultMessage(srcText, dstText, success, stopped, text, plain);
    if (!text.trimmed().isEmpty()) {
        // The log takes the result without HTML tags, whether the window shows plain or rich text.
        AppendLog(StripHtml(text));
        if (FShowResult && !FCloseWhenIdle) {
            // The window also says how many files there are and where, so
            // that a user can tell whether a stop lost work; the log keeps
            // the result's own sentence.
            const int written = FSession->FilesWritten();
            // Plain text is a stop or a failure; a stop adds how many files were kept and where.
            // Rich text is a success, and it gets escaped details and a link to the output folder.
            if (plain) {
                Inform(this, stopped ? text + QLatin1Char('\n') + FormatText(SFilesKeptIn, {written, dstFolder}) : text);
            } else {
                const QString details = FormatText(SFilesWrittenTo, {written, dstFolder}).toHtmlEscaped() +
                                        QStringLiteral("<BR><A HREF=\"%1\">%2</A>")
                                            .arg(dstFolder.toHtmlEscaped(), QString(SOpenOutputFolder).toHtmlEscaped());
                const std::unique_ptr<QDialog> resultForm = CreateResultForm(text + QStringLiteral("<BR><BR>") + details);
                Dialogs().ShowModal(*resultForm);
            }
        }
    }
    // The output folder is opened only after an unstopped success with the option checked; if
    // opening fails, an error names the typed destination.
    if (success && !stopped && CanOpenOutput() && FOptionsPage->chkOpenFixed->isChecked() && !ShellOpen(dstFolder)) {
        ShowError(this, FormatText(SFOpenRunError, {dstText}));
    }
    return success && !stopped;
}

bool TMarlMainForm::CheckDstFreeSpace(const QString&, const QString&) { return true; }

// Names the mount point that holds the destination folder together with the text the user typed.
QString TMarlMainForm::FreeSpaceWarningText(const QString& dstFolder, const QString& dstText) const
{
    // The drive of a folder is the mount point that holds it.
    return FormatText(SFreeSpacesNotEnoughForDstWarning, {QStorageInfo(dstFolder).rootPath(), dstText});
}

// Locks or frees the inputs of both pages. The Start buttons are not in this list; the caller sets
// them separately.
void TMarlMainForm::EnableRepairControls(bool enabled)
{
    for (QWidget* control : std::initializer_list<QWidget*>{
             FRepairPage->txtSrcFile, FRepairPage->btnSrcMore, FRepairPage->btnSrcSearch, FRepairPage->txtDstFile,
             FRepairPage->btnDstMore, FRepairPage->btnSaveLog, FBatchRepairPage->btnAddFiles,
             FBatchRepairPage->btnSearchFiles, FBatchRepairPage->btnRemoveFiles, FBatchRepairPage->btnRemoveAll,
             FBatchRepairPage->btnBatchSaveLog}) {
        control->setEnabled(enabled);
    }
}

void TMarlMainForm::AppendLog(const QString& line) { FSession->Log().Append(line); }

void TMarlMainForm::AppendSeparator() { FSession->Log().AppendSeparator(); }

// Marks the repair as running and writes the log header. It records the source size for the rate
// estimate and starts both the clock and the timer, then refreshes the labels at once so they show
// zero before the first tick.
void TMarlMainForm::BeginRepairLog(const QString& srcFile, const QString& dstFolder)
{
    FInRepair = true;
    FIsStopping = false;
    AppendLog(SRepairStart);
    AppendSeparator();
    AppendLog(FormatText(SRepairSrcFile, {srcFile, GetFileSize64(srcFile)}));
    AppendLog(FormatText(SRepairDstFile, {dstFolder}));
    AppendSeparator();
    FSourceBytes = GetFileSize64(srcFile);
    FStartTime.start();
    FRepairPage->Timer->start();
    RefreshRepairClock();
}

// The timer stops first, so RepairElapsed returns the FFinishedElapsed stored next. The label and
// the log therefore show the same final time.
void TMarlMainForm::EndRepairLog(std::chrono::milliseconds elapsed)
{
    FRepairPage->Timer->stop();
    FFinishedElapsed = elapsed;
    RefreshRepairClock();
    AppendSeparator();
    AppendLog(FormatElapsedTime(SConsumedTime, FFinishedElapsed));
    AppendSeparator();
    AppendLog(SRepairEnd);
    AppendSeparator();
}

// The timer is stopped again for returns that never reached EndRepairLog, such as a failed mkpath.
void TMarlMainForm::EndRepair()
{
    FRepairPage->Timer->stop();
    FInRepair = false;
    FIsStopping = false;
}

// Exactly one of three texts is chosen. `plain` is false only for a success, whose text is rich.
void TMarlMainForm::BuildResultMessage(const QString& srcFile, const QString& dstFolder, bool success,
                                       bool stopped, QString& text, bool& plain)
{
    plain = true;
    if (stopped) {
        text = SRepairUserAbort;
    } else if (success) {
        text = FormatSuccessMessage(srcFile, dstFolder);
        plain = false;
    } else {
        text = FormatText(SRepairFail, {srcFile});
    }
}

// A missing path gives 0 rather than an error.
std::uint64_t TMarlMainForm::GetFileSize64(const QString& path)
{
    const QFileInfo file(path);
    return file.exists() ? static_cast<std::uint64_t>(file.size()) : 0;
}

// Timer ticks outside a repair leave the labels alone.
void TMarlMainForm::TimerTimer()
{
    if (FInRepair) {
        RefreshRepairClock();
    }
}

// The time is live while the repair runs with its timer on. Otherwise it is the frozen final
// value, which also holds after EndRepairLog but before EndRepair clears FInRepair.
std::chrono::milliseconds TMarlMainForm::RepairElapsed() const
{
    if (FInRepair && FRepairPage->Timer->isActive()) {
        return std::chrono::milliseconds(FStartTime.elapsed());
    }
    return FFinishedElapsed;
}

QString TMarlMainForm::ElapsedLabelText() const
{
    // Once a repair has started, seconds during its first minute, which the
    // minutes pattern would show as 0.
    const std::chrono::milliseconds elapsed = RepairElapsed();
    // Before the first repair FStartTime is invalid, so the minutes pattern shows zero. After it,
    // 45 s uses the seconds pattern and 90 s uses the minutes pattern.
    const bool inFirstMinute = FStartTime.isValid() && elapsed < std::chrono::minutes(1);
    return FormatElapsedTime(inFirstMinute ? SConsumedSecondsLabel : SConsumedTimeLabel, elapsed);
}

// The rate comes from the source size, the gauge's percentage and the elapsed time. Time left is
// added only while FInRepair holds. With no estimate, the label is cleared.
void TMarlMainForm::RefreshRepairClock()
{
    FRepairPage->labConsumedTime->setText(ElapsedLabelText());
    QString rateText;
    if (const std::optional<TRepairRate> rate =
            EstimateRepairRate(FSourceBytes, FRepairPage->Gauge->value(), RepairElapsed())) {
        rateText = FormatText(SRepairThroughput, {QLocale().toString(rate->megabytesPerSecond, 'f', 1)});
        if (rate->timeLeft && FInRepair) {
            rateText += QStringLiteral("   ") + FormatText(SRepairTimeLeft, {ClockText(*rate->timeLeft)});
        }
    }
    FRepairPage->labRepairRate->setText(rateText);
}

void TMarlMainForm::UpdateProgress(int value, QProgressBar* gauge, QLabel* label)
{
    // An unchanged value returns before any repaint or label change.
    if (value == gauge->value()) {
        return;
    }
    // A progress bar repaints itself at once when it reaches either end,
    // which paints every other change of the window with it; with its
    // updates held while it takes the value, it is painted with the window's
    // next paint instead, which a batch of small files paces.
    gauge->setUpdatesEnabled(false);
    gauge->setValue(value);
    gauge->setUpdatesEnabled(true);
    label->setText(FormatText(SGaugePercentCompleted, {static_cast<unsigned>(value)}));
    // Only the single-repair gauge drives the clock, and only during a repair; the batch gauge
    // does not.
    if (gauge == FRepairPage->Gauge && FInRepair) {
        RefreshRepairClock();
    }
}

void TMarlMainForm::FormWndProc(std::uint32_t message, std::uintptr_t parameter)
{
    if (message == TESSEL_MSG_PROGRESS) {
        // For the progress message, the parameter is the address of one byte that holds the
        // percentage. Every other message goes to HandleEngineMessage.
        UpdateProgress(*reinterpret_cast<const std::uint8_t*>(parameter), FRepairPage->Gauge, FRepairPage->labProgress);
        return;
    }
    bool handled = false;
    HandleEngineMessage(message, parameter, handled);
}

void TMarlMainForm::GetRepairOptionsStruct(TOptionsStruct&) {}

void TMarlMainForm::txtSrcFileChange()
{
    // Each non-empty source replaces the destination with its default, so a destination typed
    // earlier is lost. Clearing the source keeps the destination.
    if (!FRepairPage->txtSrcFile->text().isEmpty()) {
        FRepairPage->txtDstFile->setText(GetDefaultDstPath(FRepairPage->txtSrcFile->text()));
    }
}

void TMarlMainForm::txtSrcFileDropFile(const QString& path) { FRepairPage->txtSrcFile->setText(path); }

void TMarlMainForm::btnSrcMoreClick()
{
    // The filter index is copied, so a cancelled dialog leaves the stored one unchanged.
    int filterIndex = FSetting->OpenFilterIndex;
    const QString chosen = Dialogs().OpenFileName(this, FSetting->OpenDirectory, GetOpenFilter(), filterIndex);
    if (chosen.isEmpty()) {
        return;
    }
    FSetting->OpenFilterIndex = filterIndex;
    // The chosen file's folder is remembered with a trailing slash for the next dialog.
    FSetting->OpenDirectory = QFileInfo(chosen).absolutePath() + QLatin1Char('/');
    FRepairPage->txtSrcFile->setText(chosen);
}

void TMarlMainForm::btnDstMoreClick()
{
    const QString chosen = Dialogs().ChooseFolder(this, SSelDirDlgCaption, FRepairPage->txtDstFile->text());
    if (!chosen.isEmpty()) {
        // A trailing slash is added when missing, so "/data/out" becomes "/data/out/".
        FRepairPage->txtDstFile->setText(chosen.endsWith(QLatin1Char('/')) ? chosen : chosen + QLatin1Char('/'));
    }
}

void TMarlMainForm::btnMoreDirClick()
{
    const QString chosen = Dialogs().ChooseFolder(this, SSelectTempDirectory, FOptionsPage->txtTempDir->text());
    if (!chosen.isEmpty()) {
        // The temporary folder is stored as chosen, with no slash added.
        FOptionsPage->txtTempDir->setText(chosen);
    }
}
