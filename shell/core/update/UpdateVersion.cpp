/*
 * Packs version texts and this program's own version into the same 64-bit layout, so a plain
 * comparison orders them.
 */
#include "UpdateVersion.h"

#include "MarlInfo.h"

#include <QRegularExpression>

std::uint64_t ParseVersion(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[,.\\r\\n]"));
    std::uint64_t version = 0;
    int shift = 48;
    for (const QString& piece : text.split(separators, Qt::SkipEmptyParts)) {
        if (shift < 0) {
            break;
        }
        // Blanks before a piece are skipped; a piece of blanks only counts as empty.
        const QString number = piece.trimmed();
        if (number.isEmpty()) {
            continue;
        }
        bool ok = false;
        const qulonglong value = number.toULongLong(&ok, 10);
        // Each piece fills the next 16 bits from the top: "4.1" gives 4 << 48 | 1 << 32, and
        // "70000" keeps only its low 16 bits, which is 4464.
        version |= static_cast<std::uint64_t>(ok ? value & 0xFFFFu : 0) << shift;
        shift -= 16;
    }
    return version;
}

std::uint64_t GetFileVersion()
{
    const TFixedFileInfo info = ProgramVersionInfo();
    return (static_cast<std::uint64_t>(info.fileVersionMS) << 32) | info.fileVersionLS;
}

// Zero stands for an unknown version on either side, so it never counts as newer.
bool IsNewerVersion(std::uint64_t offered, std::uint64_t own) { return offered != 0 && own != 0 && offered > own; }
