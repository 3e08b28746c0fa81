// The lines and their order are those every support report has; on Linux the
// Windows notions map as follows: the Windows directory is "/", the system
// directory the C library's folder, the page file the swap space, and the
// drives the mounted file systems in mount-point order.
#include "SystemInfo.h"

#include "MarlInfo.h"
#include "RepairLog.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cerrno>

namespace {

// The code is the fact's own errorCode, or ENODATA where a fact was read but lacked the needed
// entry.
QString ErrorLine(int errorCode)
{
    return QStringLiteral("Cannot get the required infomation. Error Code: %1.").arg(errorCode);
}

// Trimmed, so that a trailing line break in the fact's text does not reach the report line.
QString FactText(const TSystemFact& fact) { return QString::fromUtf8(fact.text).trimmed(); }

void AddVersion(QStringList& lines)
{
    lines << QStringLiteral("Version Information:");
    lines << QStringLiteral("File Version: ") + GetVersionText(TVersionKind::File);
    lines << QStringLiteral("Product Version: ") + GetVersionText(TVersionKind::Product);
    lines << ReportSeparator();
}

// "6.1.0-18-amd64" gives "6.01.0": the minor number with at least two digits.
QString KernelVersionText(const QString& release)
{
    // Anchored at the start, the pattern takes up to three dot-separated numbers and ignores
    // whatever follows.
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch match = numbers.match(release);
    // A missing group captures an empty string, which toUInt turns into 0: "6" gives "6.00.0", and
    // a release that does not start with a digit gives "0.00.0".
    const auto part = [&match](int index) { return match.captured(index).toUInt(); };
    return QStringLiteral("%1.%2.%3").arg(part(1)).arg(part(2), 2, 10, QLatin1Char('0')).arg(part(3));
}

QString Unquoted(QString value)
{
    // Strips one matching pair only: "'x" or a lone quote stays as it is.
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front()) {
        value = value.mid(1, value.size() - 2);
    }
    return value;
}

// PRETTY_NAME of os-release; NAME when it has none.
QString DistributionName(const TSystemFact& osRelease)
{
    QString name;
    // Lines without "=" are skipped; the first non-empty PRETTY_NAME returns at once, otherwise
    // the last NAME seen is kept.
    for (const QString& line : QString::fromUtf8(osRelease.text).split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        const QString value = Unquoted(line.mid(equals + 1).trimmed());
        if (key == QLatin1String("PRETTY_NAME") && !value.isEmpty()) {
            return value;
        }
        if (key == QLatin1String("NAME")) {
            name = value;
        }
    }
    return name;
}

void AddOperatingSystem(QStringList& lines, const TSystemSources& sources)
{
    const TSystemFact& release = sources.kernelRelease;
    lines << QStringLiteral("Operating System: ") +
                 (release.IsKnown() ? QStringLiteral("Linux ") + KernelVersionText(FactText(release))
                                    : ErrorLine(release.errorCode));
    const QString distribution = DistributionName(sources.osRelease);
    // When os-release was read but names nothing, the failure line reports ENODATA instead of the
    // read's code.
    const int osReleaseError = sources.osRelease.IsKnown() ? ENODATA : sources.osRelease.errorCode;
    lines << QStringLiteral("Distribution: ") + (distribution.isEmpty() ? ErrorLine(osReleaseError) : distribution);
    lines << ReportSeparator();
}

QString DirectoryText(const TSystemFact& directory)
{
    return directory.IsKnown() ? FactText(directory) : ErrorLine(directory.errorCode);
}

void AddDirectories(QStringList& lines, const TSystemSources& sources)
{
    lines << QStringLiteral("Windows Directory: /");
    lines << QStringLiteral("System Directory: ") + DirectoryText(sources.systemDirectory);
    lines << QStringLiteral("Temporary Directory: ") + DirectoryText(sources.tempDirectory);
    lines << ReportSeparator();
}

// The byte counts of /proc/meminfo ("MemTotal:  16318464 kB"), by name.
QHash<QString, std::int64_t> MemInfoBytes(const TSystemFact& memInfo)
{
    // Multiline, so ^ and $ match at each line; the kB suffix is optional, and entries without it
    // are taken as plain numbers.
    static const QRegularExpression entry(QStringLiteral("^(\\w+):\\s+(\\d+)(?:\\s+kB)?\\s*$"),
                                          QRegularExpression::MultilineOption);
    QHash<QString, std::int64_t> values;
    for (auto it = entry.globalMatch(QString::fromUtf8(memInfo.text)); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // "MemTotal:  16318464 kB" gives 16318464 × 1024 = 16710107136 bytes.
        const std::int64_t unit = match.captured(0).contains(QLatin1String("kB")) ? 1024 : 1;
        // A repeated name overwrites the earlier value.
        values.insert(match.captured(1), match.captured(2).toLongLong() * unit);
    }
    return values;
}

