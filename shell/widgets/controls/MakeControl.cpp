#include "MakeControl.h"

#include "MarlStrings.h"

#include <QStyle>

void SetStartStopLook(QPushButton* button, bool running)
{
    SetStartStopLook(button, running, SStartRepairCaption, SStopRepairCaption);
}

void SetStartStopLook(QPushButton* button, bool running, const QString& startCaption, const QString& stopCaption)
{
    button->setText(running ? stopCaption : startCaption);
    button->setProperty("skin", running ? QStringLiteral("stopbutton") : QStringLiteral("startbutton"));
    // The style sheet selects on the skin, so the button is styled anew.
    button->style()->unpolish(button);
    button->style()->polish(button);
}
