// Start-up, first showing, shut-down, page switching, the command line, the
// language list and the links of the main window.
#include "MarlMainForm.h"

#include "AppLang.h"
#include "CommandLine.h"
#include "Dialogs.h"
#include "DragEdit.h"
#include "EngineMessageWindow.h"
#include "HelpFile.h"
#include "LangIni.h"
#include "MarlPanel.h"
#include "MarlStrings.h"
#include "MarlUtils.h"
#include "TextFormat.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace {

// Posted to the window by its first showing; handled once it is on screen.
const QEvent::Type kDeferredStartEvent = static_cast<QEvent::Type>(QEvent::User + 2000);

}  // namespace

// Only the controls are built here; their contents, the settings and the language are filled later
// by FormCreate.
TMarlMainForm::TMarlMainForm(QWidget* parent) : QWidget(parent), FAppLang(std::make_unique<TAppLang>())
{
    CreateControls();
}

TMarlMainForm::~TMarlMainForm() = default;

std::optional<int> TMarlMainForm::FormCreate(const QStringList& arguments)
{
    // The language list must exist before LoadSettings, because LoadSettings selects the stored
    // language in cmbLang. LoadSettings also dereferences FSetting, so FSetting must be set before
    // FormCreate runs.
    FillLanguageList();
    LoadSettings();
    FLinks = {FSetting->ProductURL, FSetting->SupportURL, FSetting->FacebookURL, FSetting->FeedbackURL};
    // The current language must be known before LoadLangStrings, which asks FAppLang for the
    // language file and the help file.
    FAppLang->SetCurLangInfo(SelectedLangInfo());
    LoadLangStrings();
    FHFormWnd = std::make_unique<TEngineMessageWindow>(*this);
    // These flags are reset before the command line can start a repair.
    FInRepair = FIsStopping = FInBatchRepair = FIsBatchStopping = false;
    FActiveMainTabIndex = FActiveSubTabIndex = 1;
    resize(955, 545);
    CreateProductObjects();
    ApplyStrings();
    txtSrcFile->DragAccept(true);
    // Comes last because a command-line repair needs the message window, the product objects and
    // the captions already in place.
    return ProcessCommandLine(arguments);
}

void TMarlMainForm::FormDestroy()
{
    // Returns early when shut-down already ran or when no settings were loaded, so the settings
    // are saved at most once.
    if (FDestroyed || !FSetting) {
        return;
    }
    FDestroyed = true;
    SaveSettings();
    FHFormWnd.reset();
    FreeProductObjects();
}

void TMarlMainForm::FillLanguageList()
{
    cmbLang->clear();
    for (const TLangInfo& language : TAppLang::LanguageTable()) {
        cmbLang->addItem(TAppLang::LangListCaption(language), language.LangID);
    }
}

void TMarlMainForm::SelectLanguage(const QString& code)
{
    // The stored code must match exactly, letter case included.
    const TLangInfoArray& languages = TAppLang::LanguageTable();
    // Falls back to the first language when no code matches, for example an empty or unknown
    // stored code; uses -1 when the list is empty.
    cmbLang->setCurrentIndex(cmbLang->count() > 0 ? 0 : -1);
    // Combo indexes equal table indexes because FillLanguageList adds the entries in table order;
    // the loop is bound by both sizes.
    for (int i = 0; i < cmbLang->count() && i < languages.size(); ++i) {
        if (languages[i].LangStr == code) {
            cmbLang->setCurrentIndex(i);
            return;
        }
    }
}

TLangInfo TMarlMainForm::SelectedLangInfo() const
{
    const TLangInfoArray& languages = TAppLang::LanguageTable();
    const int index = cmbLang->currentIndex();
    // The current index is -1 when nothing is selected, and that case takes the fallback below.
    if (index >= 0 && index < languages.size()) {
        return languages[index];
    }
    // A default-constructed TLangInfo is returned only when the language table is empty.
    return languages.isEmpty() ? TLangInfo{} : languages.first();
}

void TMarlMainForm::LoadSettings()
{
    chkOpenFixed->setChecked(FSetting->OpenFixed);
    txtTempDir->setText(FSetting->TempDir);
    txtBufSize->setValue(FSetting->BufSize);
    chkAutoUpdate->setChecked(FSetting->AutoUpdate);
    SelectLanguage(FSetting->Language);
}

void TMarlMainForm::SaveSettings()
{
    FSetting->OpenFixed = chkOpenFixed->isChecked();
    FSetting->TempDir = txtTempDir->text();
    FSetting->BufSize = txtBufSize->value();
    FSetting->AutoUpdate = chkAutoUpdate->isChecked();
    // Stores the code that SelectLanguage compares on the next start, not the caption shown in the
    // list.
    FSetting->Language = SelectedLangInfo().LangStr;
}

void TMarlMainForm::LoadLangStrings()
{
    // Reads the text slots from the current language's file. The help file is switched at the same
    // time, so F1 follows the language.
    const TLangIni ini = TLangIni::Open(FAppLang->GetLangIniFileName());
    LoadStrings(&ini);
    SetApplicationHelpFile(FAppLang->GetHelpFileName());
}

