// The single-file repair from the click on Start to the result, the progress
// display, the repair log and the elapsed time.
#include "Dialogs.h"
#include "DragEdit.h"
#include "MarlMainForm.h"
#include "MarlStrings.h"
#include "MarlUtils.h"
#include "TextFormat.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QStyle>
#include <QTimer>

namespace {

// The text after the last '/', or the whole path when it has none, because lastIndexOf gives -1
// and mid(0) returns everything; e.g. "/a/b.dat" gives "b.dat" and "/a/" gives "".
QString FileNamePart(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

// The path made absolute against the current folder; a trailing "/" is kept.
QString ExpandFileName(const QString& path)
{
    // cleanPath removes "." and ".." parts and the trailing slash, so "out/" in folder "/home/u"
    // becomes "/home/u/out", and the check below adds the slash again to give "/home/u/out/".
    QString expanded = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    if (path.endsWith(QLatin1Char('/')) && !expanded.endsWith(QLatin1Char('/'))) {
        expanded += QLatin1Char('/');
    }
    return expanded;
}

// Both helpers show a message with a single Ok button and differ only in the icon.
void Inform(QWidget* owner, const QString& text)
{
    Dialogs().MessageBox(owner, text, TMsgIcon::Information, TMsgButtons::Ok);
}

void ShowError(QWidget* owner, const QString& text)
{
    Dialogs().MessageBox(owner, text, TMsgIcon::Error, TMsgButtons::Ok);
}

}  // namespace

// The same button starts and stops: while a repair runs, a click asks for confirmation, only sets
// the stop flag and returns at once without waiting for the repair to end.
void TMarlMainForm::btnRepairClick()
{
    if (FInRepair) {
        if (Dialogs().MessageBox(this, SAbortRepairWarning, TMsgIcon::Warning, TMsgButtons::YesNo) ==
            TMsgAnswer::Yes) {
            RequestStop(FIsStopping);
        }
        return;
    }
    RepairFromFields();
    // A close request that is set when the repair returns is carried out only now; the flag is
    // cleared before close() so it is not acted on twice.
    if (FCloseWhenIdle) {
        FCloseWhenIdle = false;
        close();
    }
}

// The caller chooses which flag is set; the signal reaches a repair thread that RunRepairThread
// has connected to StopRequested.
void TMarlMainForm::RequestStop(bool& stopFlag)
{
    stopFlag = true;
    emit StopRequested();
}

// Returns true only for a repair that succeeded and was not stopped. The three input checks return
// before any state changes, so they need no cleanup.
bool TMarlMainForm::RepairFromFields()
{
    const QString srcText = txtSrcFile->text();
    const QString dstText = txtDstFile->text();
    if (srcText.trimmed().isEmpty()) {
        Inform(this, SEmptySrcFileError);
        return false;
    }
    const QFileInfo source(srcText);
    // A folder or a missing path is refused, and the message names only the file name part.
    if (!source.exists() || source.isDir()) {
        Inform(this, FormatText(SSrcFileNotExistError, {FileNamePart(srcText)}));
        return false;
    }
    if (dstText.trimmed().isEmpty()) {
        Inform(this, SEmptyDstFileError);
        return false;
    }

    SetRepairButtonLook(true);
    txtRepairLog->clear();
    EnableRepairControls(false);
    // The log and the repair use the absolute paths, while the messages to the user keep the text
    // as typed.
    const QString srcFile = ExpandFileName(srcText);
    const QString dstFolder = ExpandFileName(dstText);
    BeginRepairLog(srcFile, dstFolder);
    // From here on every return, including the two aborts below, restores the button, re-enables
    // the controls and clears FInRepair and the stop flag, because the guard runs when the
    // function exits.
    const auto cleanUp = qScopeGuard([this] {
        SetRepairButtonLook(false);
        EnableRepairControls(true);
        EndRepair();
    });

    // mkpath also succeeds when the folder already exists, so only a failure to create it aborts.
    if (!QDir().mkpath(dstFolder)) {
        ShowError(this, FormatText(SCreateDirError, {dstText}));
        AppendLog(FormatText(SRepairAbort, {FileNamePart(srcText)}));
        return false;
    }
    // Low space is only a warning: Yes goes on with the repair, and any other answer aborts with
    // the same log line as a failed mkpath.
    if (!CheckDstFreeSpace(srcText, dstText)) {
        const QString mountPoint = QStorageInfo(dstFolder).rootPath();
        if (Dialogs().MessageBox(this, FormatText(SFreeSpacesNotEnoughForDstWarning, {mountPoint, dstText}),
                                 TMsgIcon::Confirmation, TMsgButtons::YesNo) != TMsgAnswer::Yes) {
            AppendLog(FormatText(SRepairAbort, {FileNamePart(srcText)}));
            return false;
        }
    }

    const bool success = DoRepair(srcFile, dstFolder);
    // Only a repair that ran reaches this, so the aborts above log no elapsed time or end lines;
    // their timer is stopped by EndRepair in the guard.
    EndRepairLog();
    // The stop flag is read here, before the guard's EndRepair clears it.
    const bool stopped = IsStopRequested();

    QString text;
    bool plain = true;
    BuildResultMessage(srcText, dstText, success, stopped, text, plain);
    // An empty result logs and shows nothing. The log always gets the text without HTML, and a
    // dialog appears only when FShowResult is set and no close is pending.
    if (!text.trimmed().isEmpty()) {
        AppendLog(StripHtml(text));
        if (FShowResult && !FCloseWhenIdle) {
            if (plain) {
                Inform(this, text);
            } else {
                const std::unique_ptr<QDialog> resultForm = CreateResultForm(text);
                Dialogs().ShowModal(*resultForm);
            }
        }
    }
    // The && chain calls ShellOpen only for a successful, unstopped repair with the box ticked,
    // and the error appears only when ShellOpen fails.
    if (success && !stopped && CanOpenOutput() && chkOpenFixed->isChecked() && !ShellOpen(dstFolder)) {
        ShowError(this, FormatText(SFOpenRunError, {dstText}));
    }
    return success && !stopped;
}

// Makes the same caption and skin choice that ApplyStrings derives from FInRepair.
void TMarlMainForm::SetRepairButtonLook(bool running)
{
    btnRepair->setText(running ? SStopRepairCaption : SStartRepairCaption);
    btnRepair->setProperty("skin", running ? QStringLiteral("stopbutton") : QStringLiteral("startbutton"));
    // The style sheet selects on the skin, so the button is styled anew.
    btnRepair->style()->unpolish(btnRepair);
    btnRepair->style()->polish(btnRepair);
}

bool TMarlMainForm::CheckDstFreeSpace(const QString&, const QString&) { return true; }

// Only the widgets listed in FRepairLockedControls change; others keep their state.
void TMarlMainForm::EnableRepairControls(bool enabled)
{
    for (QWidget* control : FRepairLockedControls) {
        control->setEnabled(enabled);
    }
}

void TMarlMainForm::AppendLog(const QString& line) { txtRepairLog->appendPlainText(line); }

void TMarlMainForm::AppendSeparator() { AppendLog(QString(kSeparatorLength, QLatin1Char('-'))); }

// FInRepair is set first, so from here a click on the repair button counts as a stop request. The
// clock shows zero at once, and Timer then refreshes it through TimerTimer.
void TMarlMainForm::BeginRepairLog(const QString& srcFile, const QString& dstFolder)
{
    FInRepair = true;
    FIsStopping = false;
    AppendLog(SRepairStart);
    AppendSeparator();
    // GetFileSize64 gives 0 for a missing file instead of failing.
    AppendLog(FormatText(SRepairSrcFile, {srcFile, GetFileSize64(srcFile)}));
    AppendLog(FormatText(SRepairDstFile, {dstFolder}));
    AppendSeparator();
    FStartTime.start();
    labConsumedTime->setText(FormatElapsedTime(SConsumedTimeLabel, std::chrono::milliseconds(0)));
    Timer->start();
}

void TMarlMainForm::EndRepairLog()
{
    Timer->stop();
    AppendSeparator();
    AppendLog(FormatElapsedTime(SConsumedTime, std::chrono::milliseconds(FStartTime.elapsed())));
    AppendSeparator();
    AppendLog(SRepairEnd);
    AppendSeparator();
}

// Stopping Timer again after EndRepairLog has no effect, as stopping an inactive QTimer does
// nothing; it matters for the aborts that never reach EndRepairLog.
void TMarlMainForm::EndRepair()
{
    Timer->stop();
    FInRepair = false;
    FIsStopping = false;
}

void TMarlMainForm::BuildResultMessage(const QString& srcFile, const QString& dstFolder, bool success,
                                       bool stopped, QString& text, bool& plain)
{
    // A stop outranks success: a repair reported successful but stopped still gets the user-abort
    // text. Only the success text is rich text, so plain is false only in that case.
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

std::uint64_t TMarlMainForm::GetFileSize64(const QString& path)
{
    const QFileInfo file(path);
    // QFileInfo::size is a signed 64-bit count; a missing file gives 0.
    return file.exists() ? static_cast<std::uint64_t>(file.size()) : 0;
}

void TMarlMainForm::TimerTimer()
{
    // A tick that comes after the repair has ended leaves the label unchanged.
    if (FInRepair) {
        labConsumedTime->setText(ElapsedLabelText());
    }
}

QString TMarlMainForm::ElapsedLabelText() const
{
    return FormatElapsedTime(SConsumedTimeLabel, std::chrono::milliseconds(FStartTime.elapsed()));
}

void TMarlMainForm::UpdateProgress(int value, QProgressBar* gauge, QLabel* label)
{
    // An unchanged value skips the label update; e.g. repeated progress messages with 42 set "42"
    // only once.
    if (value == gauge->value()) {
        return;
    }
    gauge->setValue(value);
    label->setText(FormatText(SGaugePercentCompleted, {static_cast<unsigned>(value)}));
}

void TMarlMainForm::FormWndProc(std::uint32_t message, std::uintptr_t parameter)
{
    if (message == TESSEL_MSG_PROGRESS) {
        // For progress messages the parameter holds the address of one byte with the percent,
        // which must stay valid until this call returns.
        UpdateProgress(*reinterpret_cast<const std::uint8_t*>(parameter), Gauge, labProgress);
        return;
    }
    bool handled = false;
    HandleEngineMessage(message, parameter, handled);
}

void TMarlMainForm::GetRepairOptionsStruct(TOptionsStruct&) {}

void TMarlMainForm::txtSrcFileChange()
{
    // Clearing the source leaves the destination as it is; any other text replaces the destination
    // with the default path, over whatever was typed there.
    if (!txtSrcFile->text().isEmpty()) {
        txtDstFile->setText(GetDefaultDstPath(txtSrcFile->text()));
    }
}

void TMarlMainForm::txtSrcFileDropFile(const QString& path) { txtSrcFile->setText(path); }

void TMarlMainForm::btnSrcMoreClick()
{
    // filterIndex goes in and comes back: the dialog opens at the saved filter, and the saved
    // index and folder change only when a file was chosen, so a cancel keeps the old settings.
    int filterIndex = FSetting->OpenFilterIndex;
    const QString chosen = Dialogs().OpenFileName(this, FSetting->OpenDirectory, GetOpenFilter(), filterIndex);
    if (chosen.isEmpty()) {
        return;
    }
    FSetting->OpenFilterIndex = filterIndex;
    // Stored with a trailing '/' as the folder where the next open dialog starts.
    FSetting->OpenDirectory = QFileInfo(chosen).absolutePath() + QLatin1Char('/');
    txtSrcFile->setText(chosen);
}

void TMarlMainForm::btnDstMoreClick()
{
    const QString chosen = Dialogs().ChooseFolder(this, SSelDirDlgCaption, txtDstFile->text());
    if (!chosen.isEmpty()) {
        // The destination always ends in '/', which ExpandFileName keeps, so it stays a folder
        // path; the temporary folder below is stored as returned.
        txtDstFile->setText(chosen.endsWith(QLatin1Char('/')) ? chosen : chosen + QLatin1Char('/'));
    }
}

void TMarlMainForm::btnMoreDirClick()
{
    const QString chosen = Dialogs().ChooseFolder(this, SSelectTempDirectory, txtTempDir->text());
    if (!chosen.isEmpty()) {
        txtTempDir->setText(chosen);
    }
}
