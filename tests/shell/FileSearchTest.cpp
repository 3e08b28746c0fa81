// The file search engine on temporary trees: names, sizes, times and
// attributes, links and loops, unreadable and vanishing folders, cancellation,
// a tree deeper than any path the system opens in one call, the mount table,
// and the thread that hands the events to the user-interface thread in order.
#include "FileSearch.h"
#include "FolderWalker.h"
#include "MountTable.h"
#include "SearchResultModel.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <fcntl.h>
#include <functional>
#include <sys/fsuid.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Creates any missing parent folders, then a file of exactly `size` bytes. A failed QVERIFY
// returns from this helper only, not from the calling test.
void WriteBytes(const QString& path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.resize(size);
}

// Sets the last-modified and last-accessed times of `path` to `daysAgo` days ago.
void AgeFile(const QString& path, int daysAgo)
{
    // 86400 seconds make a day, and the LL suffix keeps the product 64-bit; 10 days ago is 864000
    // seconds before now, with zero nanoseconds.
    const timespec when{QDateTime::currentSecsSinceEpoch() - daysAgo * 86400LL, 0};
    // The first entry is the access time and the second the modification time; flags 0 follows a
    // link to its target.
    const timespec times[2] = {when, when};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Records what a walk reports; `onFile` may act while the walk runs.
class TRecordingSink final : public TSearchSink {
public:
    // Each folder the walk entered, in the order it reported them.
    QStringList folders;
    QList<TFoundFile> files;
    // Called after each file has been stored, so `files.size()` already counts the file being
    // reported.
    std::function<void(const TFoundFile&)> onFile;

    void EnterFolder(const QString& folder) override { folders << folder; }
    void FoundFile(TFoundFile file) override
    {
        // Stored before `onFile` runs; the counting in cancellationBetweenFiles depends on this
        // order.
        files << file;
        if (onFile) {
            onFile(files.back());
        }
    }
    // Paths relative to `base`, sorted.
    QStringList Relative(const QString& base) const
    {
        // Paths relative to the temporary folder keep the expected lists free of its random name,
        // and sorting makes the comparison independent of walk order.
        QStringList paths;
        for (const TFoundFile& file : files) {
            paths << QDir(base).relativeFilePath(file.FullPath());
        }
        paths.sort();
        return paths;
    }
};

}  // namespace

// `init` runs before every test and every data row, so each one starts in an empty temporary tree.
class FileSearchTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void namesMatch_data();
    void namesMatch();
    void sizeBoundsInBytes();
    void timesAfterTheThreshold();
    void attributes_data();
    void attributes();
    void linksAreNeverFollowedIntoFolders();
    void unreadableFolderIsPassedOver();
    void vanishingFilesAndFolders();
    void cancellationBetweenFiles();
    void treeDeeperThanAnyPath();
    void localDrivesOfAMountTable();
    void mountPointsAreNotEnteredWhenWalkingEachDisk();
    void threadDeliversInOrder();
    void cancelledThread();
    void resultsListEachPathOnce();

private:
    // The default `cancel` is a temporary atomic that is never set; it lives until the call that
    // uses it has finished.
    TRecordingSink Walk(TSearchCriteria criteria, const std::atomic<bool>& cancel = std::atomic<bool>(false));
    QString Path(const QString& relative) const { return FDir->filePath(relative); }

    // Held by pointer so that `init` can replace it; the previous folder is deleted when the
    // pointer is reset.
    std::unique_ptr<QTemporaryDir> FDir;
};

void FileSearchTest::init() { FDir = std::make_unique<QTemporaryDir>(); }

TRecordingSink FileSearchTest::Walk(TSearchCriteria criteria, const std::atomic<bool>& cancel)
{
    // Empty criteria walk the temporary folder for "*.psd" names, which is what `Walk({})` relies
    // on.
    if (criteria.folders.isEmpty()) {
        criteria.folders = {FDir->path()};
    }
    if (criteria.masks.isEmpty()) {
        criteria.masks = {QStringLiteral("*.psd")};
    }
    TRecordingSink sink;
    // The real mount table of the running system is read on every walk.
    WalkFolders(criteria, TMountTable::Read(), sink, cancel);
    return sink;
}

