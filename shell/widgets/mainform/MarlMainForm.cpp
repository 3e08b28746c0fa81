// Start-up, first showing, shut-down, the header and footer, page switching,
// the command line, the language list and the links of the main window.
#include "MarlMainForm.h"

#include "AboutPage.h"
#include "AppLang.h"
#include "BatchRepairPage.h"
#include "CommandLine.h"
#include "Dialogs.h"
#include "DragEdit.h"
#include "FileListView.h"
#include "HelpFile.h"
#include "LangIni.h"
#include "MakeControl.h"
#include "MarlPanel.h"
#include "MarlStrings.h"
#include "MarlUtils.h"
#include "OptionsPage.h"
#include "QtTranslations.h"
#include "RepairPage.h"
#include "RepairSession.h"
#include "SearchForm.h"
#include "TextFormat.h"
#include "WidgetUtils.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Posted to the window by its first showing; handled once it is on screen.
const QEvent::Type kDeferredStartEvent = static_cast<QEvent::Type>(QEvent::User + 2000);

}  // namespace

// The session is created before CreateControls because the repair page is given the session's log.
// Controls exist once the constructor returns, but settings, strings and product objects are set
// up only in FormCreate.
TMarlMainForm::TMarlMainForm(QWidget* parent)
    : QWidget(parent), FSession(std::make_unique<TRepairSession>(*this)), FAppLang(std::make_unique<TAppLang>())
{
    CreateControls();
    ConnectPages();
}

TMarlMainForm::~TMarlMainForm() = default;

TRepairLog& TMarlMainForm::RepairLog() const { return FSession->Log(); }

// The order matters here. The language list must be filled before LoadSettings selects the stored
// language, and that selection decides which strings LoadLangStrings reads before ApplyStrings
// uses them. The result holds an exit code only when the command line asks to end after a repair,
// and is nullopt otherwise.
std::optional<int> TMarlMainForm::FormCreate(const QStringList& arguments)
{
    FillLanguageList();
    LoadSettings();
    FLinks = {FSetting->ProductURL, FSetting->SupportURL, FSetting->FacebookURL, FSetting->FeedbackURL};
    FAppLang->SetMakerHostName(GetProductInfo().makerHostName);
    FAppLang->SetCurLangInfo(SelectedLangInfo());
    LoadLangStrings();
    // Both repair modes start idle, with the first main tab and the first sub tab active.
    FInRepair = FIsStopping = FInBatchRepair = FIsBatchStopping = false;
    FActiveMainTabIndex = FActiveSubTabIndex = 1;
    // The window starts at the default size, so FitIntoScreen shrinks it only when the screen is
    // smaller, and then centres it.
    resize(kDefaultSize);
    FitIntoScreen();
    CreateProductObjects();
    ApplyStrings();
    FSearchForm = new TSearchForm(this);
    FRepairPage->txtSrcFile->DragAccept(true);
    // The command line is handled last, when every control, setting and string is in place,
    // because it may start a repair at once.
    return ProcessCommandLine(arguments);
}

void TMarlMainForm::FormDestroy()
{
    // Runs at most once, and not at all while there is no setting object to save into.
    if (FDestroyed || !FSetting) {
        return;
    }
    FDestroyed = true;
    // The controls are read into the settings before the product objects are freed.
    SaveSettings();
    FreeProductObjects();
}

void TMarlMainForm::FillLanguageList()
{
    FOptionsPage->cmbLang->clear();
    // Each row keeps its LangID as data, but SelectLanguage and SelectedLangInfo work by row
    // index. The rows must therefore stay in the table's order.
    for (const TLangInfo& language : TAppLang::LanguageTable()) {
        FOptionsPage->cmbLang->addItem(TAppLang::LangListCaption(language), language.LangID);
    }
}

