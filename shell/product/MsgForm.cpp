/*
 * A fixed-width result dialog: its captions come from the text slots, and FormShow fixes the
 * height once the message label has its laid-out size.
 */
#include "MsgForm.h"

#include "MarlStrings.h"
#include "ProductStrings.h"

#include <QLabel>
#include <QPushButton>

TMsgForm::TMsgForm(QWidget* owner, const QString& message) : TMarlMsgForm(owner, message)
{
    setFixedWidth(kClientWidth);
    setWindowTitle(SRepairSuccessTitle);
    labMsg->setText(message);
    btnClose->setText(SCloseCaption);
}

void TMsgForm::FormShow()
{
    TMarlMsgForm::FormShow();
    PlaceButtons(20);
    setFixedHeight(labMsg->height() + btnClose->height() + 80);
}
