#include "MountTable.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <libmount.h>
#include <memory>

namespace {

bool IsImageType(const std::string& type)
{
    // Read-only images of installed packages (snaps, AppImages), not user data.
    return type == "squashfs" || type == "iso9660" || type == "erofs";
}

bool IsLocalDrive(const TMountTable::TMount& mount)
{
    // An overlay is a local disk seen through a container or a live system's
    // layers; libmount counts it as pseudo because it has no device of its own.
    const bool pseudo = mount.pseudo && mount.type != "overlay";
    return !pseudo && !mount.network && !IsImageType(mount.type) && mount.type != "swap" &&
           QFileInfo(QFile::decodeName(mount.target.c_str())).isDir();
}

// Whether `folder` is `ancestor` or lies inside it.
bool IsWithin(const std::string& folder, const std::string& ancestor)
{
    if (ancestor == "/" || folder == ancestor) {
        return true;
    }
    return folder.size() > ancestor.size() && folder.compare(0, ancestor.size(), ancestor) == 0 &&
           folder[ancestor.size()] == '/';
}

}  // namespace

TMountTable TMountTable::Read() { return FromFile(QStringLiteral("/proc/self/mountinfo")); }

TMountTable TMountTable::FromFile(const QString& mountInfoPath)
{
    TMountTable table;
    const std::unique_ptr<libmnt_table, decltype(&mnt_unref_table)> parsed(
        mnt_new_table_from_file(QFile::encodeName(mountInfoPath).constData()), &mnt_unref_table);
    const std::unique_ptr<libmnt_iter, decltype(&mnt_free_iter)> iterator(mnt_new_iter(MNT_ITER_FORWARD),
                                                                           &mnt_free_iter);
    if (!parsed || !iterator) {
        return table;
    }
    const auto text = [](const char* value) { return std::string(value != nullptr ? value : ""); };
    libmnt_fs* fs = nullptr;
    while (mnt_table_next_fs(parsed.get(), iterator.get(), &fs) == 0) {
        TMount mount;
        mount.target = text(mnt_fs_get_target(fs));
        mount.root = text(mnt_fs_get_root(fs));
        mount.device = mnt_fs_get_devno(fs);
        mount.type = text(mnt_fs_get_fstype(fs));
        mount.pseudo = mnt_fs_is_pseudofs(fs) != 0;
        mount.network = mnt_fs_is_netfs(fs) != 0;
        if (mount.target.empty()) {
            continue;
        }
        table.FMountPoints.insert(mount.target);
        if (mount.pseudo && mount.type != "overlay") {
            table.FPseudoDevices.insert(mount.device);
        }
        table.FMounts.push_back(std::move(mount));
    }
    return table;
}

QStringList TMountTable::LocalDriveRoots() const
{
    std::vector<const TMount*> drives;
    for (auto mount = FMounts.begin(); mount != FMounts.end(); ++mount) {
        // Of several mounts on one folder, only the last one is seen there.
        const bool covered = std::any_of(mount + 1, FMounts.end(),
                                         [&mount](const TMount& later) { return later.target == mount->target; });
        if (!covered && IsLocalDrive(*mount)) {
            drives.push_back(&*mount);
        }
    }
    // Widest views of a disk first, so that a bind mount of a folder inside an
    // already listed one is recognised whatever the order of the table.
    std::stable_sort(drives.begin(), drives.end(),
                     [](const TMount* a, const TMount* b) { return a->root.size() < b->root.size(); });
    std::vector<const TMount*> kept;
    for (const TMount* drive : drives) {
        const bool shown = std::any_of(kept.begin(), kept.end(), [drive](const TMount* other) {
            return other->device == drive->device && IsWithin(drive->root, other->root);
        });
        if (!shown) {
            kept.push_back(drive);
        }
    }
    QStringList roots;
    for (const TMount* drive : kept) {
        roots << QFile::decodeName(drive->target.c_str());
    }
    roots.sort();
    return roots;
}
