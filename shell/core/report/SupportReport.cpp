/*
 * Assembles the support report from parts gathered elsewhere and writes line lists to disk.
 * BuildSupportReport frames the system and setting blocks and the log with ReportSeparator lines
 * and the section titles, the setting helpers give the setting block's fixed English lines, and
 * WriteLinesToFile commits a list through QSaveFile and returns a failure as its reason text.
 */
#include "SupportReport.h"

#include "MarlStrings.h"
#include "SystemInfo.h"

#include <QSaveFile>

void BuildSupportReport(QStringList& lines, const TSupportReportParts& parts)
{
    lines << ReportSeparator() << SInfoSectionTitle.text << ReportSeparator();
    lines << parts.systemInfo << parts.settingInfo;
    // Two empty strings give two blank lines between the information section and the log section.
    lines << QString() << QString();
    lines << ReportSeparator() << SLogSectionTitle.text << ReportSeparator();
    lines << parts.log;
    lines << ReportSeparator();
}

void BeginSettingInfo(QStringList& lines) { lines << QStringLiteral("Setting Information:"); }

void EndSettingInfo(QStringList& lines)
{
    lines << ReportSeparator() << QStringLiteral("End of Setting Information") << ReportSeparator();
}

QString SettingValueLine(const QString& caption, const QString& value) { return caption + QLatin1Char(' ') + value; }

QString SettingStateLine(const QString& caption, bool checked)
{
    return caption + QStringLiteral(": ") + (checked ? QStringLiteral("Yes") : QStringLiteral("No"));
}

std::optional<QString> WriteLinesToFile(const QString& path, const QStringList& lines)
{
    // The lines go to a temporary file beside the target, which replaces the
    // target only after the last byte was written: a failure leaves no partial file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    for (const QString& line : lines) {
        // Each line gets its own "\n", so the file ends with a line break.
        if (file.write(line.toUtf8() + '\n') < 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            return reason;
        }
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return std::nullopt;
}