std::optional<int> TMarlMainForm::ProcessCommandLine(const QStringList& arguments)
{
    // With no arguments the program simply keeps running, so it returns nothing.
    if (arguments.isEmpty()) {
        return std::nullopt;
    }
    // The window is shown before the repair starts, so that progress and message boxes have a
    // visible parent.
    show();
    const TCommandLine line = ParseCommandLine(arguments);
    const QFileInfo file(line.file);
    // An empty name, a missing path and a folder all get the same error. Returning nothing keeps
    // the program open, even when "E" was given.
    if (line.file.isEmpty() || !file.exists() || file.isDir()) {
        Dialogs().MessageBox(this, FormatText(SOpenFileError, {line.file}), TMsgIcon::Error, TMsgButtons::Ok);
        return std::nullopt;
    }
    txtSrcFile->setText(line.file);
    chkOpenFixed->setChecked(line.openOutput);
    // Called directly so that it also runs when setText left the text unchanged and emitted no
    // textChanged.
    txtSrcFileChange();
    // Ending after the repair means nobody waits for a result window; the
    // result stays in the log and in the exit code.
    FShowResult = !line.endAfterRepair;
    const bool recovered = RepairFromFields();
    // Restored so that later repairs started from the window show their result again.
    FShowResult = true;
    if (line.endAfterRepair) {
        // The exit code is 0 when files were recovered and not stopped, else 1.
        return recovered ? 0 : 1;
    }
    return std::nullopt;
}

void TMarlMainForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // showEvent fires again on every later showing, so FShown limits FormShow to the first one.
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
    // Connected only now, so that FillLanguageList and SelectLanguage during start-up do not
    // trigger cmbLangChange, which would reload all texts.
    connect(cmbLang, &QComboBox::currentIndexChanged, this, &TMarlMainForm::cmbLangChange);
    AfterFormShow();
    // The posted event is handled only after the current showing finishes, so the window is on
    // screen before UpdateCheckDue is emitted.
    QCoreApplication::postEvent(this, new QEvent(kDeferredStartEvent));
}

bool TMarlMainForm::event(QEvent* event)
{
    if (event->type() == kDeferredStartEvent) {
        if (chkAutoUpdate->isChecked()) {
            emit UpdateCheckDue();
        }
        // Returning true marks the event as handled; the base class never sees it.
        return true;
    }
    return QWidget::event(event);
}

void TMarlMainForm::closeEvent(QCloseEvent* event)
{
    if (!FInRepair) {
        event->accept();
        return;
    }
    // The repair's click handler still runs below this event: stop the
    // engine, and let that handler close the window once the worker has ended.
    event->ignore();
    // Answering No leaves the window open and the repair running.
    if (Dialogs().MessageBox(this, SAbortRepairWarning, TMsgIcon::Warning, TMsgButtons::YesNo) == TMsgAnswer::Yes) {
        FCloseWhenIdle = true;
        // The single-file stop flag is passed here; the batch flag is not involved.
        RequestStop(FIsStopping);
    }
}

void TMarlMainForm::keyPressEvent(QKeyEvent* event)
{
    // F1 opens help on any page; every other key goes to the base class.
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
    // The id is the tag that MakeTabButton gave the button, from 1 (Repair) to 4 (About).
    FActiveMainTabIndex = FMainTabs->id(tabButton);
    for (QWidget* page : {palRepairTab, palBatchRepairTab, palOptionsTab, palAboutTab}) {
        page->hide();
    }
    for (QWidget* button : {btnHelp, btnFacebook, btnFeedback}) {
        button->hide();
    }
    // Checked here as well, for calls that do not come from a click, as in FormShow.
    tabButton->setChecked(true);
    // Both repair pages show all three footer buttons, Options shows only Help, and any other id
    // shows About with no footer buttons.
    switch (FActiveMainTabIndex) {
    case 1:
    case 2:
        (FActiveMainTabIndex == 1 ? palRepairTab : palBatchRepairTab)->show();
        btnHelp->show();
        btnFacebook->show();
        btnFeedback->show();
        break;
    case 3:
        palOptionsTab->show();
        // Reapplies the checked subtab, so that the Options page shows the matching panel. One
        // subtab is always checked, because the group is exclusive and Options starts checked.
        SubTabChange(FSubTabs->checkedButton());
        btnHelp->show();
        break;
    default:
        palAboutTab->show();
        break;
    }
    // The whole left footer is hidden on the About page, not only its buttons.
    palLeftFooter->setVisible(FActiveMainTabIndex != 4);
    MainTabChanged(FActiveMainTabIndex);
}

void TMarlMainForm::SubTabChange(QAbstractButton* subTabButton)
{
    FActiveSubTabIndex = FSubTabs->id(subTabButton);
    palOptionsSubTab->setVisible(FActiveSubTabIndex == 1);
    palAdvOptionsSubTab->setVisible(FActiveSubTabIndex == 2);
    SubTabChanged(FActiveSubTabIndex);
}

void TMarlMainForm::cmbLangChange()
{
    // The language info must change before the texts are reloaded; the captions are then applied,
    // and the product hook runs last.
    FAppLang->SetCurLangInfo(SelectedLangInfo());
    LoadLangStrings();
    ApplyStrings();
    LanguageChanged();
}

// Every link opened from the window gets the tracking code when one is set.
void TMarlMainForm::OpenLink(const QString& url) { ShellOpen(AddTrackingCode(url)); }

// The Facebook address is opened as stored, without localisation, unlike the other links.
void TMarlMainForm::btnFacebookClick() { OpenLink(FLinks.facebook); }

void TMarlMainForm::btnFeedbackClick() { OpenLink(FAppLang->LocalizeURL(FLinks.feedback)); }

void TMarlMainForm::labHomepageClick() { OpenLink(FAppLang->LocalizeURL(FLinks.product)); }

void TMarlMainForm::labSupportCenterClick() { OpenLink(FAppLang->LocalizeURL(FLinks.support)); }

// The logo's target comes from the product's info, not from the settings links.
void TMarlMainForm::imgLogoClick() { OpenLink(FAppLang->LocalizeURL(GetProductInfo().makerHomeURL)); }
