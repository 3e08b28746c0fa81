#include "MakeControl.h"

#include "MarlStrings.h"

#include <QStyle>

void SetStartStopLook(QPushButton* button, bool running)
{
    button->setText(running ? SStopRepairCaption : SStartRepairCaption);
    button->setProperty("skin", running ? QStringLiteral("stopbutton") : QStringLiteral("startbutton"));
    // The style sheet selects on the skin, so the button is styled anew.
    button->style()->unpolish(button);
    button->style()->polish(button);
}
