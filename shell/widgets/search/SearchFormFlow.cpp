// The search window's behaviour: starting and stopping a search, what the
// search reports, the advanced options, choosing results and closing.
#include "Dialogs.h"
#include "FileSearch.h"
#include "HelpFile.h"
#include "MakeControl.h"
#include "MarlStrings.h"
#include "MarlUtils.h"
#include "SearchForm.h"
#include "SearchResultModel.h"
#include "TextFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>

namespace {

// How far the window moves up when the advanced options open, so that it grows about evenly.
constexpr int kAdvOptionsShift = 65;

}  // namespace

void TSearchForm::ConnectControls()
{
    connect(btnSearch, &QPushButton::clicked, this, &TSearchForm::btnSearchClick);
    connect(btnSelectDir, &QToolButton::clicked, this, &TSearchForm::btnSelectDirClick);
    connect(btnAdvOptions, &QToolButton::clicked, this, &TSearchForm::btnAdvOptionsClick);
    // Every tick of a group caption or a criterion box re-runs ApplyEnablingRules.
    for (QGroupBox* group : {gbFileSize, gbFileAttr, gbFileTime}) {
        connect(group, &QGroupBox::toggled, this, &TSearchForm::ApplyEnablingRules);
    }
    for (QCheckBox* check : {chkFileMinSize, chkFileMaxSize, chkFileCreatedTime, chkFileLastAccessedTime,
                             chkFileModifiedTime}) {
        connect(check, &QCheckBox::toggled, this, &TSearchForm::ApplyEnablingRules);
    }
    connect(btnSelectAll, &QPushButton::clicked, this, &TSearchForm::btnSelectAllClick);
    connect(btnUnselectAll, &QPushButton::clicked, this, &TSearchForm::btnUnselectAllClick);
    connect(btnAddSelected, &QPushButton::clicked, this, &TSearchForm::btnAddSelectedClick);
    // The Close button calls reject, so it passes through CloseQuery just like Escape and the
    // window frame.
    connect(btnClose, &QPushButton::clicked, this, &TSearchForm::reject);
    connect(btnHelp, &QPushButton::clicked, this, &TSearchForm::btnHelpClick);
    connect(Timer, &QTimer::timeout, this, &TSearchForm::TimerTimer);
    connect(FSearch, &TFileSearch::FolderEntered, this, &TSearchForm::SearchFolderEntered);
    connect(FSearch, &TFileSearch::FilesFound, this, &TSearchForm::SearchFilesFound);
    connect(FSearch, &TFileSearch::Ended, this, &TSearchForm::SearchEnded);
}

bool TSearchForm::BuildCriteria(TSearchCriteria& criteria)
{
    // The mask is the selected entry's data, not its visible description.
    criteria.masks = {cmbFileName->currentData().toString()};
    // The every-disk entry is recognised by its text and searches each local root with
    // TMountCrossing::None. A typed or chosen folder uses AllButPseudo instead.
    if (cmbDirectory->currentText() == DefaultDirItem()) {
        criteria.folders = FHardDriveList;
        criteria.mountCrossing = TMountCrossing::None;
    } else {
        criteria.folders = {cmbDirectory->currentText()};
        criteria.mountCrossing = TMountCrossing::AllButPseudo;
    }
    criteria.searchSubFolders = chkSearchSubDirs->isChecked();

    if (gbFileSize->isChecked()) {
        // The value is cast to 64 bits before multiplying by 1024, so even kMaxSizeKB fits; 5 KB
        // becomes 5120 bytes.
        const std::uint64_t minSize = static_cast<std::uint64_t>(txtMinSize->value()) * 1024;
        const std::uint64_t maxSize = static_cast<std::uint64_t>(txtMaxSize->value()) * 1024;
        // Limits are compared only when both apply. A minimum of 10 with a maximum of 5 gives
        // 10240 > 5120, an error box and false, so no search starts and the last results stay
        // listed.
        if (chkFileMinSize->isChecked() && chkFileMaxSize->isChecked() && minSize > maxSize) {
            Dialogs().MessageBox(this, SInvalidMinMaxFileSize, TMsgIcon::Error, TMsgButtons::Ok);
            return false;
        }
        // An unticked limit is passed as 0.
        criteria.minSize = chkFileMinSize->isChecked() ? minSize : 0;
        criteria.maxSize = chkFileMaxSize->isChecked() ? maxSize : 0;
    }

    if (gbFileAttr->isChecked()) {
        // Unticked boxes clear their flag, so only the ticked attributes are required.
        TFileAttributes required;
        required.setFlag(TFileAttribute::ReadOnly, chkFileReadOnlyAttr->isChecked());
        required.setFlag(TFileAttribute::Hidden, chkFileHiddenAttr->isChecked());
        required.setFlag(TFileAttribute::System, chkFileSystemAttr->isChecked());
        required.setFlag(TFileAttribute::Archive, chkFileArchiveAttr->isChecked());
        criteria.requiredAttributes = required;
    }

    if (gbFileTime->isChecked()) {
        // One "now" serves all three limits: 7 days gives the moment seven days before it, and 0
        // gives now itself.
        const QDateTime now = QDateTime::currentDateTime();
        const auto since = [&now](const QCheckBox* check, const QSpinBox* days) -> std::optional<QDateTime> {
            if (!check->isChecked()) {
                return std::nullopt;
            }
            return now.addDays(-days->value());
        };
        criteria.createdAfter = since(chkFileCreatedTime, txtFileCreatedTime);
        criteria.accessedAfter = since(chkFileLastAccessedTime, txtFileLastAccessedTime);
        criteria.modifiedAfter = since(chkFileModifiedTime, txtFileModifiedTime);
    }
    return true;
}