void TMarlMainForm::SelectLanguage(const QString& code)
{
    // The stored code must match exactly, letter case included.
    const TLangInfoArray& languages = TAppLang::LanguageTable();
    // Falls back to the first language when no code matches, and to no selection when the list is
    // empty.
    FOptionsPage->cmbLang->setCurrentIndex(FOptionsPage->cmbLang->count() > 0 ? 0 : -1);
    // Bounded by both counts, so neither the combo box nor the table is read past its end.
    for (int i = 0; i < FOptionsPage->cmbLang->count() && i < languages.size(); ++i) {
        if (languages[i].LangStr == code) {
            FOptionsPage->cmbLang->setCurrentIndex(i);
            return;
        }
    }
}

TLangInfo TMarlMainForm::SelectedLangInfo() const
{
    const TLangInfoArray& languages = TAppLang::LanguageTable();
    const int index = FOptionsPage->cmbLang->currentIndex();
    // An index of -1 or one out of range gives the first table entry, or a default TLangInfo when
    // the table is empty.
    if (index >= 0 && index < languages.size()) {
        return languages[index];
    }
    return languages.isEmpty() ? TLangInfo{} : languages.first();
}

void TMarlMainForm::LoadSettings()
{
    // These five values are the settings that pass through controls; SaveSettings writes the same
    // five back.
    FOptionsPage->chkOpenFixed->setChecked(FSetting->OpenFixed);
    FOptionsPage->txtTempDir->setText(FSetting->TempDir);
    FOptionsPage->txtBufSize->setValue(FSetting->BufSize);
    FOptionsPage->chkAutoUpdate->setChecked(FSetting->AutoUpdate);
    SelectLanguage(FSetting->Language);
}

void TMarlMainForm::SaveSettings()
{
    FSetting->OpenFixed = FOptionsPage->chkOpenFixed->isChecked();
    FSetting->TempDir = FOptionsPage->txtTempDir->text();
    FSetting->BufSize = FOptionsPage->txtBufSize->value();
    FSetting->AutoUpdate = FOptionsPage->chkAutoUpdate->isChecked();
    // The language is stored as its code, which SelectLanguage matches against LangStr at the next
    // start.
    FSetting->Language = SelectedLangInfo().LangStr;
}

void TMarlMainForm::LoadLangStrings()
{
    // The strings of the current language come from that language's ini file, and the help file
    // switches to the same language.
    const TLangIni ini = TLangIni::Open(FAppLang->GetLangIniFileName());
    LoadStrings(&ini);
    SetApplicationHelpFile(FAppLang->GetHelpFileName());
    // Qt's own dialogs speak the same language, and a language written from
    // right to left mirrors every window; switching back restores left to right.
    const QLocale locale = FAppLang->CurLocale();
    UseQtTranslations(locale);
    QGuiApplication::setLayoutDirection(locale.textDirection());
}

std::optional<int> TMarlMainForm::ProcessCommandLine(const QStringList& arguments)
{
    // Without arguments this is a normal start, with nothing to do here.
    if (arguments.isEmpty()) {
        return std::nullopt;
    }
    // Showing the window runs the first showEvent, so FormShow's setup is done before any error
    // box or repair.
    show();
    const TCommandLine line = ParseCommandLine(arguments);
    const QFileInfo file(line.file);
    // A missing, empty or folder argument is reported as an error, and no repair is attempted.
    if (line.file.isEmpty() || !file.exists() || file.isDir()) {
        Dialogs().MessageBox(this, FormatText(SOpenFileError, {line.file}), TMsgIcon::Error, TMsgButtons::Ok);
        // The window stays open; a script that asked for a repair learns from
        // the exit status that none was made unless the user makes one.
        if (line.endAfterRepair) {
            FExitStatus = 1;
        }
        return std::nullopt;
    }
    FRepairPage->txtSrcFile->setText(line.file);
    FOptionsPage->chkOpenFixed->setChecked(line.openOutput);
    // setText may already have fired textChanged; this call also covers a text that did not
    // change.
    txtSrcFileChange();
    // Ending after the repair means nobody waits for a result window; the
    // result stays in the log and in the exit code.
    FShowResult = !line.endAfterRepair;
    const bool recovered = RepairFromFields();
    // Restored at once, so repairs the user starts later show their result again.
    FShowResult = true;
    if (line.endAfterRepair) {
        // Exit code 0 when the file was recovered, 1 otherwise.
        return recovered ? 0 : 1;
    }
    return std::nullopt;
}

