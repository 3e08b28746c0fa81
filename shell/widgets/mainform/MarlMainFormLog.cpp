// Saving the repair log, alone or inside the support report.
#include "Dialogs.h"
#include "MarlMainForm.h"
#include "MarlStrings.h"
#include "RepairLog.h"
#include "RepairSession.h"
#include "SupportReport.h"
#include "SystemInfo.h"
#include "TextFormat.h"

#include <QDir>

// Fills `lines` with the support report. It gathers system information from FSystemSources, the
// settings and the session log's lines as parts, and hands them to the free function
// BuildSupportReport, which the leading :: picks over this member.
void TMarlMainForm::BuildSupportReport(QStringList& lines)
{
    TSupportReportParts parts;
    AddSystemInfo(parts.systemInfo, FSystemSources());
    AddSettingInfo(parts.settingInfo);
    parts.log = FSession->Log().Lines();
    ::BuildSupportReport(lines, parts);
}

void TMarlMainForm::btnSaveLogClick()
{
    const QString fileName = Dialogs().SaveLogFileName(this, QDir::homePath(), FIncludeSysInfo);
    if (fileName.isEmpty()) {
        return;
    }
    QStringList report;
    if (FIncludeSysInfo) {
        BuildSupportReport(report);
    }
    // With FIncludeSysInfo off, `report` stays empty and the bare log lines are written. Any
    // failure text from WriteLinesToFile is shown beside the file name.
    const QStringList& lines = FIncludeSysInfo ? report : FSession->Log().Lines();
    if (const std::optional<QString> failure = WriteLinesToFile(fileName, lines)) {
        Dialogs().MessageBox(this, FormatText(SSaveLogError, {fileName, *failure}), TMsgIcon::Error,
                             TMsgButtons::Ok);
    }
}
