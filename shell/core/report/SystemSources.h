// The facts the system report reads, each through a small input so that
// tests can hand in fixtures in place of the machine's own files.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

// One input: its contents, or the error number (errno) that kept it from being read.
struct TSystemFact {
    QByteArray text;
    int errorCode = 0;  // 0: `text` holds the contents

    bool IsKnown() const { return errorCode == 0; }
};

struct TDiskSpace {
    std::int64_t total = -1;
    std::int64_t free = -1;
};

struct TSystemSources {
    TSystemFact kernelRelease;    // the release that uname reports, such as "6.1.0-18-amd64"
    TSystemFact osRelease;        // the contents of os-release (KEY=value lines)
    TSystemFact systemDirectory;  // the folder of the system's C library
    TSystemFact tempDirectory;    // the folder for temporary files
    TSystemFact memInfo;          // the contents of /proc/meminfo
    TSystemFact mounts;           // the mount table (/proc/self/mounts)
    QStringList environment;      // NAME=value, in the process's order
    // Whether the block device (a path such as /dev/sdb1) is removable.
    std::function<bool(const QString& device)> isRemovable;
    // The size and the space free for the user of the file system mounted at `mountPoint`.
    std::function<std::optional<TDiskSpace>(const QString& mountPoint)> diskSpace;
};

// The facts of this machine and process, read now.
TSystemSources LiveSystemSources();
