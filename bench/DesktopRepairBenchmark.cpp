// The desktop program's single-file repair against the command line's: the
// same file repaired through the main window's Repair page (offscreen, the
// real engine, its dialogs answered by script; from the click on Start to
// the result) and by `tessel repair -q` (the whole process), in turns, each
// --runs times after one untimed repair of each. Prints both as rows of tessel-bench's table; tessel-bench runs
// this program on its random bytes when it was built.
//
//   tessel-desktop-bench [--mib N] [--runs N] [--input FILE] [--workdir DIR]
//
// Without --input the file is N MiB (512 by default) of random bytes, made in
// DIR (under the temporary folder by default). Outputs go to a tmpfs folder
// when there is one.
#include "BenchFiles.h"
#include "BenchTable.h"
#include "OffscreenPlatform.h"
#include "ScriptedDialogs.h"
#include "ShellFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

using tessel::bench::Runs;

struct Settings {
    uint64_t mib = 512;
    int runs = 3;
    QString input;
    QString workdir = QDir::temp().filePath(QStringLiteral("tessel-desktop-bench"));
};

std::optional<Settings> ParseArguments(const QStringList& arguments)
{
    Settings settings;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QStringLiteral("--mib") && hasValue) {
            settings.mib = arguments[++i].toULongLong();
        } else if (argument == QStringLiteral("--runs") && hasValue) {
            settings.runs = std::max(1, arguments[++i].toInt());
        } else if (argument == QStringLiteral("--input") && hasValue) {
            settings.input = arguments[++i];
        } else if (argument == QStringLiteral("--workdir") && hasValue) {
            settings.workdir = arguments[++i];
        } else {
            return std::nullopt;
        }
    }
    return settings;
}

void EmptyFolder(const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
}

double SecondsSince(const QElapsedTimer& clock) { return static_cast<double>(clock.nsecsElapsed()) / 1e9; }

// The Repair page's flow from the click on Start to the result, into an
// empty `folder`; the source and the folder are in the page's fields.
std::optional<double> RepairInWindow(TTestMainForm& window, const QString& folder)
{
    EmptyFolder(folder);
    const int repairsBefore = window.doRepairCalls;
    QElapsedTimer clock;
    clock.start();
    window.Find<QPushButton>("btnRepair")->click();
    const double seconds = SecondsSince(clock);
    return window.doRepairCalls == repairsBefore + 1 ? std::optional(seconds) : std::nullopt;
}

// The whole `tessel repair -q` process.
std::optional<double> RepairWithCommand(const QString& source, const QString& folder)
{
    EmptyFolder(folder);
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(TESSEL_CLI),
                  {QStringLiteral("repair"), QStringLiteral("-q"), source, QStringLiteral("-o"), folder});
    const bool finished = process.waitForFinished(-1);
    const double seconds = SecondsSince(clock);
    // Exit status 1: nothing recovered, as expected of bytes that hold no document.
    const bool ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() <= 1;
    return ok ? std::optional(seconds) : std::nullopt;
}

}  // namespace

int main(int argc, char** argv)
{
    UseOffscreenPlatformQuietly();
    QApplication application(argc, argv);
    const std::optional<Settings> settings = ParseArguments(QCoreApplication::arguments());
    if (!settings) {
        std::fprintf(stderr, "usage: %s [--mib N] [--runs N] [--input FILE] [--workdir DIR]\n", argv[0]);
        return 2;
    }
    QDir().mkpath(settings->workdir);
    QString source = settings->input;
    if (source.isEmpty()) {
        source = QDir(settings->workdir).filePath(QStringLiteral("random.bin"));
        std::fprintf(stderr, "preparing %llu MiB of random bytes in %s ...\n",
                     static_cast<unsigned long long>(settings->mib), qPrintable(settings->workdir));
        tessel::bench::WriteRandomFile(source.toStdString(), settings->mib << 20);
    }
    const uint64_t bytes = static_cast<uint64_t>(QFileInfo(source).size());
    const QString outRoot = QString::fromStdString(tessel::bench::OutputRoot(settings->workdir.toStdString()));
    const QString desktopOut = outRoot + QStringLiteral("/desktop/");
    const QString commandOut = outRoot + QStringLiteral("/command/");

    UseTestSettings();
    TScriptedDialogs dialogs;
    TDialogsOverride use(dialogs);
    TTestMainForm window;
    window.FormCreate({});
    window.show();
    // The command line's default: extended recovery.
    window.Find<QCheckBox>("chkExtendedRecovery")->setChecked(true);
    window.Find<QLineEdit>("txtSrcFile")->setText(source);
    window.Find<QLineEdit>("txtDstFile")->setText(desktopOut);

    // One repair of each first, untimed: the window's first repair also pays
    // for what a program does once (loading the engine's texts, first layouts).
    Runs desktop;
    Runs command;
    for (int run = -1; run < settings->runs; ++run) {
        const std::optional<double> desktopSeconds = RepairInWindow(window, desktopOut);
        const std::optional<double> commandSeconds = RepairWithCommand(source, commandOut);
        if (run >= 0) {
            desktop.Add(desktopSeconds.value_or(0), 0, desktopSeconds.has_value());
            command.Add(commandSeconds.value_or(0), 0, commandSeconds.has_value());
        }
    }
    window.FormDestroy();
    QDir(outRoot).removeRecursively();
    if (settings->input.isEmpty()) {
        QFile::remove(source);
    }

    const std::string size = std::to_string(bytes >> 20) + " MiB";
    tessel::bench::PrintHeading(("Desktop program against the command line, single-file repair of " + size +
                                 " (time only)")
                                    .c_str());
    tessel::bench::PrintRow("tessel repair -q, " + size, bytes, command, "reference");
    tessel::bench::PrintRow("desktop program, Repair page, " + size, bytes, desktop,
                            tessel::bench::Ratio(desktop.Median() / command.Median(), "x time of tessel"));
    return desktop.ok && command.ok ? 0 : 1;
}
