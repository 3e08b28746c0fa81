// The support report that saving the log writes when the system information
// is asked for, the setting block's fixed lines, and writing lines to a file.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

struct TSupportReportParts {
    QStringList systemInfo;   // AddSystemInfo's block
    QStringList settingInfo;  // the product's setting block
    QStringList log;          // the repair log's lines
};

// Appends the report: separator, `SInfoSectionTitle`, separator, both blocks,
// two empty lines, separator, `SLogSectionTitle`, separator, the log, separator.
void BuildSupportReport(QStringList& lines, const TSupportReportParts& parts);

// The setting block's frame ("Setting Information:" ... "End of Setting
// Information") and its lines, in fixed English around the captions as shown.
void BeginSettingInfo(QStringList& lines);
void EndSettingInfo(QStringList& lines);
// "<caption> <value>".
QString SettingValueLine(const QString& caption, const QString& value);
// "<caption>: Yes" or "<caption>: No".
QString SettingStateLine(const QString& caption, bool checked);

// Writes the lines as UTF-8, each ended by "\n", replacing `path` only when
// everything was written. Returns the reason when it failed, nothing on success.
std::optional<QString> WriteLinesToFile(const QString& path, const QStringList& lines);
