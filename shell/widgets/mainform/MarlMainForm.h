// The framework's main window: the header with the page tabs, the four pages
// (each a class of its own that owns its controls), the footer, and the
// state and flows that span them: start-up, shut-down, the command line,
// language switching, the links, the single-file repair and the batch repair.
// Both repairs run their engine calls through one repair session. Everything
// that depends on the document format is a virtual operation that the
// product's form implements.
#pragma once

#include "AppLang.h"
#include "MarlSetting.h"
#include "ProductInfo.h"
#include "RepairClient.h"
#include "SystemSources.h"
#include "TextSlot.h"
#include "tessel/Tessel.h"

#include <QElapsedTimer>
#include <QSize>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeWidgetItem;
class TAboutPage;
class TBatchRepairPage;
class TLangIni;
class TMarlPanel;
class TOptionsPage;
class TRepairLog;
class TRepairPage;
class TRepairSession;
class TSearchForm;

class TMarlMainForm : public QWidget, public TRepairClient {
    Q_OBJECT
public:
    // The size the window opens at, in which every page's captions fit.
    static constexpr QSize kDefaultSize{955, 545};

    explicit TMarlMainForm(QWidget* parent = nullptr);
    ~TMarlMainForm() override;

    // Start-up, in order: language list, settings, links, language texts,
    // state, size, product objects and captions, drop target, command line.
    // Returns the exit code when the command line asked to end the program
    // ("E"), else nothing.
    std::optional<int> FormCreate(const QStringList& arguments);
    // Shut-down: saves the settings and frees what start-up created. Runs once.
    void FormDestroy();
    // The program's exit status once the window has closed: 1 when the command
    // line asked for a repair and an end ("E") but no repair succeeded since,
    // else 0.
    int ExitStatus() const { return FExitStatus; }

    TRepairSession& RepairSession() const { return *FSession; }
    TRepairLog& RepairLog() const;
    int GetActiveMainTabIndex() const { return FActiveMainTabIndex; }
    int GetActiveSubTabIndex() const { return FActiveSubTabIndex; }
    void LoadLangStrings();
    bool IsStopRequested() const override { return FIsStopping || FIsBatchStopping; }
    // Sets the gauge and "<n>% completed" when the value differs from the gauge's.
    void UpdateProgress(int value, QProgressBar* gauge, QLabel* label);
    // Handles one engine message on the user-interface thread: 1524 here,
    // the others through HandleEngineMessage.
    void FormWndProc(std::uint32_t message, std::uintptr_t parameter) override;
    // Fills a zeroed options record for a repair that starts now.
    void GetRepairOptionsStruct(TOptionsStruct& options) override;

signals:
    // Emitted once after the window was first shown, when automatic update checks are on.
    void UpdateCheckDue();

protected:
    // Product operations.
    virtual void HandleEngineMessage(std::uint32_t message, std::uintptr_t parameter, bool& handled) = 0;
    virtual QString GetDefaultDstPath(const QString& srcFile) = 0;
    virtual bool CheckDstFreeSpace(const QString& srcFile, const QString& dstFolder);
    virtual bool DoRepair(const QString& srcFile, const QString& dstFolder) = 0;
    virtual void BeginRepairLog(const QString& srcFile, const QString& dstFolder);
    virtual void EndRepair();
    virtual void EnableRepairControls(bool enabled);
    virtual QString FormatSuccessMessage(const QString& srcFile, const QString& dstFolder) = 0;
    virtual void BuildResultMessage(const QString& srcFile, const QString& dstFolder, bool success, bool stopped,
                                    QString& text, bool& plain);
    virtual std::unique_ptr<QDialog> CreateResultForm(const QString& text) = 0;
    virtual bool CanOpenOutput() = 0;
    virtual void CreateProductObjects() = 0;
    virtual void AfterFormShow() {}
    virtual void FreeProductObjects() = 0;
    virtual void LoadStrings(const TLangIni* ini);
    virtual void ApplyStrings();
    virtual void LoadSettings();
    virtual void SaveSettings();
    virtual std::uint64_t GetFileSize64(const QString& path);
    virtual void MainTabChanged(int) {}
    virtual void SubTabChanged(int) {}
    virtual void BatchStarting() {}
    virtual void BatchFinished() {}
    virtual void BeforeFormShow() {}
    virtual void LanguageChanged() {}
    virtual TProductInfo GetProductInfo() const = 0;
    virtual QString GetOpenFilter() const = 0;
    // Appends the product's setting block of the support report.
    virtual void AddSettingInfo(QStringList& lines) = 0;
    // Looks for a newer version in the check window; runs after the first
    // showing when automatic update checks are on.
    virtual void RunUpdateCheck();

    // Flow steps shared by the single-file and the batch repair.
    // Stops the clock at `elapsed`, the repair's own time, and logs it with the end lines.
    void EndRepairLog(std::chrono::milliseconds elapsed);
    // The free-space question's text for the output folder `dstText`, whose
    // expanded path is `dstFolder`.
    QString FreeSpaceWarningText(const QString& dstFolder, const QString& dstText) const;
    void AppendLog(const QString& line);
    void AppendSeparator();
    TAppLang& AppLang() const { return *FAppLang; }
    // The whole support report: system and setting information, then the log.
    void BuildSupportReport(QStringList& lines);