void FileSearchTest::namesMatch_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("subFolders");
    QTest::addColumn<QStringList>("expected");
    // The expected lists show that names starting with a dot are found and that case is ignored.
    // "link.psd", a link to a file, counts as a file; "folder.psd" does not.
    const QStringList allPsd{".hidden.psd", "A.PSD", "b.Psd", "c.psd", "link.psd", "sub/d.psd", "sub/deeper/e.psd"};
    QTest::newRow("letter case ignored, sub-folders") << "*.psd" << true << allPsd;
    QTest::newRow("this folder only") << "*.psd" << false
                                      << QStringList{".hidden.psd", "A.PSD", "b.Psd", "c.psd", "link.psd"};
    // "*.*" also matches "noextension", a name with no dot at all. "sub" is a folder, so it is not
    // listed.
    QTest::newRow("*.* is every name") << "*.*" << false
                                       << QStringList{".hidden.psd", "A.PSD", "b.Psd", "c.psd", "link.psd",
                                                      "noextension", "notes.txt", "target.dat"};
    // "?" stands for exactly one character, and ";" separates several masks in one string.
    QTest::newRow("? and a list") << "?.psd;*.txt" << false << QStringList{"A.PSD", "b.Psd", "c.psd", "notes.txt"};
}

void FileSearchTest::namesMatch()
{
    QFETCH(QString, mask);
    QFETCH(bool, subFolders);
    QFETCH(QStringList, expected);
    for (const char* name : {"A.PSD", "b.Psd", "c.psd", ".hidden.psd", "notes.txt", "noextension", "sub/d.psd",
                             "sub/deeper/e.psd", "target.dat"}) {
        WriteBytes(Path(QString::fromLatin1(name)), 10);
    }
    QDir().mkpath(Path(QStringLiteral("folder.psd")));  // a folder is no file, whatever its name
    // The link points to a file outside the masks, yet it is reported under its own name.
    QVERIFY(QFile::link(Path(QStringLiteral("target.dat")), Path(QStringLiteral("link.psd"))));

    TSearchCriteria criteria;
    criteria.masks = {mask};
    criteria.searchSubFolders = subFolders;
    QCOMPARE(Walk(criteria).Relative(FDir->path()), expected);
}

void FileSearchTest::sizeBoundsInBytes()
{
    // One byte on each side of the bound: 10239 is below the minimum, 10240 meets both bounds, and
    // 10241 is above the maximum.
    WriteBytes(Path(QStringLiteral("below.psd")), 10239);
    WriteBytes(Path(QStringLiteral("exact.psd")), 10240);
    WriteBytes(Path(QStringLiteral("above.psd")), 10241);
    TSearchCriteria criteria;
    criteria.minSize = 10240;
    criteria.maxSize = 10240;
    // Both bounds are inclusive, so with minimum and maximum equal to 10240 only the exact file is
    // found.
    const TRecordingSink exact = Walk(criteria);
    QCOMPARE(exact.Relative(FDir->path()), QStringList{"exact.psd"});
    QCOMPARE(exact.files.front().size, 10240u);
    criteria.maxSize = 0;  // no upper bound
    // With no upper bound the minimum still drops "below.psd".
    QCOMPARE(Walk(criteria).Relative(FDir->path()), (QStringList{"above.psd", "exact.psd"}));
}

void FileSearchTest::timesAfterTheThreshold()
{
    WriteBytes(Path(QStringLiteral("old.psd")), 1);
    WriteBytes(Path(QStringLiteral("new.psd")), 1);
    // Sets both times of "old.psd" to ten days back; "new.psd" keeps the current time, so a
    // threshold five days back separates the two files by either time.
    AgeFile(Path(QStringLiteral("old.psd")), 10);
    TSearchCriteria criteria;
    criteria.modifiedAfter = QDateTime::currentDateTime().addDays(-5);
    QCOMPARE(Walk(criteria).Relative(FDir->path()), QStringList{"new.psd"});
    criteria.modifiedAfter.reset();
    criteria.accessedAfter = QDateTime::currentDateTime().addDays(-5);
    QCOMPARE(Walk(criteria).Relative(FDir->path()), QStringList{"new.psd"});

    // Created after a moment: only what came into being later.
    criteria.accessedAfter.reset();
    // The pauses put clearly measurable time on both sides of the threshold, so the files made
    // earlier are older and "newest.psd" is newer.
    QTest::qWait(20);
    criteria.createdAfter = QDateTime::currentDateTime();
    QTest::qWait(20);
    WriteBytes(Path(QStringLiteral("newest.psd")), 1);
    QCOMPARE(Walk(criteria).Relative(FDir->path()), QStringList{"newest.psd"});
}

