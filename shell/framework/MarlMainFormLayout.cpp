// Builds the controls of the main window. Captions, hints and list texts are
// set later from the text slots (ApplyStrings); only symbols are set here.
#include "DragEdit.h"
#include "MarlMainForm.h"
#include "MarlPanel.h"
#include "MarlUtils.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Creates a child control named as the code refers to it, so that the style
// sheet and the tests find it.
template <typename Control>
Control* Make(QWidget* parent, const char* name)
{
    // The Qt parent owns the control, and the control is deleted with its parent.
    auto* control = new Control(parent);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

TMarlPanel* MakePage(QWidget* parent, const char* name)
{
    TMarlPanel* page = Make<TMarlPanel>(parent, name);
    // Pages are transparent, so that the body's background shows through.
    page->SetTransparent(true);
    return page;
}

QPushButton* MakeTabButton(QWidget* parent, const char* name, QButtonGroup* group, int tag)
{
    auto* button = Make<QPushButton>(parent, name);
    // Checkable buttons show the active tab. A button group is exclusive by default, so checking
    // one button unchecks the others.
    button->setCheckable(true);
    // Keyboard focus is allowed, because FormShow gives focus to btnRepairTab.
    button->setFocusPolicy(Qt::StrongFocus);
    // The tag becomes the button's id in the group, and MainTabChange and SubTabChange read it
    // back to choose the page.
    group->addButton(button, tag);
    return button;
}

QToolButton* MakeBrowseButton(QWidget* parent, const char* name, const QString& symbol)
{
    auto* button = Make<QToolButton>(parent, name);
    button->setText(symbol);
    // The fixed width keeps the browse buttons the same size, whatever symbol they carry.
    button->setFixedWidth(34);
    return button;
}

}  // namespace

void TMarlMainForm::CreateControls()
{
    // The style sheet addresses the window by this name.
    setObjectName(QStringLiteral("MainForm"));
    auto* layout = new QVBoxLayout(this);
    // Zero margins and spacing let the header and footer reach the window edges.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(CreateHeader());

    auto* body = Make<QWidget>(this, "palBody");
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(18, 12, 18, 6);
    // All four pages share one layout. Only one page is visible at a time, and hidden widgets take
    // no space in a layout.
    bodyLayout->addWidget(CreateRepairPage());
    bodyLayout->addWidget(CreateBatchRepairPage());
    bodyLayout->addWidget(CreateOptionsPage());
    bodyLayout->addWidget(CreateAboutPage());
    // Stretch 1 gives the body all the extra height, while the header and the footer keep fixed
    // heights.
    layout->addWidget(body, 1);
    layout->addWidget(CreateFooter());

    // Only the Repair page stays visible at first, matching the Repair tab that CreateHeader
    // checks.
    palBatchRepairTab->hide();
    palOptionsTab->hide();
    palAboutTab->hide();

    // The timer belongs to the form and is not started here; once started, it calls TimerTimer
    // every 60000 ms, that is once a minute.
    Timer = new QTimer(this);
    Timer->setInterval(60000);
    connect(Timer, &QTimer::timeout, this, &TMarlMainForm::TimerTimer);
}