void AddMemory(QStringList& lines, const TSystemSources& sources)
{
    lines << QStringLiteral("Memory Status:");
    const QHash<QString, std::int64_t> bytes = MemInfoBytes(sources.memInfo);
    // Without MemTotal no share can be computed, so the section holds a single failure line
    // instead of zeros.
    if (!bytes.contains(QStringLiteral("MemTotal"))) {
        lines << ErrorLine(sources.memInfo.IsKnown() ? ENODATA : sources.memInfo.errorCode);
        lines << ReportSeparator();
        return;
    }
    const std::int64_t physicalTotal = bytes.value(QStringLiteral("MemTotal"));
    // Kernels before 3.14 do not report what is available; free memory is the nearest figure.
    const std::int64_t physicalFree =
        bytes.value(QStringLiteral("MemAvailable"), bytes.value(QStringLiteral("MemFree")));
    const std::int64_t swapTotal = bytes.value(QStringLiteral("SwapTotal"));
    const std::int64_t swapFree = bytes.value(QStringLiteral("SwapFree"));
    // Integer division truncates: a total of 16000 with 4000 free gives 12000 × 100 / 16000 = 75;
    // a zero total gives 0 instead of dividing.
    const std::int64_t inUse = physicalTotal > 0 ? (physicalTotal - physicalFree) * 100 / physicalTotal : 0;
    const auto byteLine = [](const char* caption, std::int64_t value) {
        return QString::fromLatin1(caption) + GroupedNumber(value) + QStringLiteral(" bytes");
    };
    lines << QStringLiteral("Memory in use: %1%").arg(inUse);
    lines << byteLine("Total physical memory: ", physicalTotal);
    lines << byteLine("Free physical memory: ", physicalFree);
    lines << byteLine("Total page file memory: ", swapTotal);
    lines << byteLine("Free page file memory: ", swapFree);
    // Virtual memory is counted as physical memory plus swap, for the total and the free figure
    // alike.
    lines << byteLine("Total virtual memory: ", physicalTotal + swapTotal);
    lines << byteLine("Free virtual memory: ", physicalFree + swapFree);
    lines << ReportSeparator();
}

void AddEnvironment(QStringList& lines, const TSystemSources& sources)
{
    lines << QStringLiteral("Environment Information:");
    for (const QString& entry : sources.environment) {
        // The first "=" after the first character ends the name, so that a name may begin with "=".
        const qsizetype equals = entry.indexOf(QLatin1Char('='), 1);
        const QString name = equals < 0 ? entry : entry.left(equals);
        // Only the value is masked: "API_KEY=abc" becomes "API_KEY=<hidden>".
        lines << (equals >= 0 && IsSecretVariable(name) ? name + QStringLiteral("=<hidden>") : entry);
    }
    lines << ReportSeparator();
}

struct TMount {
    QString device;
    QString mountPoint;
    QString type;
};

// A field of the mount table, whose blanks, tabs, line breaks and
// backslashes are written as octal escapes ("\040").
QString UnescapedMountField(const QByteArray& field)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // The check needs three characters after the backslash: i + 3 < size means index i + 3
        // exists.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            // A backslash followed by anything but three octal digits, or by a value above 255
            // such as "\777", is kept as written.
            if (ok && code < 256) {
                bytes.append(static_cast<char>(code));
                i += 3;
                continue;
            }
        }
        bytes.append(field[i]);
    }
    // Decoded as UTF-8 once all escapes are undone, so a name whose bytes were escaped one by one
    // comes back whole.
    return QString::fromUtf8(bytes);
}

QList<TMount> MountsByMountPoint(const TSystemFact& mounts)
{
    QList<TMount> result;
    for (const QByteArray& line : mounts.text.split('\n')) {
        // simplified collapses runs of blanks, so one split gives the fields; lines with fewer
        // than three, such as the empty final line, are skipped.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 3) {
            continue;
        }
        result.append({UnescapedMountField(fields[0]), UnescapedMountField(fields[1]), UnescapedMountField(fields[2])});
    }
    // Stable, so mounts stacked on one mount point keep the table's order.
    std::stable_sort(result.begin(), result.end(),
                     [](const TMount& a, const TMount& b) { return a.mountPoint < b.mountPoint; });
    return result;
}

enum class TDriveType { Unknown, Removable, Fixed, Remote, Optical, RamDisk };

