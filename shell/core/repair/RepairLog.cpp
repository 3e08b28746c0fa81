/*
 * Keeps the log's lines in order and signals each addition and each clearing to listeners.
 */
#include "RepairLog.h"

void TRepairLog::Append(const QString& line)
{
    FLines.append(line);
    emit Appended(line);
}

void TRepairLog::AppendSeparator() { Append(QString(kSeparatorLength, QLatin1Char('-'))); }

void TRepairLog::Clear()
{
    FLines.clear();
    emit Cleared();
}