QWidget* TMarlMainForm::CreateHeader()
{
    palHeader = Make<TMarlPanel>(this, "palHeader");
    palHeader->SetTransparent(true);
    palHeader->setFixedHeight(78);
    auto* layout = new QHBoxLayout(palHeader);
    layout->setContentsMargins(18, 10, 14, 0);
    labBanner = Make<QLabel>(palHeader, "labBanner");
    layout->addWidget(labBanner, 0, Qt::AlignVCenter);
    layout->addStretch(1);

    // This group holds the four page tabs; its ids 1 to 4 drive the switch in MainTabChange.
    FMainTabs = new QButtonGroup(this);
    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(2);
    btnRepairTab = MakeTabButton(palHeader, "btnRepairTab", FMainTabs, 1);
    btnBatchRepairTab = MakeTabButton(palHeader, "btnBatchRepairTab", FMainTabs, 2);
    btnOptionsTab = MakeTabButton(palHeader, "btnOptionsTab", FMainTabs, 3);
    btnAboutTab = MakeTabButton(palHeader, "btnAboutTab", FMainTabs, 4);
    for (QPushButton* tab : {btnRepairTab, btnBatchRepairTab, btnOptionsTab, btnAboutTab}) {
        tabs->addWidget(tab, 0, Qt::AlignBottom);
    }
    // Matches the Repair page, which is the only page left visible in CreateControls.
    btnRepairTab->setChecked(true);
    layout->addLayout(tabs);
    // The tab row is aligned to the bottom, so that the tabs sit on the header's lower edge above
    // the body.
    layout->setAlignment(tabs, Qt::AlignBottom);
    layout->addSpacing(16);

    btnFacebookImage = Make<QToolButton>(palHeader, "btnFacebookImage");
    btnFacebookImage->setText(QStringLiteral("f"));
    layout->addWidget(btnFacebookImage, 0, Qt::AlignVCenter);

    // buttonClicked fires only on user clicks, not on setChecked, which is why FormShow calls
    // MainTabChange itself.
    connect(FMainTabs, &QButtonGroup::buttonClicked, this, &TMarlMainForm::MainTabChange);
    // The header image opens the same address as the footer's Facebook button.
    connect(btnFacebookImage, &QToolButton::clicked, this, &TMarlMainForm::btnFacebookClick);
    return palHeader;
}

