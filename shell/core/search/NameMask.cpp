#include "NameMask.h"

#include <QFile>
#include <fnmatch.h>

TNameMask::TNameMask(const QStringList& masks)
{
    for (const QString& entry : masks) {
        for (const QString& mask : entry.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString trimmed = mask.trimmed();
            if (trimmed == QLatin1String("*") || trimmed == QLatin1String("*.*")) {
                FMatchesAll = true;
            } else if (!trimmed.isEmpty()) {
                FPatterns.push_back(QFile::encodeName(trimmed).toStdString());
            }
        }
    }
}

bool TNameMask::Matches(const char* name) const
{
    if (FMatchesAll) {
        return true;
    }
    for (const std::string& pattern : FPatterns) {
        // A backslash is an ordinary character of a name, and a leading dot
        // (a hidden file) is matched by "*" like any other character.
        if (fnmatch(pattern.c_str(), name, FNM_CASEFOLD | FNM_NOESCAPE) == 0) {
            return true;
        }
    }
    return false;
}
