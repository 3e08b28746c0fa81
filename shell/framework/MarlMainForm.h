// The framework's main window: the four pages, the Repair page with the whole
// single-file repair, start-up, shut-down, the command line and the links.
// Everything that depends on the document format is a virtual operation that
// the product's form implements.
#pragma once

#include "AppLang.h"
#include "MarlSetting.h"
#include "tessel/Tessel.h"

#include <QElapsedTimer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;
class TDragEdit;
class TEngineMessageWindow;
class TLangIni;
class TMarlPanel;
struct TTextSlot;

// What the product shows on the framework's pages.
struct TProductInfo {
    QString title;          // the application title
    QString makerHomeURL;   // the maker's home page, behind the logo
    QString supportEmail;   // shown on the About page
};

class TMarlMainForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSeparatorLength = 56;

    explicit TMarlMainForm(QWidget* parent = nullptr);
    ~TMarlMainForm() override;

    // Start-up, in order: language list, settings, links, language texts,
    // message window, state, size, product objects and captions, drop target,
    // command line. Returns the exit code when the command line asked to end
    // the program ("E"), else nothing.
    std::optional<int> FormCreate(const QStringList& arguments);
    // Shut-down: saves the settings and frees what start-up created. Runs once.
    void FormDestroy();

    TEngineMessageWindow* GetHFormWnd() const { return FHFormWnd.get(); }
    int GetActiveMainTabIndex() const { return FActiveMainTabIndex; }
    int GetActiveSubTabIndex() const { return FActiveSubTabIndex; }
    void LoadLangStrings();
    bool IsStopRequested() const { return FIsStopping || FIsBatchStopping; }
    // Sets the gauge and "<n>% completed" when the value differs from the gauge's.
    void UpdateProgress(int value, QProgressBar* gauge, QLabel* label);
    // Handles one engine message on the user-interface thread (the message
    // window's procedure): 1524 here, the others through HandleEngineMessage.
    virtual void FormWndProc(std::uint32_t message, std::uintptr_t parameter);
    // Fills a zeroed options record for a repair that starts now.
    virtual void GetRepairOptionsStruct(TOptionsStruct& options);