QWidget* TMarlMainForm::CreateRepairPage()
{
    palRepairTab = MakePage(this, "palRepairTab");
    // The grid has four columns: label, field, browse button and search button; the destination
    // row has no search button.
    auto* layout = new QGridLayout(palRepairTab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(7);
    layout->setVerticalSpacing(8);

    labSelSrcFile = Make<QLabel>(palRepairTab, "labSelSrcFile");
    txtSrcFile = Make<TDragEdit>(palRepairTab, "txtSrcFile");
    btnSrcMore = MakeBrowseButton(palRepairTab, "btnSrcMore", QStringLiteral("..."));
    btnSrcSearch = MakeBrowseButton(palRepairTab, "btnSrcSearch", QStringLiteral("\u2315"));
    labSelDstFile = Make<QLabel>(palRepairTab, "labSelDstFile");
    txtDstFile = Make<QLineEdit>(palRepairTab, "txtDstFile");
    btnDstMore = MakeBrowseButton(palRepairTab, "btnDstMore", QStringLiteral("..."));
    // A buddy lets the label's shortcut letter, once ApplyStrings sets the caption, move focus to
    // the field.
    labSelSrcFile->setBuddy(txtSrcFile);
    labSelDstFile->setBuddy(txtDstFile);
    layout->addWidget(labSelSrcFile, 0, 0);
    layout->addWidget(txtSrcFile, 0, 1);
    layout->addWidget(btnSrcMore, 0, 2);
    layout->addWidget(btnSrcSearch, 0, 3);
    layout->addWidget(labSelDstFile, 1, 0);
    layout->addWidget(txtDstFile, 1, 1);
    layout->addWidget(btnDstMore, 1, 2);

    palProgress = Make<TMarlPanel>(palRepairTab, "palProgress");
    palProgress->SetTransparent(true);
    auto* progress = new QGridLayout(palProgress);
    progress->setContentsMargins(0, 6, 0, 6);
    labProgress = Make<QLabel>(palProgress, "labProgress");
    Gauge = Make<QProgressBar>(palProgress, "Gauge");
    // The range 0 to 100 holds a percentage, which UpdateProgress also writes to the label as
    // "<n>% completed".
    Gauge->setRange(0, 100);
    Gauge->setValue(0);
    // The bar's own text is hidden because the label already shows the percentage.
    Gauge->setTextVisible(false);
    labConsumedTimePrompt = Make<QLabel>(palProgress, "labConsumedTimePrompt");
    labConsumedTime = Make<QLabel>(palProgress, "labConsumedTime");
    btnRepair = Make<QPushButton>(palProgress, "btnRepair");
    btnRepair->setMinimumSize(150, 44);
    progress->addWidget(labProgress, 0, 0);
    progress->addWidget(labConsumedTimePrompt, 0, 1, Qt::AlignRight);
    progress->addWidget(labConsumedTime, 0, 2);
    // The gauge spans the first three columns below the progress texts.
    progress->addWidget(Gauge, 1, 0, 1, 3);
    // The repair button spans both rows in the fourth column, beside the texts and the gauge.
    progress->addWidget(btnRepair, 0, 3, 2, 1);
    // Column 0 takes the spare width, so the progress text and the gauge grow with the window.
    progress->setColumnStretch(0, 1);
    progress->setHorizontalSpacing(12);
    // The progress panel spans all four columns of the page grid.
    layout->addWidget(palProgress, 2, 0, 1, 4);

    labRepairLogPrompt = Make<QLabel>(palRepairTab, "labRepairLogPrompt");
    txtRepairLog = Make<QPlainTextEdit>(palRepairTab, "txtRepairLog");
    txtRepairLog->setReadOnly(true);
    // Lines are not wrapped; a long log line scrolls sideways instead of breaking.
    txtRepairLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtRepairLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    txtRepairLog->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    labRepairLogPrompt->setBuddy(txtRepairLog);
    btnSaveLog = Make<QPushButton>(palRepairTab, "btnSaveLog");
    layout->addWidget(labRepairLogPrompt, 3, 0, 1, 2);
    layout->addWidget(btnSaveLog, 3, 2, 1, 2, Qt::AlignRight);
    layout->addWidget(txtRepairLog, 4, 0, 1, 4);
    // The log row takes the remaining height, and column 1 widens the two path fields.
    layout->setRowStretch(4, 1);
    layout->setColumnStretch(1, 1);

    // Searching for files and saving the log come with their own windows later.
    btnSrcSearch->setEnabled(false);
    btnSaveLog->setEnabled(false);
    // Only these controls are locked during a repair. btnRepair is left out of the list, so it
    // stays usable while a repair runs.
    FRepairLockedControls = {txtSrcFile, btnSrcMore, txtDstFile, btnDstMore};

    // textChanged fires both on typing and on setText, so every change of the source path reaches
    // txtSrcFileChange.
    connect(txtSrcFile, &QLineEdit::textChanged, this, &TMarlMainForm::txtSrcFileChange);
    // A dropped file arrives through the edit's own signal, separately from the text change.
    connect(txtSrcFile, &TDragEdit::OnDropFile, this, &TMarlMainForm::txtSrcFileDropFile);
    connect(btnSrcMore, &QToolButton::clicked, this, &TMarlMainForm::btnSrcMoreClick);
    connect(btnDstMore, &QToolButton::clicked, this, &TMarlMainForm::btnDstMoreClick);
    connect(btnRepair, &QPushButton::clicked, this, &TMarlMainForm::btnRepairClick);
    return palRepairTab;
}

QWidget* TMarlMainForm::CreateBatchRepairPage()
{
    palBatchRepairTab = MakePage(this, "palBatchRepairTab");
    auto* layout = new QGridLayout(palBatchRepairTab);
    layout->setContentsMargins(0, 0, 0, 0);
    labBatchFileListPrompt = Make<QLabel>(palBatchRepairTab, "labBatchFileListPrompt");
    FileList = Make<QTreeWidget>(palBatchRepairTab, "FileList");
    // The list has three columns; their header texts are set later with the other captions.
    FileList->setColumnCount(3);
    // No root decoration: the items form a flat list without expand markers.
    FileList->setRootIsDecorated(false);
    // The three columns always share the list's width equally.
    FileList->header()->setSectionResizeMode(QHeaderView::Stretch);
    labBatchFileListPrompt->setBuddy(FileList);
    layout->addWidget(labBatchFileListPrompt, 0, 0);
    // The list spans rows 1 to 5 in column 0, beside the four buttons.
    layout->addWidget(FileList, 1, 0, 5, 1);

    btnAddFiles = Make<QPushButton>(palBatchRepairTab, "btnAddFiles");
    btnSearchFiles = Make<QPushButton>(palBatchRepairTab, "btnSearchFiles");
    btnRemoveFiles = Make<QPushButton>(palBatchRepairTab, "btnRemoveFiles");
    btnRemoveAll = Make<QPushButton>(palBatchRepairTab, "btnRemoveAll");
    // The buttons fill rows 1 to 4 of column 1.
    int row = 1;
    for (QPushButton* button : {btnAddFiles, btnSearchFiles, btnRemoveFiles, btnRemoveAll}) {
        layout->addWidget(button, row++, 1);
    }
    // Row 5 takes the spare height, which keeps the buttons together at the top.
    layout->setRowStretch(5, 1);

    palBatchProgress = Make<TMarlPanel>(palBatchRepairTab, "palBatchProgress");
    palBatchProgress->SetTransparent(true);
    auto* progress = new QGridLayout(palBatchProgress);
    progress->setContentsMargins(0, 6, 0, 0);
    labBatchProgress = Make<QLabel>(palBatchProgress, "labBatchProgress");
    BatchGauge = Make<QProgressBar>(palBatchProgress, "BatchGauge");
    BatchGauge->setRange(0, 100);
    BatchGauge->setTextVisible(false);
    labBatchConsumedTimePrompt = Make<QLabel>(palBatchProgress, "labBatchConsumedTimePrompt");
    labBatchConsumedTime = Make<QLabel>(palBatchProgress, "labBatchConsumedTime");
    btnRepairFiles = Make<QPushButton>(palBatchProgress, "btnRepairFiles");
    // The dynamic "skin" property lets the style sheet match this button by a property selector.
    btnRepairFiles->setProperty("skin", QStringLiteral("startbutton"));
    btnRepairFiles->setMinimumSize(150, 44);
    btnBatchSaveLog = Make<QPushButton>(palBatchProgress, "btnBatchSaveLog");
    progress->addWidget(labBatchProgress, 0, 0);
    progress->addWidget(labBatchConsumedTimePrompt, 0, 1, Qt::AlignRight);
    progress->addWidget(labBatchConsumedTime, 0, 2);
    progress->addWidget(BatchGauge, 1, 0, 1, 3);
    progress->addWidget(btnRepairFiles, 0, 3, 2, 1);
    // The save-log button sits in an extra fifth column, right of the start button, spanning both
    // rows.
    progress->addWidget(btnBatchSaveLog, 0, 4, 2, 1);
    progress->setColumnStretch(0, 1);
    progress->setHorizontalSpacing(12);
    // The batch progress panel sits in row 6 and spans the list column and the button column.
    layout->addWidget(palBatchProgress, 6, 0, 1, 2);
    // Column 0 takes the spare width, so the list widens and the buttons keep their size.
    layout->setColumnStretch(0, 1);

    // The batch repair comes with its own flow later; until then its controls only show what it will offer.
    for (QWidget* control : std::initializer_list<QWidget*>{btnAddFiles, btnSearchFiles, btnRemoveFiles, btnRemoveAll,
                                                            btnRepairFiles, btnBatchSaveLog}) {
        control->setEnabled(false);
    }
    return palBatchRepairTab;
}

QWidget* TMarlMainForm::CreateOptionsPage()
{
    palOptionsTab = MakePage(this, "palOptionsTab");
    auto* layout = new QVBoxLayout(palOptionsTab);
    layout->setContentsMargins(0, 0, 0, 0);

    // This second group holds the two option subtabs with ids 1 and 2; SubTabChange reads these
    // ids.
    FSubTabs = new QButtonGroup(this);
    auto* subTabs = new QHBoxLayout;
    subTabs->setSpacing(2);
    btnOptionsSubTab = MakeTabButton(palOptionsTab, "btnOptionsSubTab", FSubTabs, 1);
    btnAdvOptionsSubTab = MakeTabButton(palOptionsTab, "btnAdvOptionsSubTab", FSubTabs, 2);
    // The plain Options subtab starts checked, so FSubTabs->checkedButton() is never null when
    // MainTabChange asks for it.
    btnOptionsSubTab->setChecked(true);
    subTabs->addWidget(btnOptionsSubTab);
    subTabs->addWidget(btnAdvOptionsSubTab);
    subTabs->addStretch(1);
    layout->addLayout(subTabs);

    palOptionsSubTab = Make<TMarlPanel>(palOptionsTab, "palOptionsSubTab");
    // The layout is kept as a member because the product adds its own option controls below
    // chkOpenFixed.
    OptionsSubTabLayout = new QVBoxLayout(palOptionsSubTab);
    OptionsSubTabLayout->setContentsMargins(16, 16, 16, 16);
    OptionsSubTabLayout->setSpacing(14);
    chkOpenFixed = Make<QCheckBox>(palOptionsSubTab, "chkOpenFixed");
    OptionsSubTabLayout->addWidget(chkOpenFixed);
    layout->addWidget(palOptionsSubTab, 1);

    palAdvOptionsSubTab = Make<TMarlPanel>(palOptionsTab, "palAdvOptionsSubTab");
    auto* advanced = new QGridLayout(palAdvOptionsSubTab);
    advanced->setContentsMargins(16, 16, 16, 16);
    advanced->setVerticalSpacing(14);
    labTempDir = Make<QLabel>(palAdvOptionsSubTab, "labTempDir");
    txtTempDir = Make<QLineEdit>(palAdvOptionsSubTab, "txtTempDir");
    btnMoreDir = MakeBrowseButton(palAdvOptionsSubTab, "btnMoreDir", QStringLiteral("..."));
    labBufSize = Make<QLabel>(palAdvOptionsSubTab, "labBufSize");
    txtBufSize = Make<QSpinBox>(palAdvOptionsSubTab, "txtBufSize");
    // QSpinBox clamps values set from the settings to this range; for example, a stored 0 shows as
    // 1 and is saved back as 1.
    txtBufSize->setRange(1, 65536);
    labBufSizeUnit = Make<QLabel>(palAdvOptionsSubTab, "labBufSizeUnit");
    chkAutoUpdate = Make<QCheckBox>(palAdvOptionsSubTab, "chkAutoUpdate");
    labLanguage = Make<QLabel>(palAdvOptionsSubTab, "labLanguage");
    cmbLang = Make<QComboBox>(palAdvOptionsSubTab, "cmbLang");
    labTempDir->setBuddy(txtTempDir);
    labBufSize->setBuddy(txtBufSize);
    labLanguage->setBuddy(cmbLang);
    advanced->addWidget(labTempDir, 0, 0);
    // The path field spans columns 1 and 2, so it lines up with the buffer size field and its unit
    // label.
    advanced->addWidget(txtTempDir, 0, 1, 1, 2);
    advanced->addWidget(btnMoreDir, 0, 3);
    advanced->addWidget(labBufSize, 1, 0);
    advanced->addWidget(txtBufSize, 1, 1);
    advanced->addWidget(labBufSizeUnit, 1, 2);
    advanced->addWidget(chkAutoUpdate, 2, 0, 1, 4);
    advanced->addWidget(labLanguage, 3, 0);
    advanced->addWidget(cmbLang, 3, 1);
    // Column 2 takes the spare width, so the buffer size field and the language list keep their
    // natural width.
    advanced->setColumnStretch(2, 1);
    // The empty row 4 takes the spare height and keeps the options at the top.
    advanced->setRowStretch(4, 1);
    layout->addWidget(palAdvOptionsSubTab, 1);
    // Hidden at first, to match the plain Options subtab that starts checked.
    palAdvOptionsSubTab->hide();

    // The update check comes with its own windows later; its setting is kept meanwhile.
    chkAutoUpdate->setEnabled(false);

    connect(FSubTabs, &QButtonGroup::buttonClicked, this, &TMarlMainForm::SubTabChange);
    connect(btnMoreDir, &QToolButton::clicked, this, &TMarlMainForm::btnMoreDirClick);
    return palOptionsTab;
}

QWidget* TMarlMainForm::CreateAboutPage()
{
    palAboutTab = MakePage(this, "palAboutTab");
    auto* layout = new QGridLayout(palAboutTab);
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setHorizontalSpacing(14);
    layout->setVerticalSpacing(10);

    imgLogo = Make<QToolButton>(palAboutTab, "imgLogo");
    // The icon is read from the application's resources through the ":/" path.
    imgLogo->setIcon(QIcon(QStringLiteral(":/icons/tessel-studio.png")));
    imgLogo->setIconSize(QSize(96, 96));
    imgLogo->setAutoRaise(true);
    imgLogo->setCursor(Qt::PointingHandCursor);
    labTitle = Make<QLabel>(palAboutTab, "labTitle");
    labVersionPrompt = Make<QLabel>(palAboutTab, "labVersionPrompt");
    labVersion = Make<QLabel>(palAboutTab, "labVersion");
    labHomepagePrompt = Make<QLabel>(palAboutTab, "labHomepagePrompt");
    labHomepage = Make<QLabel>(palAboutTab, "labHomepage");
    labSupportCenterPrompt = Make<QLabel>(palAboutTab, "labSupportCenterPrompt");
    labSupportCenter = Make<QLabel>(palAboutTab, "labSupportCenter");
    labSupportEmailPrompt = Make<QLabel>(palAboutTab, "labSupportEmailPrompt");
    labSupportEmail = Make<QLabel>(palAboutTab, "labSupportEmail");
    labLegalNotice = Make<QLabel>(palAboutTab, "labLegalNotice");
    labLegalNotice->setWordWrap(true);
    // Rich text with link interaction makes the labels emit linkActivated when a link in their
    // text is clicked with the mouse or reached with the keyboard.
    for (QLabel* link : {labHomepage, labSupportCenter, labSupportEmail}) {
        link->setTextFormat(Qt::RichText);
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    }
    // The logo spans rows 0 to 4 at the top of column 0, left of the title and the info rows.
    layout->addWidget(imgLogo, 0, 0, 5, 1, Qt::AlignTop);
    layout->addWidget(labTitle, 0, 1, 1, 2);
    const std::pair<QLabel*, QLabel*> rows[] = {{labVersionPrompt, labVersion},
                                                {labHomepagePrompt, labHomepage},
                                                {labSupportCenterPrompt, labSupportCenter},
                                                {labSupportEmailPrompt, labSupportEmail}};
    // The four prompt and value pairs fill rows 1 to 4, and row ends at 5.
    int row = 1;
    for (const auto& [prompt, value] : rows) {
        layout->addWidget(prompt, row, 1);
        layout->addWidget(value, row++, 2);
    }
    // The legal notice goes to row 6, below the empty row 5, and spans all three columns.
    layout->addWidget(labLegalNotice, row + 1, 0, 1, 3, Qt::AlignBottom);
    // Row 5 takes the spare height, which pushes the legal notice to the bottom of the page.
    layout->setRowStretch(row, 1);
    layout->setColumnStretch(2, 1);

    connect(imgLogo, &QToolButton::clicked, this, &TMarlMainForm::imgLogoClick);
    // The clicked link's target is ignored: the handlers open the localised address from FLinks,
    // with the tracking code.
    connect(labHomepage, &QLabel::linkActivated, this, &TMarlMainForm::labHomepageClick);
    connect(labSupportCenter, &QLabel::linkActivated, this, &TMarlMainForm::labSupportCenterClick);
    // The e-mail link is opened exactly as written in the label, with no localisation or tracking
    // code.
    connect(labSupportEmail, &QLabel::linkActivated, this, [](const QString& link) { ShellOpen(link); });
    return palAboutTab;
}

QWidget* TMarlMainForm::CreateFooter()
{
    auto* footer = Make<QWidget>(this, "palFooter");
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(18, 4, 18, 10);
    // Kept as a member so that MainTabChange can hide the whole left footer on the About page.
    palLeftFooter = Make<TMarlPanel>(footer, "palLeftFooter");
    palLeftFooter->SetTransparent(true);
    auto* buttons = new QHBoxLayout(palLeftFooter);
    buttons->setContentsMargins(0, 0, 0, 0);
    btnHelp = Make<QPushButton>(palLeftFooter, "btnHelp");
    btnFacebook = Make<QPushButton>(palLeftFooter, "btnFacebook");
    btnFeedback = Make<QPushButton>(palLeftFooter, "btnFeedback");
    for (QPushButton* button : {btnHelp, btnFacebook, btnFeedback}) {
        // Flat buttons with a hand cursor look like links rather than push buttons.
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button);
    }
    layout->addWidget(palLeftFooter);
    layout->addStretch(1);
    // The fixed height keeps the footer the same on every page, even while its buttons are hidden.
    footer->setFixedHeight(44);

    connect(btnHelp, &QPushButton::clicked, this, &TMarlMainForm::btnHelpClick);
    connect(btnFacebook, &QPushButton::clicked, this, &TMarlMainForm::btnFacebookClick);
    connect(btnFeedback, &QPushButton::clicked, this, &TMarlMainForm::btnFeedbackClick);
    return footer;
}