void FileSearchTest::attributes_data()
{
    QTest::addColumn<int>("required");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("none asked") << 0 << QStringList{".hidden.psd", "plain.psd", "readonly.psd"};
    QTest::newRow("read-only") << int(TFileAttribute::ReadOnly) << QStringList{"readonly.psd"};
    QTest::newRow("hidden") << int(TFileAttribute::Hidden) << QStringList{".hidden.psd"};
    // Every attribute asked for must be present; no file is both read-only and hidden, so the
    // result is empty.
    QTest::newRow("read-only and hidden") << int(TFileAttribute::ReadOnly | TFileAttribute::Hidden) << QStringList{};
    // None of these files has the system or the archive attribute.
    QTest::newRow("system") << int(TFileAttribute::System) << QStringList{};
    QTest::newRow("archive") << int(TFileAttribute::Archive) << QStringList{};
}

void FileSearchTest::attributes()
{
    QFETCH(int, required);
    QFETCH(QStringList, expected);
    for (const char* name : {"plain.psd", "readonly.psd", ".hidden.psd"}) {
        WriteBytes(Path(QString::fromLatin1(name)), 1);
    }
    // The file becomes read-only by losing its owner write permission. ".hidden.psd" is hidden by
    // its leading dot.
    QVERIFY(QFile::setPermissions(Path(QStringLiteral("readonly.psd")), QFile::ReadOwner | QFile::ReadGroup));
    TSearchCriteria criteria;
    criteria.requiredAttributes = TFileAttributes(required);
    QCOMPARE(Walk(criteria).Relative(FDir->path()), expected);
}

void FileSearchTest::linksAreNeverFollowedIntoFolders()
{
    WriteBytes(Path(QStringLiteral("a/b.psd")), 1);
    // A link to the top folder would make an endless loop if the walk followed links into folders.
    QVERIFY(QFile::link(FDir->path(), Path(QStringLiteral("a/loop"))));        // back to the top: a loop
    QVERIFY(QFile::link(Path(QStringLiteral("a")), Path(QStringLiteral("also-a.psd"))));  // a folder by a file's name
    QVERIFY(QFile::link(Path(QStringLiteral("missing")), Path(QStringLiteral("dangling.psd"))));
    // Neither the link to a folder with a ".psd" name nor the dangling link is reported as a file,
    // and the loop is not entered.
    const TRecordingSink sink = Walk({});
    QCOMPARE(sink.Relative(FDir->path()), QStringList{"a/b.psd"});
    QCOMPARE(sink.folders.size(), 2);  // the top and "a"

    // The folder the user names may itself be a link.
    TSearchCriteria criteria;
    // A link given as a starting folder is followed, reaching "a" and its one file.
    criteria.folders = {Path(QStringLiteral("also-a.psd"))};
    QCOMPARE(Walk(criteria).files.size(), 1);
}