signals:
    // The user confirmed stopping the running repair.
    void StopRequested();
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
    virtual void BeforeFormShow() {}
    virtual void LanguageChanged() {}
    virtual TProductInfo GetProductInfo() const = 0;
    virtual QString GetOpenFilter() const = 0;

    // Flow steps shared with the batch repair.
    void EndRepairLog();
    void AppendLog(const QString& line);
    void AppendSeparator();
    TAppLang& AppLang() const { return *FAppLang; }

    // Event handlers.
    void FormShow();
    void FormHelp();
    void btnRepairClick();
    void btnSrcMoreClick();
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

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // Controls: header and footer.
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
    // Repair page.
    TMarlPanel* palRepairTab = nullptr;
    QLabel* labSelSrcFile = nullptr;
    TDragEdit* txtSrcFile = nullptr;
    QToolButton* btnSrcMore = nullptr;
    QToolButton* btnSrcSearch = nullptr;
    QLabel* labSelDstFile = nullptr;
    QLineEdit* txtDstFile = nullptr;
    QToolButton* btnDstMore = nullptr;
    QPushButton* btnRepair = nullptr;
    TMarlPanel* palProgress = nullptr;
    QLabel* labProgress = nullptr;
    QProgressBar* Gauge = nullptr;
    QLabel* labConsumedTimePrompt = nullptr;
    QLabel* labConsumedTime = nullptr;
    QLabel* labRepairLogPrompt = nullptr;
    QPlainTextEdit* txtRepairLog = nullptr;
    QPushButton* btnSaveLog = nullptr;
    QTimer* Timer = nullptr;
    // Batch Repair page.
    TMarlPanel* palBatchRepairTab = nullptr;
    QLabel* labBatchFileListPrompt = nullptr;
    QTreeWidget* FileList = nullptr;
    QPushButton* btnAddFiles = nullptr;
    QPushButton* btnSearchFiles = nullptr;
    QPushButton* btnRemoveFiles = nullptr;
    QPushButton* btnRemoveAll = nullptr;
    QPushButton* btnRepairFiles = nullptr;
    TMarlPanel* palBatchProgress = nullptr;
    QLabel* labBatchProgress = nullptr;
    QProgressBar* BatchGauge = nullptr;
    QLabel* labBatchConsumedTimePrompt = nullptr;
    QLabel* labBatchConsumedTime = nullptr;
    QPushButton* btnBatchSaveLog = nullptr;
    // Options page.
    TMarlPanel* palOptionsTab = nullptr;
    QPushButton* btnOptionsSubTab = nullptr;
    QPushButton* btnAdvOptionsSubTab = nullptr;
    TMarlPanel* palOptionsSubTab = nullptr;
    QVBoxLayout* OptionsSubTabLayout = nullptr;  // the product adds its controls here
    QCheckBox* chkOpenFixed = nullptr;
    TMarlPanel* palAdvOptionsSubTab = nullptr;
    QLabel* labTempDir = nullptr;
    QLineEdit* txtTempDir = nullptr;
    QToolButton* btnMoreDir = nullptr;
    QLabel* labBufSize = nullptr;
    QSpinBox* txtBufSize = nullptr;
    QLabel* labBufSizeUnit = nullptr;
    QCheckBox* chkAutoUpdate = nullptr;
    QLabel* labLanguage = nullptr;
    QComboBox* cmbLang = nullptr;
    // About page.
    TMarlPanel* palAboutTab = nullptr;
    QToolButton* imgLogo = nullptr;
    QLabel* labTitle = nullptr;
    QLabel* labVersionPrompt = nullptr;
    QLabel* labVersion = nullptr;
    QLabel* labHomepagePrompt = nullptr;
    QLabel* labHomepage = nullptr;
    QLabel* labSupportCenterPrompt = nullptr;
    QLabel* labSupportCenter = nullptr;
    QLabel* labSupportEmailPrompt = nullptr;
    QLabel* labSupportEmail = nullptr;
    QLabel* labLegalNotice = nullptr;

    std::unique_ptr<TMarlSetting> FSetting;

private:
    void CreateControls();
    QWidget* CreateHeader();
    QWidget* CreateRepairPage();
    QWidget* CreateBatchRepairPage();
    QWidget* CreateOptionsPage();
    QWidget* CreateAboutPage();
    QWidget* CreateFooter();
    void FillLanguageList();
    void SelectLanguage(const QString& code);
    // The table entry of the selected language, the first one with no selection.
    TLangInfo SelectedLangInfo() const;
    void SetRepairButtonLook(bool running);
    // The single-file repair of the two fields, from validation to the result;
    // returns whether files were recovered and the repair was not stopped.
    bool RepairFromFields();
    std::optional<int> ProcessCommandLine(const QStringList& arguments);
    void RequestStop(bool& stopFlag);
    void OpenLink(const QString& url);
    QString ElapsedLabelText() const;

    bool FInRepair = false;
    bool FIsStopping = false;
    bool FInBatchRepair = false;
    bool FIsBatchStopping = false;
    QElapsedTimer FStartTime;
    int FActiveMainTabIndex = 1;
    int FActiveSubTabIndex = 1;
    std::unique_ptr<TEngineMessageWindow> FHFormWnd;
    std::unique_ptr<TAppLang> FAppLang;
    TLinkAddresses FLinks;
    QButtonGroup* FMainTabs = nullptr;
    QButtonGroup* FSubTabs = nullptr;
    QList<QWidget*> FRepairLockedControls;  // disabled while a file is repaired
    bool FShown = false;
    bool FDestroyed = false;
    bool FShowResult = true;      // false when the program ends after the repair
    bool FCloseWhenIdle = false;  // the user closed the window during a repair
};
