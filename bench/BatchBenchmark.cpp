// Speed of the batch repair: COUNT small damaged documents made from the
// sample documents, repaired once through the desktop program's batch flow
// (offscreen, real engine, the summary box answered by script) and once by
// `tessel repair` given all COUNT sources, each into its own folder beside
// its source. Prints both times, their ratio, the files each wrote, and the
// longest time the window went without handling its events during the batch.
// Usage: tessel-batch-bench CORPUS_FOLDER [COUNT]   (COUNT: 1000 by default)
#include "OffscreenPlatform.h"
#include "ScriptedDialogs.h"
#include "ShellFixture.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr qint64 kLargestSample = 64 * 1024;

// The sample documents small enough for a batch of many, by name.
QStringList SmallSamples(const QString& folder)
{
    QStringList samples;
    for (const QFileInfo& file : QDir(folder).entryInfoList({QStringLiteral("*.psd")}, QDir::Files, QDir::Name)) {
        if (file.size() <= kLargestSample) {
            samples << file.filePath();
        }
    }
    return samples;
}

// A sample damaged as a failing disk and a careless copy damage files: 333
// bytes of other data in front and a zeroed 512-byte sector in the middle.
QByteArray Damaged(const QByteArray& sample, int seed)
{
    QByteArray bytes(333, '\0');
    for (int i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>((static_cast<unsigned>(i + seed) * 2654435761u) >> 13);
    }
    bytes += sample;
    const qsizetype sector = (bytes.size() / 2) & ~qsizetype{511};
    std::fill(bytes.begin() + sector, bytes.begin() + qMin(sector + 512, bytes.size()), '\0');
    return bytes;
}

// Writes `count` damaged documents into `folder`; returns their paths.
QStringList WriteDocuments(const QStringList& samples, int count, const QString& folder)
{
    QDir().mkpath(folder);
    QList<QByteArray> contents;
    for (const QString& sample : samples) {
        QFile file(sample);
        file.open(QIODevice::ReadOnly);
        contents << file.readAll();
    }
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/doc%1.psd").arg(i, 4, 10, QLatin1Char('0'));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(Damaged(contents[i % contents.size()], i));
        paths << path;
    }
    return paths;
}

// Processor time (user and system) of this process's threads, or of its
// ended children, in seconds: unlike the clock, it does not count waiting
// for a processor that other programs keep busy.
double ProcessorSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int CountWrittenFiles(const QString& folder)
{
    int files = 0;
    for (QDirIterator it(folder, {QStringLiteral("*.psd")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        it.next();
        files += it.fileInfo().absolutePath().endsWith(QStringLiteral("_recovered"));
    }
    return files;
}

}  // namespace

int main(int argc, char** argv)
{
    UseOffscreenPlatformQuietly();
    QApplication application(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER [COUNT]\n", argv[0]);
        return 2;
    }
    const int count = argc == 3 ? std::atoi(argv[2]) : 1000;
    const QStringList samples = SmallSamples(QString::fromLocal8Bit(argv[1]));
    if (samples.isEmpty() || count <= 0) {
        std::fprintf(stderr, "no sample documents of at most %lld bytes in %s\n", kLargestSample, argv[1]);
        return 2;
    }
    UseTestSettings();
    const QDir work(QDir::temp().filePath(QStringLiteral("tessel-batch-bench")));
    QDir(work).removeRecursively();
    const QStringList batchSources = WriteDocuments(samples, count, work.filePath(QStringLiteral("batch")));
    const QStringList commandSources = WriteDocuments(samples, count, work.filePath(QStringLiteral("command")));
    std::printf("%d damaged documents made from %lld sample documents of at most %lld bytes\n", count,
                static_cast<long long>(samples.size()), kLargestSample);

    // The batch flow, from the click on Start to the summary box.
    TScriptedDialogs dialogs;
    TDialogsOverride use(dialogs);
    TTestMainForm window;
    window.FormCreate({});
    window.show();
    QElapsedTimer adding;
    adding.start();
    for (const QString& source : batchSources) {
        window.AddFileToList(source);
    }
    const qint64 addingMs = adding.elapsed();
    // The window finishes its start-up before the click, as it has by the
    // time a user clicks: the language list sizes itself to its entries
    // (about 50 ms) a little after the window is shown.
    QEventLoop settling;
    QTimer::singleShot(200, &settling, &QEventLoop::quit);
    settling.exec();

    QElapsedTimer sinceEvents;
    qint64 longestWithoutEvents = 0;
    QTimer heartbeat;
    heartbeat.setInterval(5);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longestWithoutEvents = qMax(longestWithoutEvents, sinceEvents.restart());
    });
    const double batchProcessorBefore = ProcessorSeconds(RUSAGE_SELF);
    QElapsedTimer batch;
    batch.start();
    sinceEvents.start();
    heartbeat.start();
    window.Find<QPushButton>("btnRepairFiles")->click();
    heartbeat.stop();
    const qint64 batchMs = batch.elapsed();
    const double batchProcessor = ProcessorSeconds(RUSAGE_SELF) - batchProcessorBefore;
    const QString summary = dialogs.messages.isEmpty() ? QStringLiteral("(no summary)") : dialogs.messages.back().text;

    // The command line with every source at once.
    QProcess command;
    command.setStandardOutputFile(QProcess::nullDevice());
    QStringList arguments{QStringLiteral("repair"), QStringLiteral("--quiet")};
    arguments += commandSources;
    QElapsedTimer commandTimer;
    commandTimer.start();
    command.start(QStringLiteral(TESSEL_CLI), arguments);
    command.waitForFinished(-1);
    const qint64 commandMs = commandTimer.elapsed();
    const double commandProcessor = ProcessorSeconds(RUSAGE_CHILDREN);

    std::printf("adding %d files to the list: %.3f s\n", count, addingMs / 1000.0);
    std::printf("batch flow:    %8.3f s, %d files written, %s (%lld log lines)\n", batchMs / 1000.0,
                CountWrittenFiles(work.filePath(QStringLiteral("batch"))), qPrintable(summary),
                static_cast<long long>(window.LogLines().size()));
    std::printf("tessel repair: %8.3f s, %d files written, exit status %d\n", commandMs / 1000.0,
                CountWrittenFiles(work.filePath(QStringLiteral("command"))), command.exitCode());
    std::printf("batch / command line: %.2f (target at most 1.5)\n",
                commandMs > 0 ? static_cast<double>(batchMs) / static_cast<double>(commandMs) : 0.0);
    std::printf("processor time (user + system): batch flow %.3f s, tessel repair %.3f s, ratio %.2f\n",
                batchProcessor, commandProcessor, commandProcessor > 0 ? batchProcessor / commandProcessor : 0.0);
    std::printf("longest time without handling window events during the batch: %lld ms\n",
                static_cast<long long>(longestWithoutEvents));
    window.FormDestroy();
    QDir(work).removeRecursively();
    return 0;
}