void FileSearchTest::unreadableFolderIsPassedOver()
{
    WriteBytes(Path(QStringLiteral("open/a.psd")), 1);
    WriteBytes(Path(QStringLiteral("locked/b.psd")), 1);
    WriteBytes(Path(QStringLiteral("z.psd")), 1);
    // The top folder and "open" must be readable and enterable by others, so that the unprivileged
    // identity below can walk them. "locked" cannot even be read by its owner.
    QVERIFY(QFile::setPermissions(FDir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                    QFile::ReadOther | QFile::ExeOther));
    QVERIFY(QFile::setPermissions(Path(QStringLiteral("open")), QFile::ReadOther | QFile::ExeOther | QFile::ReadOwner |
                                                                    QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QFile::setPermissions(Path(QStringLiteral("locked")), QFile::WriteOwner));
    // The administrator reads any folder; walk as an unprivileged user then.
    // The file-system identity belongs to this thread alone.
    const bool administrator = ::geteuid() == 0;
    // The group is changed first, while the thread still has the privilege to do it; on the way
    // back the user comes first and the group follows.
    if (administrator) {
        ::setfsgid(65534);
        ::setfsuid(65534);
    }
    const TRecordingSink sink = Walk({});
    if (administrator) {
        ::setfsuid(0);
        ::setfsgid(0);
    }
    // Without read and enter permission on "locked", its contents could not be deleted when the
    // temporary folder is cleaned up.
    QVERIFY(QFile::setPermissions(Path(QStringLiteral("locked")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The unreadable folder is skipped, and the walk goes on to "z.psd", which comes after it.
    QCOMPARE(sink.Relative(FDir->path()), (QStringList{"open/a.psd", "z.psd"}));
}

void FileSearchTest::vanishingFilesAndFolders()
{
    // Fifty files and fifty folders, so most of what the walk has already listed is gone by the
    // time it gets to it.
    for (int i = 0; i < 50; ++i) {
        WriteBytes(Path(QStringLiteral("f%1.psd").arg(i)), 1);
        WriteBytes(Path(QStringLiteral("gone%1/g.psd").arg(i)), 1);
    }
    // At the first file found, everything else of the tree goes away, while
    // the walk still holds the names it has listed.
    TRecordingSink sink;
    sink.onFile = [this](const TFoundFile& first) {
        for (const QFileInfo& entry : QDir(FDir->path()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            // Everything except the first file found is deleted, whether file or folder.
            if (entry.filePath() != first.FullPath()) {
                entry.isDir() ? (void)QDir(entry.filePath()).removeRecursively() : (void)QFile::remove(entry.filePath());
            }
        }
    };
    TSearchCriteria criteria;
    criteria.masks = {QStringLiteral("*.psd")};
    criteria.folders = {FDir->path()};
    const std::atomic<bool> cancel(false);
    // Entries that vanished during the walk do not turn it into a failure; it still completes.
    QCOMPARE(WalkFolders(criteria, TMountTable::Read(), sink, cancel), TSearchEnd::Completed);
    QCOMPARE(sink.files.size(), 1);
    // Only the top folder is entered; the deleted "gone" folders are skipped.
    QCOMPARE(sink.folders.size(), 1);
}

void FileSearchTest::cancellationBetweenFiles()
{
    for (int i = 0; i < 20; ++i) {
        WriteBytes(Path(QStringLiteral("f%1.psd").arg(i)), 1);
    }
    std::atomic<bool> cancel(false);
    TRecordingSink sink;
    sink.onFile = [&](const TFoundFile&) {
        // Cancellation is asked for while the third file is being reported, and no fourth file
        // follows it.
        if (sink.files.size() == 3) {
            cancel = true;
        }
    };
    TSearchCriteria criteria;
    criteria.masks = {QStringLiteral("*.psd")};
    // The same folder listed twice provides far more than three files, so only cancellation can
    // stop the walk at three.
    criteria.folders = {FDir->path(), FDir->path()};
    QCOMPARE(WalkFolders(criteria, TMountTable::Read(), sink, cancel), TSearchEnd::Cancelled);
    QCOMPARE(sink.files.size(), 3);
}

void FileSearchTest::treeDeeperThanAnyPath()
{
    // 3000 levels: a path of 6000 characters, beyond what one system call
    // takes, and deeper than a recursive walk would care to go.
    constexpr int kDepth = 3000;
    // The tree is built level by level through open folder handles, because its full path would be
    // too long for one call.
    int fd = ::open(QFile::encodeName(FDir->path()).constData(), O_RDONLY | O_DIRECTORY);
    // The loop stops early if a folder cannot be opened, and the check after it then fails.
    for (int level = 0; level < kDepth && fd >= 0; ++level) {
        QCOMPARE(::mkdirat(fd, "d", 0700), 0);
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    QVERIFY(fd >= 0);
    const int file = ::openat(fd, "bottom.psd", O_WRONLY | O_CREAT, 0600);
    QVERIFY(file >= 0);
    ::close(file);
    ::close(fd);

    const TRecordingSink sink = Walk({});
    QCOMPARE(sink.files.size(), 1);
    QCOMPARE(sink.files.front().name, QStringLiteral("bottom.psd"));
    // Each level adds "/d", which is two characters: 3000 levels put 6000 characters after the
    // temporary folder's path.
    QCOMPARE(sink.files.front().folder.size(), FDir->path().size() + 2 * kDepth);
    // One folder entered for the top and one for each of the 3000 levels.
    QCOMPARE(sink.folders.size(), kDepth + 1);
    // QDir cannot remove what it cannot reach by path; rm works level by level.
    QCOMPARE(QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), Path(QStringLiteral("d"))}), 0);
}

void FileSearchTest::localDrivesOfAMountTable()
{
    for (const char* folder : {"home", "srv-home", "data", "data-sub", "proc", "run", "tmp", "nas", "snap", "merged"}) {
        QDir().mkpath(Path(QString::fromLatin1(folder)));
    }
    // "hosts" is a plain file so that a mount of a file can be placed on it.
    WriteBytes(Path(QStringLiteral("hosts")), 1);
    const QByteArray base = QFile::encodeName(FDir->path());
    // Lines follow the mountinfo layout: id, parent id, major:minor device, root inside the file
    // system, mount point, options, "-", file-system type, source and super options.
    QByteArray table =
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 0:21 / @/proc rw - proc proc rw\n"
        "3 1 0:22 / @/run rw - tmpfs tmpfs rw\n"
        "4 1 0:23 / @/tmp rw - tmpfs tmpfs rw\n"
        "5 1 8:2 / @/home rw - ext4 /dev/sda2 rw\n"
        "6 1 8:2 / @/srv-home rw - ext4 /dev/sda2 rw\n"      // the same disk shown twice
        "7 1 8:3 /sub @/data-sub rw - ext4 /dev/sda3 rw\n"   // a folder of the next disk, listed first
        "8 1 8:3 / @/data rw - ext4 /dev/sda3 rw\n"
        "9 1 0:40 / @/nas rw - nfs4 server:/export rw\n"
        "10 1 7:0 / @/snap rw - squashfs /dev/loop0 ro\n"
        "11 1 0:41 / @/merged rw - overlay overlay rw\n"
        "12 1 8:4 /etc/hosts @/hosts rw - ext4 /dev/sda4 rw\n";  // a file, not a folder
    // Each "@" becomes the temporary folder, so every mount point is an existing path under it.
    table.replace("@", base);
    QFile file(Path(QStringLiteral("mountinfo")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(table);
    file.close();

    const TMountTable mounts = TMountTable::FromFile(file.fileName());
    // According to the expected list, the pseudo file systems, the repeated disk 8:2, network,
    // squashfs, the file mount and "data-sub" are left out. "data" is kept for disk 8:3, with its
    // root "/", even though it is listed after "data-sub"; the overlay counts as a local drive.
    QCOMPARE(mounts.LocalDriveRoots(),
             (QStringList{"/", Path(QStringLiteral("data")), Path(QStringLiteral("home")), Path(QStringLiteral("merged"))}));
    QVERIFY(mounts.IsPseudoDevice(makedev(0, 21)));
    QVERIFY(mounts.IsPseudoDevice(makedev(0, 23)));
    QVERIFY(!mounts.IsPseudoDevice(makedev(8, 2)));
    // The overlay has major number 0, as proc does, yet it is not counted as a pseudo device.
    QVERIFY(!mounts.IsPseudoDevice(makedev(0, 41)));
    // Being left out of the local drives does not stop the network mount from being a mount point;
    // the temporary folder itself is not one.
    QVERIFY(mounts.IsMountPoint(QFile::encodeName(Path(QStringLiteral("nas"))).toStdString()));
    QVERIFY(!mounts.IsMountPoint(base.toStdString()));
}

void FileSearchTest::mountPointsAreNotEnteredWhenWalkingEachDisk()
{
    WriteBytes(Path(QStringLiteral("a.psd")), 1);
    WriteBytes(Path(QStringLiteral("mounted/b.psd")), 1);
    // "mounted" is a mount point of the same disk (a bind mount keeps the device).
    QFile file(Path(QStringLiteral("mountinfo")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A single table line makes "mounted" a mount point on device 8:1.
    file.write("1 0 8:1 / " + QFile::encodeName(Path(QStringLiteral("mounted"))) + " rw - ext4 /dev/sda1 rw\n");
    file.close();
    const TMountTable mounts = TMountTable::FromFile(file.fileName());

    TSearchCriteria criteria;
    criteria.masks = {QStringLiteral("*.psd")};
    criteria.folders = {FDir->path()};
    criteria.mountCrossing = TMountCrossing::None;
    const std::atomic<bool> cancel(false);
    TRecordingSink eachDisk;
    WalkFolders(criteria, mounts, eachDisk, cancel);
    // With no crossing, "mounted" is not entered even though it is on the same disk, so its table
    // entry alone decides.
    QCOMPARE(eachDisk.Relative(FDir->path()), QStringList{"a.psd"});
    criteria.mountCrossing = TMountCrossing::AllButPseudo;
    TRecordingSink across;
    WalkFolders(criteria, mounts, across, cancel);
    // AllButPseudo crosses into the mounted folder.
    QCOMPARE(across.Relative(FDir->path()), (QStringList{"a.psd", "mounted/b.psd"}));
}

void FileSearchTest::threadDeliversInOrder()
{
    // Enough files for several batches.
    for (int folder = 0; folder < 4; ++folder) {
        // Four folders of 400 files each, 1600 files in all.
        for (int i = 0; i < 400; ++i) {
            WriteBytes(Path(QStringLiteral("f%1/x%2.psd").arg(folder).arg(i)), 1);
        }
    }
    TFileSearch search;
    QStringList order;  // "F <folder>" or the file's folder, as the signals come
    int files = 0;
    QList<QThread*> threads;
    connect(&search, &TFileSearch::FolderEntered, this, [&](const QString& folder) {
        order << QStringLiteral("F ") + folder;
        threads << QThread::currentThread();
    });
    connect(&search, &TFileSearch::FilesFound, this, [&](const QList<TFoundFile>& found) {
        for (const TFoundFile& file : found) {
            // Each batch of files arrives after its folder's entry signal and before the next
            // folder's signal.
            QVERIFY(order.last() == QStringLiteral("F ") + file.folder);
            ++files;
        }
        threads << QThread::currentThread();
    });
    QSignalSpy ended(&search, &TFileSearch::Ended);
    TSearchCriteria criteria;
    criteria.masks = {QStringLiteral("*.psd")};
    criteria.folders = {FDir->path()};
    QVERIFY(search.Start(criteria));
    QVERIFY(search.IsRunning());
    // A second Start is refused while a search is still running.
    QVERIFY(!search.Start(criteria));  // one at a time
    QVERIFY(ended.wait(10000));
    QVERIFY(!search.IsRunning());
    QCOMPARE(ended.front().front().value<TSearchEnd>(), TSearchEnd::Completed);
    QCOMPARE(files, 1600);
    // The top folder plus the four subfolders.
    QCOMPARE(order.size(), 5);
    // Every signal was handled on the test's own thread, not on the thread that walks the folders.
    QCOMPARE(threads.count(QThread::currentThread()), threads.size());
}

void FileSearchTest::cancelledThread()
{
    for (int i = 0; i < 2000; ++i) {
        // `i % 200` reuses each folder ten times with the same file name, so the tree holds 200
        // folders with one file each.
        WriteBytes(Path(QStringLiteral("f%1/x.psd").arg(i % 200)), 1);
    }
    TFileSearch search;
    QSignalSpy ended(&search, &TFileSearch::Ended);
    TSearchCriteria criteria;
    criteria.masks = {QStringLiteral("*.psd")};
    criteria.folders = {FDir->path()};
    QVERIFY(search.Start(criteria));
    // Cancelled right after starting; the search still ends with an Ended signal that reports
    // Cancelled.
    search.Cancel();
    QVERIFY(ended.wait(10000));
    QCOMPARE(ended.front().front().value<TSearchEnd>(), TSearchEnd::Cancelled);
    // Start is accepted again once the previous search has ended, and the spy's last entry is that
    // of this second run.
    QVERIFY(search.Start(criteria));  // a new search once the last one ended
    QVERIFY(ended.wait(10000));
    QCOMPARE(ended.back().front().value<TSearchEnd>(), TSearchEnd::Completed);
}

void FileSearchTest::resultsListEachPathOnce()
{
    const auto file = [](const char* folder, const char* name) {
        TFoundFile found;
        found.folder = QString::fromLatin1(folder);
        found.name = QString::fromLatin1(name);
        return found;
    };
    TSearchResultModel results;
    // The second, identical x.psd in the same call is skipped, so two of three are added; "/" with
    // "y.psd" gives "/y.psd".
    QCOMPARE(results.AppendNew({file("/a", "x.psd"), file("/a", "x.psd"), file("/", "y.psd")}), 2);
    QCOMPARE(results.AppendNew({file("/a", "x.psd"), file("/a", "X.psd")}), 1);  // names differ in case: two files
    QCOMPARE(results.rowCount(), 3);
    // Rows keep the order in which they were added, so row 1 is the second file added.
    QCOMPARE(results.File(1).FullPath(), QStringLiteral("/y.psd"));
    results.Clear();
    // After Clear, a path that was listed before counts as new again.
    QCOMPARE(results.AppendNew({file("/a", "x.psd")}), 1);
}

QTEST_GUILESS_MAIN(FileSearchTest)
#include "FileSearchTest.moc"
