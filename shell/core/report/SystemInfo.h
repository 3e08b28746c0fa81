// The system information block of the support report: the program's version,
// the operating system, directories, memory, environment and mounted file
// systems, as fixed English lines (they are read by support, not by the user).
#pragma once

#include "SystemSources.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// Appends the block, from "Version Information:" to the separator after
// "End of System Information". A fact that cannot be learned is reported in
// its line; the block is always complete.
void AddSystemInfo(QStringList& lines, const TSystemSources& sources);

// The separator line of the log and the report: 56 hyphen-minus characters.
QString ReportSeparator();
// A whole number with "," between thousands, as the report writes byte counts.
QString GroupedNumber(std::int64_t value);
// Whether an environment variable's value is kept out of the report, because its
// name suggests a secret (TOKEN, SECRET, PASSWORD, KEY, ...).
bool IsSecretVariable(const QString& name);
