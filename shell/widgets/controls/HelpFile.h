// The application's help file: set whenever the texts are applied, opened by
// every help request (F1, the Help buttons).
#pragma once

#include <QString>

void SetApplicationHelpFile(const QString& path);
QString ApplicationHelpFile();
// Opens the help file with the desktop's default handler; returns whether it was taken.
bool OpenApplicationHelp();