void TMarlMainForm::FitIntoScreen()
{
    const QScreen* display = screen();
    if (display == nullptr) {
        return;
    }
    // Before the window manager has framed the window its frame is unknown:
    // room for a usual title bar and border is kept then.
    const QMargins assumedFrame(6, 32, 6, 6);
    const QRect frame = frameGeometry();
    const QRect inner = geometry();
    // Each margin is the gap between the frame and the client area on that side; all zeros means
    // the frame is not known yet.
    QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                     frame.bottom() - inner.bottom());
    if (margins.isNull()) {
        margins = assumedFrame;
    }
    const QRect area = display->availableGeometry();
    // The client size is capped to the available area less the frame, but never below the minimum
    // size hint. For example, a 1000x800 window on a 1280x720 area with the assumed frame becomes
    // 1280-12 by 720-38, capped: 1000x682.
    resize(size().boundedTo(area.size().shrunkBy(margins)).expandedTo(minimumSizeHint()));
    const QSize outer = size().grownBy(margins);
    // The framed window is centred in the area, or set at its top-left corner when it does not
    // fit. In the example, the outer size is 1012x720, so x = area left + 134 and y = area top.
    move(area.left() + std::max(0, (area.width() - outer.width()) / 2),
         area.top() + std::max(0, (area.height() - outer.height()) / 2));
}

void TMarlMainForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // FormShow runs on the first showing only; hiding and showing again does not reset the tabs.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TMarlMainForm::FormShow()
{
    BeforeFormShow();
    btnRepairTab->setFocus();
    btnRepairTab->setChecked(true);
    MainTabChange(btnRepairTab);
    // Connected only now, after FormCreate has selected the stored language and created
    // FSearchForm. Selecting the language at start-up therefore never runs cmbLangChange.
    connect(FOptionsPage->cmbLang, &QComboBox::currentIndexChanged, this, &TMarlMainForm::cmbLangChange);
    AfterFormShow();
    // Handled on a later turn of the event loop, after this showing has finished.
    QCoreApplication::postEvent(this, new QEvent(kDeferredStartEvent));
}

bool TMarlMainForm::event(QEvent* event)
{
    if (event->type() == kDeferredStartEvent) {
        // The window manager's frame is known now.
        if (screen() != nullptr && !screen()->availableGeometry().contains(frameGeometry())) {
            FitIntoScreen();
        }
        if (FOptionsPage->chkAutoUpdate->isChecked()) {
            // The signal goes out first, and then the check itself runs.
            emit UpdateCheckDue();
            RunUpdateCheck();
        }
        // Consumed here, so the base class never sees this event type.
        return true;
    }
    return QWidget::event(event);
}

void TMarlMainForm::closeEvent(QCloseEvent* event)
{
    // With no repair running, the window closes at once.
    if (!IsRepairRunning()) {
        event->accept();
        return;
    }
    // The repair's click handler still runs below this event: stop the
    // engine, and let that handler close the window once the worker has ended.
    event->ignore();
    // No is the default, so Enter keeps the repair going. Any answer but Yes leaves both the
    // window and the repair running.
    if (Dialogs().MessageBox(this, SAbortRepairWarning, TMsgIcon::Warning, TMsgButtons::YesNoDefaultNo) == TMsgAnswer::Yes) {
        FCloseWhenIdle = true;
        // RequestStop is given the stopping flag of whichever mode is running, batch or single.
        RequestStop(FInBatchRepair ? FIsBatchStopping : FIsStopping);
    }
}

void TMarlMainForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        FormHelp();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TMarlMainForm::FormHelp() { OpenApplicationHelp(); }

void TMarlMainForm::btnHelpClick() { FormHelp(); }

void TMarlMainForm::MainTabChange(QAbstractButton* tabButton)
{
    // The ids 1 to 4 given in CreateHeader pick the page and the footer buttons shown.
    FActiveMainTabIndex = FMainTabs->id(tabButton);
    for (QWidget* page : std::initializer_list<QWidget*>{FRepairPage, FBatchRepairPage, FOptionsPage, FAboutPage}) {
        page->hide();
    }
    for (QWidget* button : {btnHelp, btnFacebook, btnFeedback}) {
        button->hide();
    }
    // Checked here as well, because FormShow calls this without a click.
    tabButton->setChecked(true);
    // Repair and Batch Repair show all three footer buttons, and Options shows only Help. Any id
    // other than 1, 2 or 3 shows the About page, and only id 4 hides the whole footer panel.
    switch (FActiveMainTabIndex) {
    case 1:
    case 2:
        (FActiveMainTabIndex == 1 ? static_cast<QWidget*>(FRepairPage) : FBatchRepairPage)->show();
        btnHelp->show();
        btnFacebook->show();
        btnFeedback->show();
        break;
    case 3:
        FOptionsPage->show();
        // The options page shows the panel of whichever sub tab is checked, so the panels match
        // the buttons.
        SubTabChange(FOptionsPage->SubTabs->checkedButton());
        btnHelp->show();
        break;
    default:
        FAboutPage->show();
        break;
    }
    palLeftFooter->setVisible(FActiveMainTabIndex != 4);
    // Called last, when the page and the footer are already in their new state.
    MainTabChanged(FActiveMainTabIndex);
}

void TMarlMainForm::SubTabChange(QAbstractButton* subTabButton)
{
    // Sub tab 1 shows the options panel and 2 the advanced one; any other id hides both.
    FActiveSubTabIndex = FOptionsPage->SubTabs->id(subTabButton);
    FOptionsPage->palOptionsSubTab->setVisible(FActiveSubTabIndex == 1);
    FOptionsPage->palAdvOptionsSubTab->setVisible(FActiveSubTabIndex == 2);
    SubTabChanged(FActiveSubTabIndex);
}

void TMarlMainForm::cmbLangChange()
{
    // New strings are loaded and applied to the window and to the search form before
    // LanguageChanged is called.
    FAppLang->SetCurLangInfo(SelectedLangInfo());
    LoadLangStrings();
    ApplyStrings();
    FSearchForm->InitUI();
    LanguageChanged();
}

// Every link gets the tracking code before reaching ShellOpen, which refuses anything but http,
// https, mailto or an absolute path.
void TMarlMainForm::OpenLink(const QString& url) { ShellOpen(AddTrackingCode(url)); }

// The Facebook link is opened as stored; the other links pass through LocalizeURL first.
void TMarlMainForm::btnFacebookClick() { OpenLink(FLinks.facebook); }

void TMarlMainForm::btnFeedbackClick() { OpenLink(FAppLang->LocalizeURL(FLinks.feedback)); }

void TMarlMainForm::labHomepageClick() { OpenLink(FAppLang->LocalizeURL(FLinks.product)); }

void TMarlMainForm::labSupportCenterClick() { OpenLink(FAppLang->LocalizeURL(FLinks.support)); }

void TMarlMainForm::imgLogoClick() { OpenLink(FAppLang->LocalizeURL(GetProductInfo().makerHomeURL)); }