void TSearchForm::btnSearchClick()
{
    // While a search runs, the button stops it. SearchEnded restores the form later, and setting
    // FPromptOnCancel makes it report the cancellation.
    if (FInSearch) {
        FPromptOnCancel = true;
        FSearch->Cancel();
        return;
    }
    TSearchCriteria criteria;
    // Criteria are checked before anything changes, so a rejected set leaves the previous results
    // and an idle form.
    if (!BuildCriteria(criteria)) {
        return;
    }
    SetStartStopLook(btnSearch, true, SStartSearchCaption, SStopSearchCaption);
    ClearSearchResults();
    FStartTime.start();
    Timer->start();
    FPromptOnCancel = true;
    // FInSearch must be true for TimerTimer to refresh the clock and for CloseQuery to ask before
    // closing.
    FInSearch = true;
    Gauge->setRange(0, 0);  // the busy animation
    FSearch->Start(criteria);
}

void TSearchForm::SearchFolderEntered(const QString& folder)
{
    const QString text = SCurSearchDirPrompt + QLatin1Char(' ') + folder;
    // The text is elided in the middle to the label's current width, keeping both ends of the
    // path, while the tooltip holds the whole folder.
    labCurSearchDir->setText(labCurSearchDir->fontMetrics().elidedText(text, Qt::ElideMiddle, labCurSearchDir->width()));
    labCurSearchDir->setToolTip(folder);
}

void TSearchForm::SearchFilesFound(const QList<TFoundFile>& files)
{
    // The count shown is the model's total row count, not the size of this batch.
    FResults->AppendNew(files);
    labProgress->setText(FormatText(SFoundFileCount, {FResults->rowCount()}));
}

void TSearchForm::SearchEnded(TSearchEnd how)
{
    // EndSearch runs before any message box, so the button, timer and gauge are already idle while
    // the box is open.
    EndSearch();
    if (how == TSearchEnd::Completed) {
        Dialogs().MessageBox(this, FormatText(SSearchCompleted, {FResults->rowCount()}), TMsgIcon::Information,
                             TMsgButtons::Ok);
    } else if (FPromptOnCancel) {
        // FPromptOnCancel is false only after CloseQuery has cancelled the search, so closing the
        // window does not also show a cancelled message.
        Dialogs().MessageBox(this, SSearchCancelled, TMsgIcon::Information, TMsgButtons::Ok);
    }
}

void TSearchForm::EndSearch()
{
    SetStartStopLook(btnSearch, false, SStartSearchCaption, SStopSearchCaption);
    Timer->stop();
    labCurSearchDir->clear();
    labCurSearchDir->setToolTip({});
    FInSearch = false;
    Gauge->setRange(0, 1);
    Gauge->setValue(0);
}

void TSearchForm::TimerTimer()
{
    // This guards against a timeout that arrives after the search has ended; the shown time then
    // stays at its last refresh.
    if (FInSearch) {
        FShownElapsed = std::chrono::milliseconds(FStartTime.elapsed());
        labConsumedTime->setText(ElapsedText());
    }
}

