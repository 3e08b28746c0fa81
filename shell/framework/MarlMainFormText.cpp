// Loading the language texts and putting them into every caption, hint and
// list title of the main window.
#include "AppLang.h"
#include "DragEdit.h"
#include "LangIni.h"
#include "MarlInfo.h"
#include "MarlLoadStr.h"
#include "MarlMainForm.h"
#include "MarlStrings.h"
#include "MarlUtils.h"
#include "SkinStrings.h"
#include "TextFormat.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Both the link and the caption are HTML-escaped, so characters such as '&' or '<' show literally
// instead of breaking the markup; e.g. "a&b" becomes "a&amp;b".
QString LinkHtml(const QString& href, const QString& caption)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(href.toHtmlEscaped(), caption.toHtmlEscaped());
}

}  // namespace

// Framework texts are loaded first, then the skin texts, with the English skin set passed beside
// the current one.
void TMarlMainForm::LoadStrings(const TLangIni* ini)
{
    LoadFrameworkStrings(ini);
    LoadSkinStrings(ini, SkinStrings(), EnglishSkinStrings());
}

// Reads every caption from the currently loaded texts, so LoadStrings must run first for a new
// language to appear. It may run in the middle of a repair, so each text that depends on state is
// chosen from FInRepair rather than assumed idle.
void TMarlMainForm::ApplyStrings()
{
    const TProductInfo product = GetProductInfo();
    QApplication::setApplicationDisplayName(product.title);
    setWindowTitle(product.title);
    labBanner->setText(product.title);

    btnRepairTab->setText(SRepairTabCaption);
    btnBatchRepairTab->setText(SBatchRepairTabCaption);
    btnOptionsTab->setText(SOptionsTabCaption);
    btnAboutTab->setText(SAboutTabCaption);
    btnOptionsSubTab->setText(SOptionsSubTabCaption);
    btnAdvOptionsSubTab->setText(SAdvancedOptionsSubTabCaption);
    labSelSrcFile->setText(SSelSrcFileLabel);
    labSelDstFile->setText(SSelDstFileLabel);
    // The caption and the skin follow FInRepair, as SetRepairButtonLook sets them.
    btnRepair->setText(FInRepair ? SStopRepairCaption : SStartRepairCaption);
    btnRepair->setProperty("skin", FInRepair ? QStringLiteral("stopbutton") : QStringLiteral("startbutton"));
    labConsumedTimePrompt->setText(SConsumedTimePromptLabel);
    labRepairLogPrompt->setText(SRepairLogPrompt);
    btnSaveLog->setText(SSaveLogCaption);
    btnHelp->setText(SHelpCaption);
    btnFacebook->setText(SFacebookCaption);
    btnFeedback->setText(SFeedbackCaption);
    // The tooltip drops the '&' mnemonic markers of the caption, e.g. "&Share" becomes "Share".
    btnFacebookImage->setToolTip(QString(SFacebookCaption).remove(QLatin1Char('&')));

    labBatchFileListPrompt->setText(SBatchFileListPromptLabel);
    FileList->setHeaderLabels({SBatchSrcFileNameColumn, SBatchDstFileNameColumn, SBatchRepairStatusColumn});
    btnAddFiles->setText(SAddFilesCaption);
    btnSearchFiles->setText(SSearchFilesCaption);
    btnRemoveFiles->setText(SRemoveFilesCaption);
    btnRemoveAll->setText(SRemoveAllCaption);
    // The batch start button shares the single-file start caption.
    btnRepairFiles->setText(SStartRepairCaption);
    labBatchConsumedTimePrompt->setText(SConsumedTimePromptLabel);
    btnBatchSaveLog->setText(SSaveLogCaption);

    labTempDir->setText(STempDirPromptLabel);
    labBufSize->setText(SInternalBufSizeLabel);
    labBufSizeUnit->setText(SSizeByteUnit);
    chkAutoUpdate->setText(SAutoUpdate);
    labLanguage->setText(SLanguagePromptLabel);

    if (FInRepair) {
        // The language may change while a file is repaired: the progress and
        // the running clock are shown again in the new language.
        labProgress->setText(FormatText(SGaugePercentCompleted, {static_cast<unsigned>(Gauge->value())}));
        labConsumedTime->setText(ElapsedLabelText());
    } else {
        // When idle, the single and batch progress and time labels are reset to 0% and zero time
        // and Timer is stopped; the branch above leaves the batch labels as they are.
        const QString noProgress = FormatText(SGaugePercentCompleted, {0u});
        labProgress->setText(noProgress);
        labBatchProgress->setText(noProgress);
        const QString noTime = FormatElapsedTime(SConsumedTimeLabel, std::chrono::milliseconds(0));
        labConsumedTime->setText(noTime);
        labBatchConsumedTime->setText(noTime);
        Timer->stop();
    }

    btnRepairTab->setToolTip(SbtnRepairTabHint);
    btnBatchRepairTab->setToolTip(SbtnBatchRepairTabHint);
    btnOptionsTab->setToolTip(SbtnOptionsTabHint);
    btnAboutTab->setToolTip(SbtnAboutTabHint);
    txtSrcFile->setToolTip(StxtSrcFileHint);
    btnSrcMore->setToolTip(SbtnSrcMoreHint);
    btnSrcSearch->setToolTip(SbtnSrcSearchHint);
    txtDstFile->setToolTip(StxtDstFileHint);
    btnDstMore->setToolTip(SbtnDstMoreHint);
    btnAddFiles->setToolTip(SbtnAddFilesHint);
    btnSearchFiles->setToolTip(SbtnSearchFilesHint);
    btnRemoveFiles->setToolTip(SbtnRemoveFilesHint);
    btnRemoveAll->setToolTip(SbtnRemoveAllHint);

    labTitle->setText(product.title);
    labVersionPrompt->setText(SVersionPrompt);
    labVersion->setText(GetVersionText(TVersionKind::File));
    labHomepagePrompt->setText(SHomepagePrompt);
    // LocalizeURL returns the link unchanged, so the same address is both the target and the
    // caption.
    const QString productPage = AppLang().LocalizeURL(FLinks.product);
    labHomepage->setText(LinkHtml(productPage, productPage));
    labSupportCenterPrompt->setText(SSupportCenterPrompt);
    const QString supportPage = AppLang().LocalizeURL(FLinks.support);
    labSupportCenter->setText(LinkHtml(supportPage, supportPage));
    labSupportEmailPrompt->setText(SSupportEmailPrompt);
    // The target is the address with "mailto:" in front, while the caption shows the bare address.
    labSupportEmail->setText(LinkHtml(QStringLiteral("mailto:") + product.supportEmail, product.supportEmail));
    // The three notice parts are joined with no separator, so any spacing between them must be
    // inside the texts.
    labLegalNotice->setText(SLegalNotice1.text + SLegalNotice2.text + SLegalNotice3.text);
}
