// Loading the language texts and putting them into every caption, hint and
// list title of the main window: the header and footer here, each page's own
// controls by the page.
#include "AboutPage.h"
#include "BatchRepairPage.h"
#include "LangIni.h"
#include "MakeControl.h"
#include "MarlLoadStr.h"
#include "MarlMainForm.h"
#include "MarlStrings.h"
#include "MarlUtils.h"
#include "OptionsPage.h"
#include "RepairPage.h"
#include "SkinStrings.h"
#include "TextFormat.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

void TMarlMainForm::LoadStrings(const TLangIni* ini)
{
    LoadFrameworkStrings(ini);
    LoadSkinStrings(ini, SkinStrings(), EnglishSkinStrings());
}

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
    btnHelp->setText(SHelpCaption);
    btnFacebook->setText(SFacebookCaption);
    btnFeedback->setText(SFeedbackCaption);
    btnFacebookImage->setToolTip(QString(SFacebookCaption).remove(QLatin1Char('&')));
    btnRepairTab->setToolTip(SbtnRepairTabHint);
    btnBatchRepairTab->setToolTip(SbtnBatchRepairTabHint);
    btnOptionsTab->setToolTip(SbtnOptionsTabHint);
    btnAboutTab->setToolTip(SbtnAboutTabHint);

    FRepairPage->ApplyStrings();
    FBatchRepairPage->ApplyStrings();
    FOptionsPage->ApplyStrings();
    FAboutPage->ApplyStrings(product, AppLang().LocalizeURL(FLinks.product), AppLang().LocalizeURL(FLinks.support));
    SetStartStopLook(FRepairPage->btnRepair, FInRepair && !FInBatchRepair);
    SetStartStopLook(FBatchRepairPage->btnRepairFiles, FInBatchRepair);

    // The language may change during or after a repair: the gauge's value
    // and the running clock are shown again in the new language.
    const auto percentText = [](const QProgressBar* gauge) {
        return FormatText(SGaugePercentCompleted, {static_cast<unsigned>(gauge->value())});
    };
    const QString noTime = FormatElapsedTime(SConsumedTimeLabel, std::chrono::milliseconds(0));
    FRepairPage->labProgress->setText(percentText(FRepairPage->Gauge));
    RefreshRepairClock();
    if (!FInRepair) {
        FRepairPage->Timer->stop();
    }
    FBatchRepairPage->labBatchProgress->setText(percentText(FBatchRepairPage->BatchGauge));
    FBatchRepairPage->labBatchConsumedTime->setText(FInBatchRepair ? BatchElapsedLabelText() : noTime);
}
