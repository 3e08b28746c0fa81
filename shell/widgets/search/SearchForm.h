// The file search window: finds files by name mask, folder (or every local
// disk), sub-folders, size, attributes and times, lists them, and hands the
// user's choice back to the window that opened it. It is created once and
// reused; its results stay listed from one opening to the next until a new
// search starts. The search itself runs on a thread of its own (TFileSearch).
#pragma once

#include "SearchCriteria.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>
#include <chrono>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QSpinBox;
class QTimer;
class QToolButton;
class QTreeView;
class TFileSearch;
class TSearchResultModel;

class TSearchForm : public QDialog {
    Q_OBJECT
public:
    // Sizes the window, labels it and clears the results.
    explicit TSearchForm(QWidget* parent = nullptr);
    ~TSearchForm() override;

    // Single or multiple selection in the result list; "&Select All" and
    // "&Unselect All" are shown only with multiple selection.
    void SetMultiSelect(bool isMultiSelect);
    // Labels every control from the text slots, lists the local disks anew
    // in the folder box (selecting that entry), and applies the enabling rules.
    // To be called after every change of language.
    void InitUI();
    // Empties the list and shows no count, no folder and no time.
    void ClearSearchResults();

    // The result: the opener sets 0 before showing the window; "&Add Selected" sets 1.
    int ResultFlag() const { return FResultFlag; }
    void SetResultFlag(int flag) { FResultFlag = flag; }
    // Full paths of the selected rows, in the order the list shows them.
    QStringList SelectedPaths() const;
    bool InSearch() const { return FInSearch; }
    // The folder box's entry for every local disk ("Local Harddrives (/;/home;)").
    QString DefaultDirItem() const;

    QLabel* labFileName = nullptr;
    QComboBox* cmbFileName = nullptr;
    QLabel* labDirectory = nullptr;
    QComboBox* cmbDirectory = nullptr;
    QToolButton* btnSelectDir = nullptr;
    QCheckBox* chkSearchSubDirs = nullptr;
    QPushButton* btnSearch = nullptr;
    QLabel* labAdvOptions = nullptr;
    QToolButton* btnAdvOptions = nullptr;
    QWidget* palAdvOptions = nullptr;
    QGroupBox* gbFileSize = nullptr;
    QCheckBox* chkFileMinSize = nullptr;
    QSpinBox* txtMinSize = nullptr;
    QLabel* labMinSizeUnit = nullptr;
    QCheckBox* chkFileMaxSize = nullptr;
    QSpinBox* txtMaxSize = nullptr;
    QLabel* labMaxSizeUnit = nullptr;
    QGroupBox* gbFileAttr = nullptr;
    QCheckBox* chkFileReadOnlyAttr = nullptr;
    QCheckBox* chkFileHiddenAttr = nullptr;
    QCheckBox* chkFileSystemAttr = nullptr;
    QCheckBox* chkFileArchiveAttr = nullptr;
    QGroupBox* gbFileTime = nullptr;
    QCheckBox* chkFileCreatedTime = nullptr;
    QSpinBox* txtFileCreatedTime = nullptr;
    QLabel* labCreatedDays = nullptr;
    QCheckBox* chkFileLastAccessedTime = nullptr;
    QSpinBox* txtFileLastAccessedTime = nullptr;
    QLabel* labLastAccessedDays = nullptr;
    QCheckBox* chkFileModifiedTime = nullptr;
    QSpinBox* txtFileModifiedTime = nullptr;
    QLabel* labModifiedDays = nullptr;
    QLabel* labSearchResults = nullptr;
    QTreeView* fl = nullptr;
    QLabel* labProgress = nullptr;
    QLabel* labCurSearchDir = nullptr;
    QLabel* labConsumedTimePrompt = nullptr;
    QLabel* labConsumedTime = nullptr;
    QProgressBar* Gauge = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnAddSelected = nullptr;
    QPushButton* btnSelectAll = nullptr;
    QPushButton* btnUnselectAll = nullptr;
    QPushButton* btnClose = nullptr;
    QTimer* Timer = nullptr;  // refreshes the elapsed time, every 60 s while searching

protected:
    // Every close request (the Close button, Escape, the window frame) comes here.
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateControls();
    QWidget* CreateAdvancedOptions();
    void ConnectControls();
    void ApplyEnablingRules();
    void FillFileTypes();
    // The criteria of the controls; false (after telling the user) when they contradict each other.
    bool BuildCriteria(TSearchCriteria& criteria);
    // Whether the window may close; during a search, asks first and cancels it.
    bool CloseQuery();
    void EndSearch();
    QString ElapsedText() const;

    void btnSearchClick();
    void btnSelectDirClick();
    void btnAdvOptionsClick();
    void btnSelectAllClick();
    void btnUnselectAllClick();
    void btnAddSelectedClick();
    void btnHelpClick();
    void TimerTimer();
    void SearchFolderEntered(const QString& folder);
    void SearchFilesFound(const QList<TFoundFile>& files);
    void SearchEnded(TSearchEnd how);

    TFileSearch* FSearch = nullptr;
    TSearchResultModel* FResults = nullptr;
    QSortFilterProxyModel* FSortedResults = nullptr;
    QString FHardDrives;       // every local disk's mount point followed by ";"
    QStringList FHardDriveList;
    bool FInSearch = false;
    bool FPromptOnCancel = true;
    bool FAdvOptionsShown = false;
    int FAdvOptionsHeight = 0;
    QElapsedTimer FStartTime;
    std::chrono::milliseconds FShownElapsed{0};  // the time the clock label shows
    int FResultFlag = 0;
};
