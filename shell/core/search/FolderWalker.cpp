/*
 * Walks each folder of the search criteria depth first with a stack of its own, and reports
 * folders and matching files to a TSearchSink. TWalker pops a pending folder, opens it with
 * OpenFolder and checks its device with MayEnter. ReadFolder then lists it, pushes its subfolders
 * and hands matching names to ReportIfMatching for the size, attribute and date filters. The
 * cancel flag is read before each folder and before each entry.
 */
#include "FolderWalker.h"

#include "NameMask.h"

#include <QFile>
#include <algorithm>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// parentDevice is the device of the folder that listed this one, and MayEnter compares against it
// to spot a mount crossing; the top folder gets 0.
struct TPendingFolder {
    std::string path;
    dev_t parentDevice = 0;
};

// A file descriptor closed with its owner.
class TFd {
public:
    explicit TFd(int fd = -1) : FFd(fd) {}
    TFd(TFd&& other) noexcept : FFd(other.Release()) {}
    TFd& operator=(TFd&& other) noexcept
    {
        Reset(other.Release());
        return *this;
    }
    ~TFd() { Reset(); }
    int Get() const { return FFd; }
    int Release()
    {
        const int fd = FFd;
        FFd = -1;
        return fd;
    }
    void Reset(int fd = -1)
    {
        if (FFd >= 0) {
            ::close(FFd);
        }
        FFd = fd;
    }

private:
    int FFd;
};

