/*
 * Builds the offer window: a prompt naming the new version, a read-only box for the what's-new
 * text, the upgrade question, and Yes/No buttons wired to accept and reject, so result() gives the
 * answer.
 */
#include "NewVersionForm.h"

#include "MarlStrings.h"
#include "TextFormat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TNewVersionForm::TNewVersionForm(QWidget* owner, const QString& newVersion) : TUpdateDialog(owner)
{
    setObjectName(QStringLiteral("NewVersionForm"));
    setWindowTitle(SNewVersionFormTitle);
    labNewVersionPrompt = MakeFormattedLabel(this, "labNewVersionPrompt");
    // For example "4,1,2" is shown as "4.1.2"; it is escaped because the label renders rich text.
    labNewVersionPrompt->setText(
        FormatText(SNewVersionAvailablePrompt, {QString(newVersion).replace(QLatin1Char(','), QLatin1Char('.')).toHtmlEscaped()}));
    txtWhatsNew = new QPlainTextEdit(this);
    txtWhatsNew->setObjectName(QStringLiteral("txtWhatsNew"));
    txtWhatsNew->setReadOnly(true);
    // Lines are not wrapped, so wide text scrolls sideways instead.
    txtWhatsNew->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtWhatsNew->setMinimumSize(480, 220);
    labUpgradePrompt = MakeFormattedLabel(this, "labUpgradePrompt");
    labUpgradePrompt->setText(SUpgradePrompt);
    btnYes = new QPushButton(SYesCaption, this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    // Enter answers Yes; Escape rejects just as No does.
    btnYes->setDefault(true);
    btnNo = new QPushButton(SNoCaption, this);
    btnNo->setObjectName(QStringLiteral("btnNo"));
    connect(btnYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnNo, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnYes);
    buttons->addWidget(btnNo);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labNewVersionPrompt);
    // The stretch factor gives this box all the height the window gains.
    layout->addWidget(txtWhatsNew, 1);
    layout->addWidget(labUpgradePrompt);
    layout->addLayout(buttons);
}

void TNewVersionForm::SetWhatsNew(const QString& text)
{
    txtWhatsNew->setPlainText(text);
    // Text of only whitespace, such as "\n  ", also counts as none and is replaced.
    if (text.trimmed().isEmpty()) {
        txtWhatsNew->setPlainText(SNoWhatsNewInfoAvailable);
    }
}
