// The desktop program's command line: a file to repair at once and the
// switches "O" (open the output folder afterwards) and "E" (end after the repair).
#pragma once

#include <QString>
#include <QStringList>

struct TCommandLine {
    QString file;  // empty when no argument names one
    bool openOutput = false;
    bool endAfterRepair = false;
};

// `arguments` without the program's name. A switch is "-" or "/" followed by
// its letter in either case. Since absolute paths begin with "/", every other
// argument that does not begin with "-" can be the file; the first one is.
TCommandLine ParseCommandLine(const QStringList& arguments);