    // Event handlers.
    void FormShow();
    void FormHelp();
    void btnRepairClick();
    void btnSrcMoreClick();
    void btnSrcSearchClick();
    void btnDstMoreClick();
    void txtSrcFileChange();
    void txtSrcFileDropFile(const QString& path);
    void btnMoreDirClick();
    void MainTabChange(QAbstractButton* tabButton);
    void SubTabChange(QAbstractButton* subTabButton);
    void TimerTimer();
    void btnHelpClick();
    void btnFacebookClick();
    void btnFeedbackClick();
    void labHomepageClick();
    void labSupportCenterClick();
    void imgLogoClick();
    void cmbLangChange();
    void btnSaveLogClick();

    // The batch list and the batch repair.
    void btnAddFilesClick();
    void btnSearchFilesClick();
    void btnRemoveFilesClick();
    void btnRemoveAllClick();
    void FileListKeyDown(int key, Qt::KeyboardModifiers modifiers, bool& handled);
    // Files dropped on the list from a file manager: added as Add Files adds them.
    void FileListDropFiles(const QStringList& paths);
    void btnRepairFilesClick();
    void BatchTimerTimer();
    // Appends an entry for `path` with its default output folder, unless the
    // list holds the same file already (see FileIdentity), which is refused
    // with a box.
    void AddFileToList(const QString& path);
    void MarkFileAborted(QTreeWidgetItem* entry, const QString& srcFile);
    void MarkFileSkipped(QTreeWidgetItem* entry, const QString& srcFile);

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // The pages; each owns its controls.
    TRepairPage& RepairPage() const { return *FRepairPage; }
    TBatchRepairPage& BatchRepairPage() const { return *FBatchRepairPage; }
    TOptionsPage& OptionsPage() const { return *FOptionsPage; }
    TAboutPage& AboutPage() const { return *FAboutPage; }

    std::unique_ptr<TMarlSetting> FSetting;
    // Where the support report reads the machine's facts (tests hand in fixtures).
    std::function<TSystemSources()> FSystemSources = LiveSystemSources;

private:
    void CreateControls();
    QWidget* CreateHeader();
    QWidget* CreateFooter();
    void ConnectPages();
    void FillLanguageList();
    void SelectLanguage(const QString& code);
    // The table entry of the selected language, the first one with no selection.
    TLangInfo SelectedLangInfo() const;
    // The single-file repair of the two fields, from validation to the result;
    // returns whether files were recovered and the repair was not stopped.
    bool RepairFromFields();
    // Whether a repair (a single file or a batch) runs, so that nothing may start another.
    bool IsRepairRunning() const;
    // The batch from its log header to its summary, over every entry of the list.
    void RepairFileList();
    // A batch entry as the list showed it when the batch started.
    struct TBatchEntry {
        QString srcFile;
        QString dstFolder;
    };
    // Repairs the entries in order until a stop; returns how many were repaired.
    int RepairEntries(const std::vector<TBatchEntry>& entries);
    // Logs that `srcFile` was not repaired (`logText`) and gives its entry `status`.
    void MarkFile(QTreeWidgetItem* entry, const QString& srcFile, const TTextSlot& logText, const QString& status);
    std::optional<int> ProcessCommandLine(const QStringList& arguments);
    void RequestStop(bool& stopFlag);
    void OpenLink(const QString& url);
    // The single-file clock: elapsed time of the running repair, or of the last one.
    std::chrono::milliseconds RepairElapsed() const;
    QString ElapsedLabelText() const;
    // Shows the elapsed time, the speed and the time left of the repair.
    void RefreshRepairClock();
    QString BatchElapsedLabelText() const;
    // Shrinks the window to the free area of its screen where needed (never
    // below its smallest size) and centres it there, frame included.
    void FitIntoScreen();

    // Header and footer.
    TMarlPanel* palHeader = nullptr;
    QLabel* labBanner = nullptr;
    QPushButton* btnRepairTab = nullptr;
    QPushButton* btnBatchRepairTab = nullptr;
    QPushButton* btnOptionsTab = nullptr;
    QPushButton* btnAboutTab = nullptr;
    QToolButton* btnFacebookImage = nullptr;
    TMarlPanel* palLeftFooter = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnFacebook = nullptr;
    QPushButton* btnFeedback = nullptr;
    QButtonGroup* FMainTabs = nullptr;

    bool FInRepair = false;
    bool FIsStopping = false;
    bool FInBatchRepair = false;
    bool FIsBatchStopping = false;
    QElapsedTimer FStartTime;
    std::chrono::milliseconds FFinishedElapsed{0};
    std::uint64_t FSourceBytes = 0;  // size of the file being repaired
    QElapsedTimer FBatchStartTime;
    int FActiveMainTabIndex = 1;
    int FActiveSubTabIndex = 1;
    std::unique_ptr<TRepairSession> FSession;
    std::unique_ptr<TAppLang> FAppLang;
    TLinkAddresses FLinks;
    TRepairPage* FRepairPage = nullptr;
    TBatchRepairPage* FBatchRepairPage = nullptr;
    TOptionsPage* FOptionsPage = nullptr;
    TAboutPage* FAboutPage = nullptr;
    TSearchForm* FSearchForm = nullptr;  // created once at start-up, reused by both searches
    bool FShown = false;
    bool FDestroyed = false;
    bool FShowResult = true;      // false when the program ends after the repair
    bool FCloseWhenIdle = false;  // the user closed the window during a repair
    bool FIncludeSysInfo = true;  // the save dialog's check box, kept while the program runs
    int FExitStatus = 0;
};
