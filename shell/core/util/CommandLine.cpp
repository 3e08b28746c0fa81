#include "CommandLine.h"

namespace {

bool IsSwitch(const QString& argument, QChar letter)
{
    return argument.size() == 2 && (argument[0] == QLatin1Char('-') || argument[0] == QLatin1Char('/')) &&
           argument[1].toUpper() == letter;
}

}  // namespace

// Switches are matched anywhere in the list and OR-ed, so their order does not matter. "/o" has
// length two and is a switch, while "/home/a.txt" is longer and can be the file. An argument like
// "-x" is neither.
TCommandLine ParseCommandLine(const QStringList& arguments)
{
    TCommandLine line;
    for (const QString& argument : arguments) {
        const bool isOpenSwitch = IsSwitch(argument, QLatin1Char('O'));
        const bool isEndSwitch = IsSwitch(argument, QLatin1Char('E'));
        line.openOutput = line.openOutput || isOpenSwitch;
        line.endAfterRepair = line.endAfterRepair || isEndSwitch;
        if (line.file.isEmpty() && !isOpenSwitch && !isEndSwitch && !argument.startsWith(QLatin1Char('-'))) {
            line.file = argument;
        }
    }
    return line;
}
