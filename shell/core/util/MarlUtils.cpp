/*
 * Small path, text and settings helpers. Most are pure functions of their arguments. FreeBytesAt,
 * ExpandFileName, FileIdentity and GetUniqueTempFileName consult the file system or the current
 * folder, and GetTrackingCode reads the program's settings key.
 */
#include "MarlUtils.h"

#include "SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrlQuery>
#include <sys/statvfs.h>

std::optional<std::uint64_t> FreeBytesAt(const QString& folder)
{
    // One system call on the folder itself; no look-up of its mount point.
    struct statvfs info {};
    if (statvfs(QFile::encodeName(folder).constData(), &info) != 0) {
        return std::nullopt;
    }
    // Blocks available to an unprivileged user, times the fragment size in which statvfs counts
    // them.
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

// With no "/" the index is -1 and the whole text is returned; a path ending in "/" gives an empty
// name.
QString ExtractFileName(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

QString ExpandFileName(const QString& path)
{
    // Relative paths are taken from the current folder. cleanPath removes a trailing "/", which is
    // put back when the input had one.
    QString expanded = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    if (path.endsWith(QLatin1Char('/')) && !expanded.endsWith(QLatin1Char('/'))) {
        expanded += QLatin1Char('/');
    }
    return expanded;
}

QString FileIdentity(const QString& path)
{
    // canonicalFilePath resolves links but is empty for a file that does not exist, so such paths
    // fall back to their absolute form.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? ExpandFileName(path) : canonical;
}

QString RemoveFileExt(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only a dot after the last "/" marks an extension: "dir.d/file" stays as it is.
    return dot > name.lastIndexOf(QLatin1Char('/')) ? name.left(dot) : name;
}

QString GetRegAppName(const QString& exeName)
{
    // A name such as "/opt/x/tool64.bin" becomes "tool", so the names with and without "64" map to
    // the same key.
    QString name = RemoveFileExt(exeName.mid(exeName.lastIndexOf(QLatin1Char('/')) + 1));
    if (name.endsWith(QStringLiteral("64"))) {
        name.chop(2);
    }
    return name;
}

QString GetUniqueTempFileName(const QString& ext)
{
    const QString folder = QDir(QDir::tempPath()).canonicalPath() + QLatin1Char('/');
    // Tries File0, File1 and so on, with `ext` appended, and returns the first path that does not
    // exist; nothing is created.
    for (int counter = 0;; ++counter) {
        const QString path = folder + QStringLiteral("File") + QString::number(counter) + ext;
        if (!QFileInfo::exists(path)) {
            return path;
        }
    }
}

QString GetFilterExt(const QString& filter, int index)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts alternate between description and mask, so filter number `index` (counted from 1) has
    // its masks at part 2·index−1. In "Text|*.txt;*.log|All|*.*", index 1 gives "txt" and index 2
    // gives "*".
    const qsizetype maskPart = 2 * static_cast<qsizetype>(index) - 1;
    if (index < 1 || maskPart >= parts.size()) {
        return {};
    }
    const QString firstMask = parts[maskPart].section(QLatin1Char(';'), 0, 0);
    const qsizetype dot = firstMask.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : firstMask.mid(dot + 1);
}

QString StripHtml(const QString& text)
{
    QString result = text;
    result.replace(QStringLiteral("<BR>"), QStringLiteral("\n"), Qt::CaseInsensitive);
    // The search resumes where a tag was removed, so adjacent tags all go.
    for (qsizetype open = result.indexOf(QLatin1Char('<')); open >= 0; open = result.indexOf(QLatin1Char('<'), open)) {
        const qsizetype close = result.indexOf(QLatin1Char('>'), open);
        if (close < 0) {
            break;  // a lone "<" is text
        }
        result.remove(open, close - open + 1);
    }
    result.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    result.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    result.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    result.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    // "&amp;" is decoded last, so that "&amp;lt;" yields the text "&lt;" rather than "<".
    result.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return result;
}

void ReplaceInLines(QStringList& lines, const QString& oldText, const QString& newText)
{
    for (QString& line : lines) {
        line.replace(oldText, newText, Qt::CaseSensitive);
    }
}

QString FormatElapsedTime(const QString& pattern, std::chrono::milliseconds elapsed)
{
    using namespace std::chrono;
    // Whole days are split off, and the rest gives hours, minutes, seconds and milliseconds. For
    // example, 90061001 ms is 1 day and 1, 1, 1 and 1, so "%d hh:nn:ss" becomes "1 01:01:01".
    const auto days = duration_cast<duration<qint64, std::ratio<86400>>>(elapsed);
    const qint64 inDay = (elapsed - days).count();
    const qint64 fields[] = {inDay / 3600000, inDay / 60000 % 60, inDay / 1000 % 60, inDay % 1000};
    const QString letters = QStringLiteral("hnsz");
    const int paddedWidths[] = {2, 2, 2, 3};

    QString expanded;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            qsizetype end = pattern.indexOf(c, i + 1);
            if (end < 0) {
                end = pattern.size();
            }
            expanded += pattern.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        const qsizetype field = letters.indexOf(c.toLower());
        if (field < 0) {
            expanded += c;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == c.toLower()) {
            ++run;
        }
        // One letter gives the number as it is; "hh", "nn", "ss" and "zzz" pad it with zeros.
        const bool padded = run >= paddedWidths[field];
        const int width = padded ? paddedWidths[field] : 0;
        expanded += QStringLiteral("%1").arg(fields[field], width, 10, QLatin1Char('0'));
        i += padded ? paddedWidths[field] : 1;
    }
    // The day count replaces "%d" only after the letters have been expanded.
    expanded.replace(QStringLiteral("%d"), QString::number(days.count()));
    return expanded;
}

QString GetTrackingCode()
{
    // Read from the settings key of the running program, the one GetRegAppName derives from its
    // path; empty when no code is stored.
    return TSettingsStore(GetRegAppName(QCoreApplication::applicationFilePath()))
        .ReadString(QStringLiteral("TrackingCode"), QString());
}

QString AddTrackingCode(const QString& url)
{
    const QString code = GetTrackingCode();
    if (code.isEmpty()) {
        return url;
    }
    // The code joins the address's own query, encoded, so that it cannot change the address.
    QUrl tracked(url);
    QUrlQuery query(tracked);
    query.addQueryItem(QStringLiteral("utm_source"), QString::fromLatin1(QUrl::toPercentEncoding(code)));
    tracked.setQuery(query);
    return tracked.toString(QUrl::FullyEncoded);
}