void TSearchForm::btnSelectDirClick()
{
    const QString typed = cmbDirectory->currentText();
    // The folder dialog starts at the typed text only if that text names an existing folder;
    // otherwise it starts with no folder.
    const QString start = QFileInfo(typed).isDir() ? typed : QString();
    const QString chosen = Dialogs().ChooseFolder(this, SSelDirDlgCaption, start);
    if (!chosen.isEmpty()) {
        // Index -1 comes first so the every-disk entry is no longer selected, and then the chosen
        // folder becomes the text. A cancelled dialog returns empty and leaves the box as it was.
        cmbDirectory->setCurrentIndex(-1);
        cmbDirectory->setEditText(chosen);
    }
}

void TSearchForm::btnAdvOptionsClick()
{
    FAdvOptionsShown = !FAdvOptionsShown;
    // A signed change: with a 131-pixel panel, opening adds 131 to both height and minimum height,
    // and closing subtracts 131.
    const int change = FAdvOptionsShown ? FAdvOptionsHeight : -FAdvOptionsHeight;
    palAdvOptions->setEnabled(FAdvOptionsShown);
    palAdvOptions->setFixedHeight(FAdvOptionsShown ? FAdvOptionsHeight : 0);
    palAdvOptions->setVisible(FAdvOptionsShown);
    // A larger minimum would grow the window by itself: grow first, shrink after.
    if (FAdvOptionsShown) {
        resize(width(), height() + change);
        setMinimumHeight(minimumHeight() + change);
    } else {
        setMinimumHeight(minimumHeight() + change);
        resize(width(), height() + change);
    }
    // On opening, the new top is clamped so it never rises above the screen's available top.
    const QRect screenArea = screen()->availableGeometry();
    move(x(), FAdvOptionsShown ? std::max(screenArea.top(), y() - kAdvOptionsShift)
                               : std::min(screenArea.bottom(), y() + kAdvOptionsShift));
    btnAdvOptions->setText(FAdvOptionsShown ? QStringLiteral("&-") : QStringLiteral("&+"));
}

void TSearchForm::btnSelectAllClick()
{
    fl->selectAll();
    fl->setFocus();
}

void TSearchForm::btnUnselectAllClick() { fl->clearSelection(); }

QStringList TSearchForm::SelectedPaths() const
{
    QModelIndexList rows = fl->selectionModel()->selectedRows();
    // Rows are sorted by proxy row, so the paths follow the list's order whatever order the rows
    // were selected in.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList paths;
    for (const QModelIndex& row : rows) {
        // Each proxy row is mapped back to the unsorted model's row before the file is read.
        paths << FResults->File(FSortedResults->mapToSource(row).row()).FullPath();
    }
    return paths;
}

void TSearchForm::btnAddSelectedClick()
{
    if (!fl->selectionModel()->hasSelection()) {
        Dialogs().MessageBox(this, SSelSearchFile, TMsgIcon::Error, TMsgButtons::Ok);
        return;
    }
    // The flag is set only once the window may close, so that a search the
    // user keeps running leaves the result as it was.
    if (CloseQuery()) {
        FResultFlag = 1;
        QDialog::accept();
    }
}

void TSearchForm::reject()
{
    if (CloseQuery()) {
        QDialog::reject();
    }
}

bool TSearchForm::CloseQuery()
{
    if (!FInSearch) {
        return true;
    }
    // Answering No returns false, so the window stays open and the search keeps running.
    if (Dialogs().MessageBox(this, SCancelSearchConfirm, TMsgIcon::Confirmation, TMsgButtons::YesNo) !=
        TMsgAnswer::Yes) {
        return false;
    }
    // Cleared so that SearchEnded, when the cancelled search reports back, shows no message.
    FPromptOnCancel = false;
    FSearch->Cancel();
    return true;
}

void TSearchForm::btnHelpClick() { OpenApplicationHelp(); }

void TSearchForm::keyPressEvent(QKeyEvent* event)
{
    // F1 opens help like the Help button; every other key, Escape included, goes to QDialog.
    if (event->key() == Qt::Key_F1) {
        btnHelpClick();
        return;
    }
    QDialog::keyPressEvent(event);
}
