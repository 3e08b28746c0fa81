/*
 * Sets the window icon and, when the embedded style sheet opens, applies its UTF-8 text; otherwise
 * the default look stays.
 */
#include "ApplicationStyle.h"

#include <QApplication>
#include <QFile>
#include <QIcon>

void InstallApplicationStyle(QApplication& application)
{
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tessel-studio.png")));
    QFile styleSheet(QStringLiteral(":/TesselStudio.qss"));
    if (styleSheet.open(QIODevice::ReadOnly)) {
        application.setStyleSheet(QString::fromUtf8(styleSheet.readAll()));
    }
}