// Opens a folder for reading. `followLink` allows the last part of the path to
// be a symbolic link (the folder a user typed). A path longer than the system
// takes in one call is opened piece by piece, each relative to the one before.
TFd OpenFolder(const std::string& path, bool followLink)
{
    // O_DIRECTORY makes the open fail on anything but a folder, so a path that is no longer a
    // folder gives no descriptor.
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    if (path.size() < PATH_MAX) {
        return TFd(::open(path.c_str(), flags));
    }
    TFd current(::open(path[0] == '/' ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::size_t start = path[0] == '/' ? 1 : 0;
    while (current.Get() >= 0 && start < path.size()) {
        // The longest run of whole parts that fits one call.
        std::size_t end = path.size();
        if (end - start >= PATH_MAX) {
            // The last slash at or before start + PATH_MAX - 1 keeps each piece under PATH_MAX
            // bytes: with PATH_MAX 4096 and start 1, the piece is at most 4095 bytes.
            end = path.rfind('/', start + PATH_MAX - 1);
            if (end == std::string::npos || end <= start) {
                return TFd();  // one part longer than any name can be
            }
        }
        const std::string piece = path.substr(start, end - start);
        const bool last = end >= path.size();
        // openat reads the descriptor of current before the move assignment closes it, so each
        // step opens relative to the previous folder.
        current = TFd(::openat(current.Get(), piece.c_str(), last ? flags : O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
        // start skips the slash; a failed openat leaves an invalid descriptor, which ends the loop
        // and is returned.
        start = end + 1;
    }
    return current;
}

QDateTime ToDateTime(const statx_timestamp& time)
{
    return QDateTime::fromMSecsSinceEpoch(time.tv_sec * 1000 + time.tv_nsec / 1000000);
}

std::string JoinPath(const std::string& folder, const char* name)
{
    std::string path = folder;
    // A folder that already ends in a slash, such as "/", gets none added, so "/" and "etc" give
    // "/etc".
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path += name;
}

class TWalker {
public:
    TWalker(const TSearchCriteria& criteria, const TMountTable& mounts, TSearchSink& sink,
            const std::atomic<bool>& cancel)
        : FCriteria(criteria), FMounts(mounts), FSink(sink), FCancel(cancel), FMask(criteria.masks)
    {
    }

    TSearchEnd Run()
    {
        for (const QString& folder : FCriteria.folders) {
            // Empty entries are skipped, and a folder that cannot be opened still counts as done;
            // only cancellation stops the remaining folders.
            if (!folder.isEmpty() && WalkTree(QFile::encodeName(folder).toStdString()) == TSearchEnd::Cancelled) {
                return TSearchEnd::Cancelled;
            }
        }
        return TSearchEnd::Completed;
    }

private:
    bool Cancelled() const { return FCancel.load(std::memory_order_relaxed); }

    // Depth first with a stack of its own; the folders below a folder are
    // taken in the order the folder lists them.
    TSearchEnd WalkTree(const std::string& top)
    {
        std::vector<TPendingFolder> pending{{top, 0}};
        dev_t topDevice = 0;
        // Only the first folder popped is the top: its path may be a symbolic link, and it sets
        // topDevice for MayEnter.
        bool atTop = true;
        while (!pending.empty()) {
            if (Cancelled()) {
                return TSearchEnd::Cancelled;
            }
            TPendingFolder folder = std::move(pending.back());
            pending.pop_back();
            TFd fd = OpenFolder(folder.path, atTop);
            struct stat info {};
            if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0) {
                // A folder that cannot be opened or examined is passed over, and atTop is cleared
                // so that later folders are not taken for the top.
                atTop = false;
                continue;
            }
            if (atTop) {
                topDevice = info.st_dev;
            } else if (!MayEnter(folder, info.st_dev, topDevice)) {
                continue;
            }
            atTop = false;
            const std::size_t firstChild = pending.size();
            if (ReadFolder(std::move(fd), folder.path, info.st_dev, pending) == TSearchEnd::Cancelled) {
                return TSearchEnd::Cancelled;
            }
            // Children were pushed in listing order, and reversing them puts the first one listed
            // on top of the stack: a, b, c become c, b, a, so a is popped next.
            std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(firstChild), pending.end());
        }
        return TSearchEnd::Completed;
    }

    bool MayEnter(const TPendingFolder& folder, dev_t device, dev_t topDevice) const
    {
        // With no crossing, a folder must be on the top folder's device and must not be a mount
        // point itself.
        if (FCriteria.mountCrossing == TMountCrossing::None) {
            // A bind mount keeps the device number, so mount points are also known by name.
            return device == topDevice && !FMounts.IsMountPoint(folder.path);
        }
        // Any other mode enters a folder on its parent's device, or one on another device that the
        // mount table does not list as pseudo.
        return device == folder.parentDevice || !FMounts.IsPseudoDevice(device);
    }

    TSearchEnd ReadFolder(TFd fd, const std::string& path, dev_t device, std::vector<TPendingFolder>& pending)
    {
        DIR* listing = ::fdopendir(fd.Get());
        if (listing == nullptr) {
            return TSearchEnd::Completed;
        }
        // Once fdopendir succeeds, the listing owns the descriptor and closedir closes it; if it
        // fails, TFd still owns the descriptor and closes it.
        fd.Release();
        const int folderFd = ::dirfd(listing);
        FSink.EnterFolder(QFile::decodeName(path.c_str()));
        unsigned sincePoll = 0;
        while (const dirent* entry = ::readdir(listing)) {
            if (Cancelled()) {
                ::closedir(listing);
                return TSearchEnd::Cancelled;
            }
            // Every 4096 entries the sink gets a chance to post what it holds, even when nothing
            // has matched.
            if (++sincePoll == 4096) {
                sincePoll = 0;
                FSink.Poll();
            }
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
                continue;
            }
            unsigned char type = entry->d_type;
            // Some file systems leave the type unknown, so the entry is examined without following
            // a link; anything other than a folder or a link is treated as a regular file.
            if (type == DT_UNKNOWN) {
                struct stat info {};
                if (::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                    continue;
                }
                type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
            }
            if (type == DT_DIR) {
                if (FCriteria.searchSubFolders) {
                    // Subfolders carry this folder's device as their parent device.
                    pending.push_back({JoinPath(path, name), device});
                }
                continue;
            }
            if ((type == DT_REG || type == DT_LNK) && FMask.Matches(name)) {
                ReportIfMatching(folderFd, path, name);
            }
        }
        ::closedir(listing);
        return TSearchEnd::Completed;
    }

    void ReportIfMatching(int folderFd, const std::string& path, const char* name)
    {
        // Follows a symbolic link: a link to a file stands for that file, a
        // link to a folder or to nothing is no file.
        struct statx info {};
        if (::statx(folderFd, name, AT_STATX_SYNC_AS_STAT,
                    STATX_TYPE | STATX_SIZE | STATX_ATIME | STATX_MTIME | STATX_CTIME | STATX_BTIME, &info) != 0 ||
            !S_ISREG(info.stx_mode)) {
            return;
        }
        // A limit of 0 means no limit, and both limits are inclusive.
        if ((FCriteria.minSize != 0 && info.stx_size < FCriteria.minSize) ||
            (FCriteria.maxSize != 0 && info.stx_size > FCriteria.maxSize)) {
            return;
        }
        TFileAttributes attributes;
        if (name[0] == '.') {
            attributes |= TFileAttribute::Hidden;
        }
        // Read-only: the user may not write it, or its mode lets nobody write it
        // (which also marks a file read-only for the administrator, who may write anything).
        if ((info.stx_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::faccessat(folderFd, name, W_OK, AT_EACCESS) != 0) {
            attributes |= TFileAttribute::ReadOnly;
        }
        // Every required attribute must be present; extra attributes do not exclude the file.
        if (FCriteria.requiredAttributes && (attributes & *FCriteria.requiredAttributes) != *FCriteria.requiredAttributes) {
            return;
        }
        TFoundFile file;
        // Uses the birth time when the file system reports it, and otherwise the status-change
        // time.
        file.created = ToDateTime((info.stx_mask & STATX_BTIME) != 0 ? info.stx_btime : info.stx_ctime);
        file.lastAccessed = ToDateTime(info.stx_atime);
        file.lastModified = ToDateTime(info.stx_mtime);
        // Each date bound excludes a file whose time equals it, so only later times pass.
        if ((FCriteria.createdAfter && file.created <= *FCriteria.createdAfter) ||
            (FCriteria.accessedAfter && file.lastAccessed <= *FCriteria.accessedAfter) ||
            (FCriteria.modifiedAfter && file.lastModified <= *FCriteria.modifiedAfter)) {
            return;
        }
        file.folder = QFile::decodeName(path.c_str());
        file.name = QFile::decodeName(name);
        file.size = info.stx_size;
        file.attributes = attributes;
        FSink.FoundFile(std::move(file));
    }

    const TSearchCriteria& FCriteria;
    const TMountTable& FMounts;
    TSearchSink& FSink;
    const std::atomic<bool>& FCancel;
    TNameMask FMask;
};

}  // namespace

QString TFoundFile::FullPath() const
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

TSearchEnd WalkFolders(const TSearchCriteria& criteria, const TMountTable& mounts, TSearchSink& sink,
                       const std::atomic<bool>& cancel)
{
    return TWalker(criteria, mounts, sink, cancel).Run();
}
