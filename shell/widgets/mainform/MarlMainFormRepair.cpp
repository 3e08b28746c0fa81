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
#include "RepairSession.h"
#include "TextFormat.h"
#include "WidgetUtils.h"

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
#include <QTimer>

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

void TMarlMainForm::RequestStop(bool& stopFlag)
{
    stopFlag = true;
    FSession->RequestStop();
}

bool TMarlMainForm::IsRepairRunning() const { return FInRepair || FInBatchRepair || FSession->IsRunning(); }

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

    SetStartStopLook(FRepairPage->btnRepair, true);
    FBatchRepairPage->btnRepairFiles->setEnabled(false);
    FSession->Log().Clear();
    EnableRepairControls(false);
    const QString srcFile = ExpandFileName(srcText);
    const QString dstFolder = ExpandFileName(dstText);
    BeginRepairLog(srcFile, dstFolder);
    const auto cleanUp = qScopeGuard([this] {
        SetStartStopLook(FRepairPage->btnRepair, false);
        FBatchRepairPage->btnRepairFiles->setEnabled(true);
        EnableRepairControls(true);
        EndRepair();
    });

    if (!QDir().mkpath(dstFolder)) {
        ShowError(this, FormatText(SCreateDirError, {dstText}));
        AppendLog(FormatText(SRepairAbort, {ExtractFileName(srcText)}));
        return false;
    }
    if (!CheckDstFreeSpace(srcText, dstText)) {
        if (Dialogs().MessageBox(this, FreeSpaceWarningText(dstFolder, dstText), TMsgIcon::Confirmation, TMsgButtons::YesNo) != TMsgAnswer::Yes) {
            AppendLog(FormatText(SRepairAbort, {ExtractFileName(srcText)}));
            return false;
        }
    }

    const bool success = DoRepair(srcFile, dstFolder);
    EndRepairLog();
    const bool stopped = IsStopRequested();

    QString text;
    bool plain = true;
    BuildResultMessage(srcText, dstText, success, stopped, text, plain);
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
    if (success && !stopped && CanOpenOutput() && FOptionsPage->chkOpenFixed->isChecked() && !ShellOpen(dstFolder)) {
        ShowError(this, FormatText(SFOpenRunError, {dstText}));
    }
    return success && !stopped;
}

bool TMarlMainForm::CheckDstFreeSpace(const QString&, const QString&) { return true; }

QString TMarlMainForm::FreeSpaceWarningText(const QString& dstFolder, const QString& dstText) const
{
    // The drive of a folder is the mount point that holds it.
    return FormatText(SFreeSpacesNotEnoughForDstWarning, {QStorageInfo(dstFolder).rootPath(), dstText});
}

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

void TMarlMainForm::BeginRepairLog(const QString& srcFile, const QString& dstFolder)
{
    FInRepair = true;
    FIsStopping = false;
    AppendLog(SRepairStart);
    AppendSeparator();
    AppendLog(FormatText(SRepairSrcFile, {srcFile, GetFileSize64(srcFile)}));
    AppendLog(FormatText(SRepairDstFile, {dstFolder}));
    AppendSeparator();
    FStartTime.start();
    FRepairPage->labConsumedTime->setText(FormatElapsedTime(SConsumedTimeLabel, std::chrono::milliseconds(0)));
    FRepairPage->Timer->start();
}

void TMarlMainForm::EndRepairLog()
{
    FRepairPage->Timer->stop();
    AppendSeparator();
    AppendLog(FormatElapsedTime(SConsumedTime, std::chrono::milliseconds(FStartTime.elapsed())));
    AppendSeparator();
    AppendLog(SRepairEnd);
    AppendSeparator();
}

void TMarlMainForm::EndRepair()
{
    FRepairPage->Timer->stop();
    FInRepair = false;
    FIsStopping = false;
}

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

std::uint64_t TMarlMainForm::GetFileSize64(const QString& path)
{
    const QFileInfo file(path);
    return file.exists() ? static_cast<std::uint64_t>(file.size()) : 0;
}

void TMarlMainForm::TimerTimer()
{
    if (FInRepair) {
        FRepairPage->labConsumedTime->setText(ElapsedLabelText());
    }
}

QString TMarlMainForm::ElapsedLabelText() const
{
    return FormatElapsedTime(SConsumedTimeLabel, std::chrono::milliseconds(FStartTime.elapsed()));
}

void TMarlMainForm::UpdateProgress(int value, QProgressBar* gauge, QLabel* label)
{
    if (value == gauge->value()) {
        return;
    }
    gauge->setValue(value);
    label->setText(FormatText(SGaugePercentCompleted, {static_cast<unsigned>(value)}));
}

void TMarlMainForm::FormWndProc(std::uint32_t message, std::uintptr_t parameter)
{
    if (message == TESSEL_MSG_PROGRESS) {
        UpdateProgress(*reinterpret_cast<const std::uint8_t*>(parameter), FRepairPage->Gauge, FRepairPage->labProgress);
        return;
    }
    bool handled = false;
    HandleEngineMessage(message, parameter, handled);
}

void TMarlMainForm::GetRepairOptionsStruct(TOptionsStruct&) {}

void TMarlMainForm::txtSrcFileChange()
{
    if (!FRepairPage->txtSrcFile->text().isEmpty()) {
        FRepairPage->txtDstFile->setText(GetDefaultDstPath(FRepairPage->txtSrcFile->text()));
    }
}

void TMarlMainForm::txtSrcFileDropFile(const QString& path) { FRepairPage->txtSrcFile->setText(path); }

void TMarlMainForm::btnSrcMoreClick()
{
    int filterIndex = FSetting->OpenFilterIndex;
    const QString chosen = Dialogs().OpenFileName(this, FSetting->OpenDirectory, GetOpenFilter(), filterIndex);
    if (chosen.isEmpty()) {
        return;
    }
    FSetting->OpenFilterIndex = filterIndex;
    FSetting->OpenDirectory = QFileInfo(chosen).absolutePath() + QLatin1Char('/');
    FRepairPage->txtSrcFile->setText(chosen);
}

void TMarlMainForm::btnDstMoreClick()
{
    const QString chosen = Dialogs().ChooseFolder(this, SSelDirDlgCaption, FRepairPage->txtDstFile->text());
    if (!chosen.isEmpty()) {
        FRepairPage->txtDstFile->setText(chosen.endsWith(QLatin1Char('/')) ? chosen : chosen + QLatin1Char('/'));
    }
}

void TMarlMainForm::btnMoreDirClick()
{
    const QString chosen = Dialogs().ChooseFolder(this, SSelectTempDirectory, FOptionsPage->txtTempDir->text());
    if (!chosen.isEmpty()) {
        FOptionsPage->txtTempDir->setText(chosen);
    }
}
