/*
 * Keeps one process-wide help path in a function-local static, which the setter replaces and the
 * other two functions read.
 */
#include "HelpFile.h"

#include "WidgetUtils.h"

namespace {

QString& HelpFilePath()
{
    static QString path;
    return path;
}

}  // namespace

void SetApplicationHelpFile(const QString& path) { HelpFilePath() = path; }

QString ApplicationHelpFile() { return HelpFilePath(); }

bool OpenApplicationHelp() { return ShellOpen(HelpFilePath()); }
