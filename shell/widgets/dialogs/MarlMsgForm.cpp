/*
 * A fixed-width dialog whose height is worked out at every showing. The constructor creates the
 * icon, the rich-text label and the Close button. showEvent then calls the virtual FormShow, which
 * sizes the label for its wrapped text, puts the button below it with PlaceButtons and sets the
 * height from the button. Activated links go to ShellOpen, and F1 opens the application help
 * instead of reaching QDialog.
 */
#include "MarlMsgForm.h"

#include "HelpFile.h"
#include "MarlStrings.h"
#include "WidgetUtils.h"
#include "SkinStrings.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {

constexpr int kClientWidth = 637;
constexpr int kMargin = 20;
constexpr int kIconSize = 32;

}  // namespace

TMarlMsgForm::TMarlMsgForm(QWidget* owner, const QString& message) : QDialog(owner), FMessage(message)
{
    setObjectName(QStringLiteral("MsgForm"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(SkinText(QStringLiteral("MSG_CAP_INFORMATION")));
    setFixedWidth(kClientWidth);

    imgIcon = new QLabel(this);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(kIconSize, kIconSize));
    imgIcon->setGeometry(kMargin, kMargin, kIconSize, kIconSize);

    labMsg = new QLabel(this);
    labMsg->setObjectName(QStringLiteral("labMsg"));
    labMsg->setTextFormat(Qt::RichText);
    labMsg->setWordWrap(true);
    // Only the links react to mouse and keyboard; the text itself cannot be selected.
    labMsg->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(labMsg, &QLabel::linkActivated, this, &TMarlMsgForm::labMsgLinkClick);

    btnClose = new QPushButton(SCloseCaption, this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    // Close rejects, so exec() returns Rejected however the dialog is closed.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TMarlMsgForm::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TMarlMsgForm::FormShow()
{
    // The label starts 18 pixels right of the icon, at 20 + 32 + 18 = 70. With the 546-pixel
    // message width it ends at 616, which leaves 21 pixels to the dialog's 637-pixel edge.
    const int left = kMargin + kIconSize + 18;
    // heightForWidth gives the height of the wrapped text at 546 pixels. The label is never
    // shorter than the icon.
    labMsg->setGeometry(left, kMargin, kMessageWidth, std::max(kIconSize, labMsg->heightForWidth(kMessageWidth)));
    PlaceButtons(16);
    // Runs after PlaceButtons, because the dialog's height is taken from the button's final
    // position.
    setFixedHeight(btnClose->geometry().bottom() + kMargin);
}

void TMarlMsgForm::PlaceButtons(int gap)
{
    // adjustSize gives the button its size hint for the current caption. The button is then
    // widened to at least 96 pixels and aligned kMargin from the right edge.
    btnClose->adjustSize();
    const int buttonWidth = std::max(btnClose->width(), 96);
    // bottom() is the label's last pixel row, so +1 starts right below it and `gap` pixels are
    // left between the two.
    btnClose->setGeometry(width() - kMargin - buttonWidth, labMsg->geometry().bottom() + 1 + gap, buttonWidth,
                          btnClose->height());
}

void TMarlMsgForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        FormHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TMarlMsgForm::FormHelp() { OpenApplicationHelp(); }

void TMarlMsgForm::labMsgLinkClick(const QString& link) { ShellOpen(link); }