void TMarlMainForm::CreateControls()
{
    setObjectName(QStringLiteral("MainForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Header, then the body with stretch 1, then the footer: only the body grows with the window.
    layout->addWidget(CreateHeader());

    auto* body = Make<QWidget>(this, "palBody");
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(18, 12, 18, 6);
    FRepairPage = new TRepairPage(FSession->Log(), body);
    FBatchRepairPage = new TBatchRepairPage(body);
    FOptionsPage = new TOptionsPage(body);
    FAboutPage = new TAboutPage(body);
    // The four pages share one layout; hidden pages take no room, so the visible page gets all of
    // it.
    for (QWidget* page : std::initializer_list<QWidget*>{FRepairPage, FBatchRepairPage, FOptionsPage, FAboutPage}) {
        bodyLayout->addWidget(page);
    }
    layout->addWidget(body, 1);
    layout->addWidget(CreateFooter());

    // The repair page stays visible, to match the Repair tab checked in CreateHeader.
    FBatchRepairPage->hide();
    FOptionsPage->hide();
    FAboutPage->hide();
}

QWidget* TMarlMainForm::CreateHeader()
{
    palHeader = Make<TMarlPanel>(this, "palHeader");
    // Transparent, so the window's background shows behind the banner and the tabs.
    palHeader->SetTransparent(true);
    palHeader->setFixedHeight(78);
    auto* layout = new QHBoxLayout(palHeader);
    layout->setContentsMargins(18, 10, 14, 0);
    labBanner = Make<QLabel>(palHeader, "labBanner");
    // Long tab captions may leave the title too little room for one line.
    labBanner->setWordWrap(true);
    layout->addWidget(labBanner, 0, Qt::AlignVCenter);
    layout->addStretch(1);

    FMainTabs = new QButtonGroup(this);
    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(2);
    // The group is exclusive by default, so checking one tab unchecks the others. The ids are the
    // indexes MainTabChange switches on.
    btnRepairTab = MakeTabButton(palHeader, "btnRepairTab", FMainTabs, 1);
    btnBatchRepairTab = MakeTabButton(palHeader, "btnBatchRepairTab", FMainTabs, 2);
    btnOptionsTab = MakeTabButton(palHeader, "btnOptionsTab", FMainTabs, 3);
    btnAboutTab = MakeTabButton(palHeader, "btnAboutTab", FMainTabs, 4);
    for (QPushButton* tab : {btnRepairTab, btnBatchRepairTab, btnOptionsTab, btnAboutTab}) {
        tabs->addWidget(tab, 0, Qt::AlignBottom);
    }
    btnRepairTab->setChecked(true);
    layout->addLayout(tabs);
    layout->setAlignment(tabs, Qt::AlignBottom);
    layout->addSpacing(16);

    btnFacebookImage = Make<QToolButton>(palHeader, "btnFacebookImage");
    btnFacebookImage->setText(QStringLiteral("f"));
    // The round button keeps its size however little room the header has.
    btnFacebookImage->ensurePolished();
    btnFacebookImage->setFixedSize(btnFacebookImage->minimumSizeHint().expandedTo(btnFacebookImage->sizeHint()));
    layout->addWidget(btnFacebookImage, 0, Qt::AlignVCenter);

    // buttonClicked is emitted on clicks only, not on setChecked, so FormShow calls MainTabChange
    // itself.
    connect(FMainTabs, &QButtonGroup::buttonClicked, this, &TMarlMainForm::MainTabChange);
    connect(btnFacebookImage, &QToolButton::clicked, this, &TMarlMainForm::btnFacebookClick);
    return palHeader;
}

QWidget* TMarlMainForm::CreateFooter()
{
    auto* footer = Make<QWidget>(this, "palFooter");
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(18, 4, 18, 10);
    palLeftFooter = Make<TMarlPanel>(footer, "palLeftFooter");
    palLeftFooter->SetTransparent(true);
    auto* buttons = new QHBoxLayout(palLeftFooter);
    buttons->setContentsMargins(0, 0, 0, 0);
    btnHelp = Make<QPushButton>(palLeftFooter, "btnHelp");
    btnFacebook = Make<QPushButton>(palLeftFooter, "btnFacebook");
    btnFeedback = Make<QPushButton>(palLeftFooter, "btnFeedback");
    for (QPushButton* button : {btnHelp, btnFacebook, btnFeedback}) {
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button);
    }
    layout->addWidget(palLeftFooter);
    layout->addStretch(1);
    // The footer's height is fixed, so the body takes all the height the window gains.
    footer->setFixedHeight(44);

    connect(btnHelp, &QPushButton::clicked, this, &TMarlMainForm::btnHelpClick);
    connect(btnFacebook, &QPushButton::clicked, this, &TMarlMainForm::btnFacebookClick);
    connect(btnFeedback, &QPushButton::clicked, this, &TMarlMainForm::btnFeedbackClick);
    return footer;
}

void TMarlMainForm::ConnectPages()
{
    TRepairPage& repair = *FRepairPage;
    // textChanged fires on every edit and on every setText that changes the text.
    connect(repair.txtSrcFile, &QLineEdit::textChanged, this, &TMarlMainForm::txtSrcFileChange);
    connect(repair.txtSrcFile, &TDragEdit::OnDropFile, this, &TMarlMainForm::txtSrcFileDropFile);
    connect(repair.btnSrcMore, &QToolButton::clicked, this, &TMarlMainForm::btnSrcMoreClick);
    connect(repair.btnSrcSearch, &QToolButton::clicked, this, &TMarlMainForm::btnSrcSearchClick);
    connect(repair.btnDstMore, &QToolButton::clicked, this, &TMarlMainForm::btnDstMoreClick);
    connect(repair.btnRepair, &QPushButton::clicked, this, &TMarlMainForm::btnRepairClick);
    connect(repair.btnSaveLog, &QPushButton::clicked, this, &TMarlMainForm::btnSaveLogClick);
    connect(repair.Timer, &QTimer::timeout, this, &TMarlMainForm::TimerTimer);

    TBatchRepairPage& batch = *FBatchRepairPage;
    // The Save Log buttons of both pages share one handler.
    connect(batch.btnBatchSaveLog, &QPushButton::clicked, this, &TMarlMainForm::btnSaveLogClick);
    connect(batch.btnAddFiles, &QPushButton::clicked, this, &TMarlMainForm::btnAddFilesClick);
    connect(batch.btnSearchFiles, &QPushButton::clicked, this, &TMarlMainForm::btnSearchFilesClick);
    connect(batch.btnRemoveFiles, &QPushButton::clicked, this, &TMarlMainForm::btnRemoveFilesClick);
    connect(batch.btnRemoveAll, &QPushButton::clicked, this, &TMarlMainForm::btnRemoveAllClick);
    connect(batch.FileList, &TFileListView::OnKeyDown, this, &TMarlMainForm::FileListKeyDown);
    connect(batch.FileList, &TFileListView::OnDropFiles, this, &TMarlMainForm::FileListDropFiles);
    connect(batch.btnRepairFiles, &QPushButton::clicked, this, &TMarlMainForm::btnRepairFilesClick);
    connect(batch.BatchTimer, &QTimer::timeout, this, &TMarlMainForm::BatchTimerTimer);

    TOptionsPage& options = *FOptionsPage;
    connect(options.SubTabs, &QButtonGroup::buttonClicked, this, &TMarlMainForm::SubTabChange);
    connect(options.btnMoreDir, &QToolButton::clicked, this, &TMarlMainForm::btnMoreDirClick);

    TAboutPage& about = *FAboutPage;
    connect(about.imgLogo, &QToolButton::clicked, this, &TMarlMainForm::imgLogoClick);
    // The homepage and support links ignore the activated address and open the stored, localized
    // one. The e-mail link opens its own address through ShellOpen.
    connect(about.labHomepage, &QLabel::linkActivated, this, &TMarlMainForm::labHomepageClick);
    connect(about.labSupportCenter, &QLabel::linkActivated, this, &TMarlMainForm::labSupportCenterClick);
    connect(about.labSupportEmail, &QLabel::linkActivated, this, [](const QString& link) { ShellOpen(link); });
}