TDriveType DriveTypeOf(const TMount& mount, const TSystemSources& sources)
{
    static const QSet<QString> remoteTypes = {
        QStringLiteral("nfs"),       QStringLiteral("nfs4"),      QStringLiteral("cifs"),
        QStringLiteral("smb3"),      QStringLiteral("smbfs"),     QStringLiteral("sshfs"),
        QStringLiteral("fuse.sshfs"), QStringLiteral("9p"),       QStringLiteral("afs"),
        QStringLiteral("ceph"),      QStringLiteral("glusterfs"), QStringLiteral("fuse.glusterfs"),
        QStringLiteral("davfs"),     QStringLiteral("fuse.davfs"), QStringLiteral("fuse.rclone"),
        QStringLiteral("ncpfs"),     QStringLiteral("lustre")};
    // The part after the last "/"; with no "/", lastIndexOf gives -1 and the whole device is
    // taken.
    const QString deviceName = mount.device.mid(mount.device.lastIndexOf(QLatin1Char('/')) + 1);
    // The checks run optical, remote, RAM disk, then /dev device, so an iso9660 file system on
    // /dev/loop0 is reported as a CD-ROM drive, not as a fixed one.
    if (mount.type == QLatin1String("iso9660") || mount.type == QLatin1String("udf") ||
        (mount.device.startsWith(QLatin1String("/dev/")) && deviceName.startsWith(QLatin1String("sr")))) {
        return TDriveType::Optical;
    }
    if (remoteTypes.contains(mount.type)) {
        return TDriveType::Remote;
    }
    if (mount.type == QLatin1String("tmpfs") || mount.type == QLatin1String("ramfs")) {
        return TDriveType::RamDisk;
    }
    if (mount.device.startsWith(QLatin1String("/dev/"))) {
        // Without an isRemovable callback every /dev device counts as fixed.
        return sources.isRemovable && sources.isRemovable(mount.device) ? TDriveType::Removable : TDriveType::Fixed;
    }
    // Mounts whose device is not a /dev path and whose type matched none of the sets above, such
    // as proc, end here.
    return TDriveType::Unknown;
}

QString DriveTypeName(TDriveType type)
{
    switch (type) {
    case TDriveType::Removable:
        return QStringLiteral("Removable Drive");
    case TDriveType::Fixed:
        return QStringLiteral("Fixed Drive");
    case TDriveType::Remote:
        return QStringLiteral("Remote Network Drive");
    case TDriveType::Optical:
        return QStringLiteral("CD-ROM Drive");
    case TDriveType::RamDisk:
        return QStringLiteral("RAM Disk");
    case TDriveType::Unknown:
        break;
    }
    return QStringLiteral("Unknown Drive Type");
}

void AddDrives(QStringList& lines, const TSystemSources& sources)
{
    lines << QStringLiteral("Drive Information:");
    // A failed read still gets its header and the failure line; the loop below then runs over
    // whatever text the fact holds.
    if (!sources.mounts.IsKnown()) {
        lines << ErrorLine(sources.mounts.errorCode);
    }
    for (const TMount& mount : MountsByMountPoint(sources.mounts)) {
        const TDriveType type = DriveTypeOf(mount, sources);
        QString line = mount.mountPoint + QStringLiteral(", ") + DriveTypeName(type);
        // Only fixed drives get space figures; with no callback or no result, the figures of a
        // default-constructed TDiskSpace are printed.
        if (type == TDriveType::Fixed) {
            const TDiskSpace space = (sources.diskSpace ? sources.diskSpace(mount.mountPoint) : std::nullopt)
                                         .value_or(TDiskSpace{});
            line += QStringLiteral(", Total Disk Spaces: ") + GroupedNumber(space.total) +
                    QStringLiteral(" bytes, Free Disk Spaces: ") + GroupedNumber(space.free) + QStringLiteral(" bytes.");
        }
        lines << line;
    }
    lines << ReportSeparator();
}

}  // namespace

// Same length as the log's separator line, so the report's sections and the log's line up.
QString ReportSeparator() { return QString(TRepairLog::kSeparatorLength, QLatin1Char('-')); }

QString GroupedNumber(std::int64_t value)
{
    // The C locale groups thousands with ","; resetting the options clears its OmitGroupSeparator,
    // so 16710107136 prints as "16,710,107,136" whatever the user's locale.
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale.toString(static_cast<qlonglong>(value));
}

bool IsSecretVariable(const QString& name)
{
    static const char* const hints[] = {"TOKEN", "SECRET", "PASSWORD", "PASSWD", "KEY",
                                        "CREDENTIAL", "AUTH", "COOKIE", "SESSION"};
    // A case-insensitive substring match, so names such as "KEYBOARD_LAYOUT" or "XDG_SESSION_ID"
    // are hidden too.
    return std::any_of(std::begin(hints), std::end(hints), [&name](const char* hint) {
        return name.contains(QLatin1String(hint), Qt::CaseInsensitive);
    });
}

void AddSystemInfo(QStringList& lines, const TSystemSources& sources)
{
    // Each section ends with its own separator, so the block closes with "End of System
    // Information" between two separators.
    AddVersion(lines);
    AddOperatingSystem(lines, sources);
    AddDirectories(lines, sources);
    AddMemory(lines, sources);
    AddEnvironment(lines, sources);
    AddDrives(lines, sources);
    lines << QStringLiteral("End of System Information");
    lines << ReportSeparator();
}
