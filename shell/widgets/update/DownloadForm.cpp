/*
 * Runs one file download in a modal window that shows the address and byte count and offers Abort.
 * The download starts from a posted event after the first show, and Progress signals rewrite the
 * label. The Finished signal closes the window with the result. Abort, Escape and the close button
 * only ask Yes/No, then set FAbort and abort the download, so the window closes only in
 * DownloadFinished.
 */
#include "DownloadForm.h"

#include "Dialogs.h"
#include "MarlStrings.h"
#include "TextFormat.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QEvent::Type kDeferredStartEvent = static_cast<QEvent::Type>(QEvent::User + 2000);

}  // namespace

TDownloadForm::TDownloadForm(QWidget* owner, const QUrl& url, const QString& fileName, const TDownloadLimits& limits)
    : TUpdateDialog(owner), FDownload(url, fileName, limits), FURL(url.toDisplayString())
{
    setObjectName(QStringLiteral("DownloadForm"));
    setWindowTitle(SDownloadFormTitle);
    labMsg = MakeFormattedLabel(this, "labMsg");
    labMsg->setMinimumWidth(420);
    btnAbort = new QPushButton(SAbortCaption, this);
    btnAbort->setObjectName(QStringLiteral("btnAbort"));
    btnAbort->setDefault(true);
    connect(btnAbort, &QPushButton::clicked, this, &TDownloadForm::btnAbortClick);
    connect(&FDownload, &TFileDownload::Progress, this, &TDownloadForm::UpdateProgress);
    connect(&FDownload, &TFileDownload::Finished, this, &TDownloadForm::DownloadFinished);

    auto* message = new QHBoxLayout;
    message->addWidget(MakeInformationIcon(this));
    message->addWidget(labMsg, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnAbort);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(message);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Fills the label with a count of zero so the window has its text before the download starts.
    UpdateProgress(0);
}

bool TDownloadForm::UpdateProgress(qint64 progress)
{
    // The address is HTML-escaped because the label renders rich text.
    labMsg->setText(FormatText(SDownloadProgress, {FURL.toHtmlEscaped(), progress}));
    return !FAbort;
}

void TDownloadForm::showEvent(QShowEvent* event)
{
    TUpdateDialog::showEvent(event);
    if (!FStarted) {
        FStarted = true;
        QCoreApplication::postEvent(this, new QEvent(kDeferredStartEvent));
    }
}

bool TDownloadForm::event(QEvent* event)
{
    if (event->type() == kDeferredStartEvent) {
        FDownload.Start();
        return true;
    }
    return TUpdateDialog::event(event);
}

void TDownloadForm::btnAbortClick()
{
    // After the download has finished there is nothing to abort, so no question is asked.
    if (FDownload.IsFinished()) {
        return;
    }
    if (Dialogs().MessageBox(this, SAbortDownloadPrompt, TMsgIcon::Information, TMsgButtons::YesNo) ==
        TMsgAnswer::Yes) {
        FAbort = true;
        FDownload.Abort();
    }
}

void TDownloadForm::reject() { btnAbortClick(); }

void TDownloadForm::DownloadFinished(bool success)
{
    // A download that completes after the user confirmed Abort still counts as failed, so
    // IsSuccess is false.
    FIsSuccess = success && !FAbort;
    done(FIsSuccess ? QDialog::Accepted : QDialog::Rejected);
}
