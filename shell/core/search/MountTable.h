// The file systems mounted on this machine, as the walk of a file search
// needs them: which folders are mount points, which file systems are pseudo
// ones, and which are the machine's local disks.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <sys/types.h>
#include <unordered_set>
#include <vector>

class TMountTable {
public:
    struct TMount {
        std::string target;    // the mount point
        std::string root;      // the folder of the file system that is mounted there
        dev_t device = 0;
        std::string type;
        bool pseudo = false;   // kernel and memory file systems: proc, sysfs, devtmpfs, tmpfs, cgroup, ...
        bool network = false;  // nfs, cifs, sshfs and the like
    };

    // This process's mount table (/proc/self/mountinfo); empty when it cannot be read.
    static TMountTable Read();
    // A table in the format of /proc/self/mountinfo.
    static TMountTable FromFile(const QString& mountInfoPath);

    const std::vector<TMount>& Mounts() const { return FMounts; }
    bool IsMountPoint(const std::string& path) const { return FMountPoints.count(path) != 0; }
    bool IsPseudoDevice(dev_t device) const { return FPseudoDevices.count(device) != 0; }

    // The mount points of the local disks, sorted: file systems that are neither
    // pseudo nor network ones nor package images, mounted on a folder, each
    // part of a disk once (a bind mount of a folder that another listed mount
    // already shows is left out).
    QStringList LocalDriveRoots() const;

private:
    std::vector<TMount> FMounts;
    std::unordered_set<std::string> FMountPoints;
    std::unordered_set<dev_t> FPseudoDevices;
};
