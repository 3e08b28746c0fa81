// Prints the time of the file search on a tree of 200000 files in 2000
// folders (5% of them ".psd"), next to `find DIR -iname '*.psd'` on the same
// tree, and the time the search window (offscreen) takes to list the results.
//
//   tessel-search-bench [--workdir DIR] [--runs N]
//
// The tree is made once under the work folder and kept for later runs. Every
// figure is the best of N runs with the tree in the page cache (a first run of
// each is not counted), so that the figures compare walking, not the disk.
#include "FileSearch.h"
#include "ScriptedDialogs.h"
#include "SearchForm.h"
#include "ShellFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kTopFolders = 40;
constexpr int kFoldersEach = 50;    // 2000 folders in all
constexpr int kFilesPerFolder = 100;  // 200000 files
constexpr int kPsdEvery = 20;         // 5%

bool MakeTree(const QString& root)
{
    const QString done = root + QStringLiteral("/.complete");
    if (QFile::exists(done)) {
        return true;
    }
    QDir(root).removeRecursively();
    std::fprintf(stderr, "making %d files in %d folders under %s ...\n", kTopFolders * kFoldersEach * kFilesPerFolder,
                 kTopFolders * kFoldersEach, qPrintable(root));
    int file = 0;
    for (int top = 0; top < kTopFolders; ++top) {
        for (int sub = 0; sub < kFoldersEach; ++sub) {
            const QString folder = QStringLiteral("%1/t%2/s%3").arg(root).arg(top).arg(sub);
            if (!QDir().mkpath(folder)) {
                return false;
            }
            for (int i = 0; i < kFilesPerFolder; ++i, ++file) {
                const QString name = file % kPsdEvery == 0 ? QStringLiteral("/image%1.PSD") : QStringLiteral("/data%1.bin");
                QFile f(folder + name.arg(file));
                if (!f.open(QIODevice::WriteOnly)) {
                    return false;
                }
            }
        }
    }
    QFile marker(done);
    return marker.open(QIODevice::WriteOnly);
}

// Best of `runs` timed runs after one untimed run, in seconds.
double Best(int runs, const std::function<void()>& run)
{
    run();
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QString workdir = QDir::temp().filePath(QStringLiteral("tessel-search-bench"));
    int runs = 3;
    const QStringList arguments = application.arguments();
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--workdir")) {
            workdir = arguments[i + 1];
        } else if (arguments[i] == QLatin1String("--runs")) {
            runs = std::max(1, arguments[i + 1].toInt());
        }
    }
    const QString tree = workdir + QStringLiteral("/tree");
    if (!MakeTree(tree)) {
        std::fprintf(stderr, "cannot make the tree under %s\n", qPrintable(tree));
        return 1;
    }
    LoadEnglishTexts();
    TScriptedDialogs dialogs;  // answers the box at the end of each search
    TDialogsOverride use(dialogs);

    int engineFound = 0;
    const double engine = Best(runs, [&] {
        TFileSearch search;
        TSearchCriteria criteria;
        criteria.masks = {QStringLiteral("*.psd")};
        criteria.folders = {tree};
        engineFound = 0;
        QObject::connect(&search, &TFileSearch::FilesFound,
                         [&](const QList<TFoundFile>& files) { engineFound += static_cast<int>(files.size()); });
        QEventLoop loop;
        QObject::connect(&search, &TFileSearch::Ended, &loop, &QEventLoop::quit);
        search.Start(criteria);
        loop.exec();
    });

    const double find = Best(runs, [&] {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("find"), {tree, QStringLiteral("-iname"), QStringLiteral("*.psd")});
        process.waitForFinished(-1);
    });

    int listed = 0;
    TSearchForm window;
    window.show();
    const double listing = Best(runs, [&] {
        window.cmbDirectory->setEditText(tree);
        window.btnSearch->click();
        while (window.InSearch()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        QCoreApplication::processEvents();  // the last layout and paint of the list
        listed = window.fl->model()->rowCount();
    });

    std::printf("tree: %d files in %d folders, %d of them .psd\n", kTopFolders * kFoldersEach * kFilesPerFolder,
                kTopFolders * kFoldersEach, kTopFolders * kFoldersEach * kFilesPerFolder / kPsdEvery);
    std::printf("search engine (thread, events delivered): %.3f s, %d files found (%.2f x find)\n", engine, engineFound,
                engine / find);
    std::printf("find DIR -iname '*.psd':                 %.3f s\n", find);
    std::printf("search window, offscreen, listing:       %.3f s, %d rows (%.2f x find)\n", listing, listed,
                listing / find);
    return engineFound == listed ? 0 : 1;
}
