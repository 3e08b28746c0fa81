/*
 * Shows a prompt with a Close button and, once first shown, runs the whole check in FWebUpdate,
 * then closes itself as Accepted. showEvent posts a private event, event() handles it by painting
 * and running the blocking check, and reject() cancels. FStarted makes the start happen once, and
 * FChecking keeps the window open until the check returns.
 */
#include "CheckUpdateForm.h"

#include "MarlStrings.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QEvent::Type kDeferredStartEvent = static_cast<QEvent::Type>(QEvent::User + 2000);

}  // namespace

TCheckUpdateForm::TCheckUpdateForm(QWidget* owner, const TUpdateConfig& config)
    : TUpdateDialog(owner), FWebUpdate(this, config)
{
    setObjectName(QStringLiteral("CheckUpdateForm"));
    setWindowTitle(SCheckUpdateFormTitle);
    labMsg = MakeFormattedLabel(this, "labMsg");
    labMsg->setText(SCheckUpdatePrompt);
    labMsg->setMinimumWidth(360);
    btnClose = new QPushButton(SCloseCaption, this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &TCheckUpdateForm::reject);

    auto* message = new QHBoxLayout;
    message->addWidget(MakeInformationIcon(this));
    message->addWidget(labMsg, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(message);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TCheckUpdateForm::showEvent(QShowEvent* event)
{
    TUpdateDialog::showEvent(event);
    if (!FStarted) {
        FStarted = true;
        QCoreApplication::postEvent(this, new QEvent(kDeferredStartEvent));
    }
}

bool TCheckUpdateForm::event(QEvent* event)
{
    if (event->type() == kDeferredStartEvent) {
        QCoreApplication::processEvents();  // drawn before the check starts
        FChecking = true;
        FWebUpdate.CheckUpdate();
        FChecking = false;
        // Closes as Accepted however the check ended, including after Cancel.
        done(QDialog::Accepted);
        return true;
    }
    return TUpdateDialog::event(event);
}

void TCheckUpdateForm::reject()
{
    FWebUpdate.Cancel();
    // Cancel only asks the check to stop; the window then closes through done() in event() once
    // CheckUpdate returns.
    if (!FChecking) {
        TUpdateDialog::reject();
    }
}
