/*
 * Reads the machine and process facts that the support report prints, keeping any failure as an
 * error number in a TSystemFact instead of stopping. LiveSystemSources reads every text fact when
 * it is called, while removability and disk space are passed on as functions for the report to
 * call per device or mount point.
 */
#include "SystemSources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <dlfcn.h>
#include <cstdio>
#include <sys/utsname.h>

extern char** environ;

namespace {

TSystemFact ReadFact(const char* path)
{
    // Files under /proc report no size: read until the end.
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        // errno is taken straight after fopen fails, before another call can change it.
        return {{}, errno};
    }
    TSystemFact fact;
    char buffer[4096];
    while (const size_t count = std::fread(buffer, 1, sizeof buffer, file)) {
        fact.text.append(buffer, static_cast<qsizetype>(count));
    }
    if (std::ferror(file) != 0) {
        // A read error drops whatever was already read and reports EIO, so partial contents never
        // count as known.
        fact = {{}, EIO};
    }
    std::fclose(file);
    return fact;
}

TSystemFact KernelRelease()
{
    utsname names{};
    if (uname(&names) != 0) {
        return {{}, errno};
    }
    return {QByteArray(names.release), 0};
}

TSystemFact OsRelease()
{
    // The standard places, in the order the standard gives them.
    const TSystemFact fact = ReadFact("/etc/os-release");
    // The second file is tried only when the first cannot be read, and its error is then the one
    // reported.
    return fact.IsKnown() ? fact : ReadFact("/usr/lib/os-release");
}

TSystemFact SystemLibraryDirectory()
{
    // The folder from which the C library was loaded.
    Dl_info info{};
    // dladdr names the file of the shared object that holds fopen; a zero result or no file name
    // is reported as ENOENT.
    if (dladdr(reinterpret_cast<void*>(&fopen), &info) == 0 || info.dli_fname == nullptr) {
        return {{}, ENOENT};
    }
    return {QFileInfo(QFile::decodeName(info.dli_fname)).canonicalPath().toUtf8(), 0};
}

TSystemFact TempDirectory()
{
    const QString path = QDir::tempPath();
    if (!QFileInfo(path).isDir()) {
        return {{}, ENOENT};
    }
    return {QDir::toNativeSeparators(path).toUtf8(), 0};
}

QStringList Environment()
{
    QStringList entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        entries << QString::fromLocal8Bit(*entry);
    }
    return entries;
}

bool IsRemovableDevice(const QString& device)
{
    // /sys/class/block/<name> leads to the device; a partition's flag is its disk's.
    const QString name = QFileInfo(QFileInfo(device).canonicalFilePath()).fileName();
    if (name.isEmpty()) {
        return false;
    }
    QString folder = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    if (folder.isEmpty()) {
        return false;
    }
    if (QFileInfo::exists(folder + QStringLiteral("/partition"))) {
        folder = QFileInfo(folder).absolutePath();
    }
    QFile flag(folder + QStringLiteral("/removable"));
    return flag.open(QIODevice::ReadOnly) && flag.readAll().trimmed() == "1";
}

std::optional<TDiskSpace> DiskSpace(const QString& mountPoint)
{
    const QStorageInfo storage(mountPoint);
    if (!storage.isValid() || !storage.isReady()) {
        return std::nullopt;
    }
    return TDiskSpace{storage.bytesTotal(), storage.bytesAvailable()};
}

}  // namespace

TSystemSources LiveSystemSources()
{
    return {KernelRelease(),
            OsRelease(),
            SystemLibraryDirectory(),
            TempDirectory(),
            ReadFact("/proc/meminfo"),
            ReadFact("/proc/self/mounts"),
            Environment(),
            IsRemovableDevice,
            DiskSpace};
}
