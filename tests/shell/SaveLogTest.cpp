// Saving the repair log: the log alone, the support report with its system
// and setting blocks (facts from fixtures), the save dialog, and write failures.
#include "MarlInfo.h"
#include "RepairLog.h"
#include "SaveLogDialog.h"
#include "ScriptedDialogs.h"
#include "ShellFixture.h"
#include "SystemInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

namespace {

// Checks how the main form saves its log: the log alone when the box is cleared, or else a report
// with version, system, setting and log blocks. System facts come from TSystemSources fixtures
// instead of the machine, passed either straight to AddSystemInfo or to the form through
// FSystemSources, so the expected lines are exact. Each test gets a freshly created form wired to
// TScriptedDialogs, which supplies the save path and the box state and records any message.
// FileLines and Block cut the written file into lines and blocks for comparison.
const QString kSeparator(56, QLatin1Char('-'));

// A 32 GiB machine with swap, one mount of every kind, and a secret in its environment.
TSystemSources FixtureSources()
{
    TSystemSources sources;
    sources.kernelRelease = {"6.1.0-18-amd64\n"};
    sources.osRelease = {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n"};
    sources.systemDirectory = {"/usr/lib/x86_64-linux-gnu"};
    // An unreadable temporary folder is given as an empty value with ENOENT, and the report prints
    // it as an error line.
    sources.tempDirectory = {{}, ENOENT};
    // The expected memory lines follow from these kB counts times 1024. MemTotal gives
    // 34,359,738,368 bytes, and MemAvailable gives 8,589,934,592 free, a quarter of it, so 75% is
    // in use. Swap gives the page file lines. Virtual memory is physical plus swap: 36,507,222,016
    // total and 9,663,676,416 free.
    sources.memInfo = {"MemTotal:       33554432 kB\nMemFree:         1048576 kB\nMemAvailable:    8388608 kB\n"
                       "SwapTotal:       2097152 kB\nSwapFree:        1048576 kB\nHugePages_Total:       0\n"};
    // One mount per drive kind; \040 is the escaped space of the mount table, and it is expected
    // back as a plain space.
    sources.mounts = {"/dev/sda1 / ext4 rw,relatime 0 0\n"
                      "proc /proc proc rw,nosuid 0 0\n"
                      "/dev/sdb1 /media/usb\\040stick vfat rw 0 0\n"
                      "server:/export /mnt/nfs nfs4 rw 0 0\n"
                      "/dev/sr0 /media/cdrom iso9660 ro 0 0\n"
                      "tmpfs /tmp tmpfs rw 0 0\n"
                      "/dev/sda2 /home ext4 rw 0 0\n"};
    // Two entries hold values the report must mask, and one starts with an equals sign, so its
    // name is empty; it is kept as it is.
    sources.environment = {QStringLiteral("HOME=/home/ann"), QStringLiteral("GITHUB_TOKEN=ghp_123"),
                           QStringLiteral("db_Password=hunter2"), QStringLiteral("=C:=C:\\"),
                           QStringLiteral("LANG=de_DE.UTF-8")};
    sources.isRemovable = [](const QString& device) { return device == QLatin1String("/dev/sdb1"); };
    // Only / reports its size; every other mount gets nullopt, which the fixed /home prints as -1.
    sources.diskSpace = [](const QString& mountPoint) -> std::optional<TDiskSpace> {
        if (mountPoint == QLatin1String("/")) {
            return TDiskSpace{100000000000, 5000};
        }
        return std::nullopt;
    };
    return sources;
}

QStringList FileLines(const QString& path)
{
    QFile file(path);
    // An unreadable file, or one without a final newline, comes back as a single marker line, so
    // the comparison fails and shows why.
    if (!file.open(QIODevice::ReadOnly)) {
        return {QStringLiteral("<cannot read %1>").arg(path)};
    }
    const QByteArray bytes = file.readAll();
    if (!bytes.endsWith('\n')) {
        return {QStringLiteral("<no final line break>")};
    }
    // Only the last newline is dropped before splitting, so a log ending in an empty line keeps
    // that line and gains no extra one.
    return QString::fromUtf8(bytes.chopped(1)).split(QLatin1Char('\n'));
}

// The lines from `first` up to and including `last`, both as found in `lines`.
QStringList Block(const QStringList& lines, const QString& first, const QString& last)
{
    const qsizetype begin = lines.indexOf(first);
    // The search for last starts at first, so the nearest later match closes the block; if either
    // is missing, the result is an empty list.
    const qsizetype end = lines.indexOf(last, begin);
    return begin < 0 || end < 0 ? QStringList{} : lines.mid(begin, end - begin + 1);
}

}  // namespace

class SaveLogTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void systemBlockFromFixtures();
    void operatingSystemLine_data();
    void operatingSystemLine();
    void unreadableFactsAreReportedInTheirLines();
    void clearedBoxSavesExactlyTheLog();
    void batchPageButtonSavesTheSameLog();
    void reportWithAnEmptyLog();
    void settingBlock_data();
    void settingBlock();
    void germanInterfaceKeepsFixedTextsEnglish();
    void writeFailureShowsTheFileAndTheCause();
    void saveDialogCarriesTheCheckBox();

private:
    std::unique_ptr<TScriptedDialogs> FDialogs;
    std::unique_ptr<TDialogsOverride> FUse;
    std::unique_ptr<TTestMainForm> FForm;
    std::unique_ptr<QTemporaryDir> FFolder;
};

void SaveLogTest::init()
{
    UseTestSettings();
    FDialogs = std::make_unique<TScriptedDialogs>();
    FUse = std::make_unique<TDialogsOverride>(*FDialogs);
    FForm = std::make_unique<TTestMainForm>();
    FForm->FormCreate({});
    // The form takes its system facts from this fixture function when it builds a report.
    FForm->FSystemSources = FixtureSources;
    FFolder = std::make_unique<QTemporaryDir>();
}

void SaveLogTest::cleanup()
{
    FForm.reset();
    FUse.reset();
    FDialogs.reset();
    FFolder.reset();
}

void SaveLogTest::systemBlockFromFixtures()
{
    QStringList lines;
    AddSystemInfo(lines, FixtureSources());
    // The Operating System line turns release 6.1.0 into 6.01.0, a rule operatingSystemLine checks
    // in more cases.
    const QStringList expected{
        QStringLiteral("Version Information:"),
        QStringLiteral("File Version: ") + GetVersionText(TVersionKind::File),
        QStringLiteral("Product Version: ") + GetVersionText(TVersionKind::Product),
        kSeparator,
        QStringLiteral("Operating System: Linux 6.01.0"),
        QStringLiteral("Distribution: Debian GNU/Linux 12 (bookworm)"),
        kSeparator,
        QStringLiteral("Windows Directory: /"),
        QStringLiteral("System Directory: /usr/lib/x86_64-linux-gnu"),
        QStringLiteral("Temporary Directory: Cannot get the required infomation. Error Code: %1.").arg(ENOENT),
        kSeparator,
        // Counts above 4 GiB, in full.
        QStringLiteral("Memory Status:"),
        QStringLiteral("Memory in use: 75%"),
        QStringLiteral("Total physical memory: 34,359,738,368 bytes"),
        QStringLiteral("Free physical memory: 8,589,934,592 bytes"),
        QStringLiteral("Total page file memory: 2,147,483,648 bytes"),
        QStringLiteral("Free page file memory: 1,073,741,824 bytes"),
        QStringLiteral("Total virtual memory: 36,507,222,016 bytes"),
        QStringLiteral("Free virtual memory: 9,663,676,416 bytes"),
        kSeparator,
        QStringLiteral("Environment Information:"),
        QStringLiteral("HOME=/home/ann"),
        QStringLiteral("GITHUB_TOKEN=<hidden>"),
        QStringLiteral("db_Password=<hidden>"),
        QStringLiteral("=C:=C:\\"),
        QStringLiteral("LANG=de_DE.UTF-8"),
        kSeparator,
        // In mount-point order; sizes only for fixed drives, -1 where unknown.
        QStringLiteral("Drive Information:"),
        QStringLiteral("/, Fixed Drive, Total Disk Spaces: 100,000,000,000 bytes, Free Disk Spaces: 5,000 bytes."),
        QStringLiteral("/home, Fixed Drive, Total Disk Spaces: -1 bytes, Free Disk Spaces: -1 bytes."),
        QStringLiteral("/media/cdrom, CD-ROM Drive"),
        QStringLiteral("/media/usb stick, Removable Drive"),
        QStringLiteral("/mnt/nfs, Remote Network Drive"),
        QStringLiteral("/proc, Unknown Drive Type"),
        QStringLiteral("/tmp, RAM Disk"),
        kSeparator,
        QStringLiteral("End of System Information"),
        kSeparator};
    QCOMPARE(lines, expected);
}

void SaveLogTest::operatingSystemLine_data()
{
    QTest::addColumn<QByteArray>("release");
    QTest::addColumn<QString>("line");
    // The expected line pads the minor number to two digits, drops whatever follows the third
    // number, and adds .0 when only two numbers are given: 6.1.0-18-amd64 gives 6.01.0, 6.10.3
    // stays as it is, and 5.15-rc1 gives 5.15.0.
    QTest::newRow("Debian kernel") << QByteArray("6.1.0-18-amd64") << "Operating System: Linux 6.01.0";
    QTest::newRow("two-digit minor") << QByteArray("6.10.3") << "Operating System: Linux 6.10.3";
    QTest::newRow("two numbers only") << QByteArray("5.15-rc1") << "Operating System: Linux 5.15.0";
}

void SaveLogTest::operatingSystemLine()
{
    QFETCH(QByteArray, release);
    QFETCH(QString, line);
    TSystemSources sources = FixtureSources();
    sources.kernelRelease = {release};
    QStringList lines;
    AddSystemInfo(lines, sources);
    // Index 4 is the Operating System line, after the three version lines and a separator.
    QCOMPARE(lines.value(4), line);
}

void SaveLogTest::unreadableFactsAreReportedInTheirLines()
{
    // Fields by position, in the order FixtureSources fills them: kernel release, OS release,
    // system folder, temporary folder, memory, mounts, environment, removable check, disk space.
    // Each unreadable one carries an errno value.
    const TSystemSources sources{{{}, EPERM}, {{}, ENOENT}, {{}, ENOENT}, {"/tmp"}, {{}, EACCES}, {{}, EACCES}, {}, {}, {}};
    QStringList lines;
    AddSystemInfo(lines, sources);
    const QString error = QStringLiteral("Cannot get the required infomation. Error Code: %1.");
    QCOMPARE(Block(lines, QStringLiteral("Operating System: ") + error.arg(EPERM), QStringLiteral("Temporary Directory: /tmp")),
             (QStringList{QStringLiteral("Operating System: ") + error.arg(EPERM),
                          QStringLiteral("Distribution: ") + error.arg(ENOENT), kSeparator,
                          QStringLiteral("Windows Directory: /"), QStringLiteral("System Directory: ") + error.arg(ENOENT),
                          QStringLiteral("Temporary Directory: /tmp")}));
    // An unreadable fact replaces its whole block with one error line, and the block's separator
    // still follows it.
    QCOMPARE(Block(lines, QStringLiteral("Memory Status:"), kSeparator),
             (QStringList{QStringLiteral("Memory Status:"), error.arg(EACCES), kSeparator}));
    QCOMPARE(Block(lines, QStringLiteral("Drive Information:"), QStringLiteral("End of System Information")),
             (QStringList{QStringLiteral("Drive Information:"), error.arg(EACCES), kSeparator,
                          QStringLiteral("End of System Information")}));
}

void SaveLogTest::clearedBoxSavesExactlyTheLog()
{
    // Non-ASCII text and a trailing empty line check that the file is the log in UTF-8, one line
    // per entry, each ending in a newline.
    const QStringList log{QStringLiteral("Start repair process ..."), kSeparator,
                          QString::fromUtf8("File to be repaired: '/home/ann/Größe 文件.psd'"), QString()};
    for (const QString& line : log) {
        FForm->AppendLog(line);
    }
    FDialogs->saveLogFile = FFolder->filePath(QStringLiteral("saved.log"));
    FDialogs->includeSysInfo = false;
    FForm->Find<QPushButton>("btnSaveLog")->click();

    QFile file(FDialogs->saveLogFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A cleared box writes nothing but the log.
    QCOMPARE(file.readAll(), log.join(QLatin1Char('\n')).toUtf8() + '\n');
    QVERIFY(FDialogs->messages.isEmpty());

    // The box keeps the user's choice for the next saving.
    FDialogs->includeSysInfo.reset();
    FForm->Find<QPushButton>("btnSaveLog")->click();
    // The first save was offered the box checked, and the second was offered the unchecked state
    // chosen before.
    QCOMPARE(FDialogs->sysInfoOffered, (QList<bool>{true, false}));
}

void SaveLogTest::batchPageButtonSavesTheSameLog()
{
    FForm->AppendLog(QStringLiteral("Start batch repair process ..."));
    FDialogs->saveLogFile = FFolder->filePath(QStringLiteral("batch.log"));
    FDialogs->includeSysInfo = false;
    FForm->Find<QPushButton>("btnBatchSaveLog")->click();
    // The batch page's button writes the same log to the chosen file.
    QCOMPARE(FileLines(FDialogs->saveLogFile), QStringList{QStringLiteral("Start batch repair process ...")});
}

void SaveLogTest::reportWithAnEmptyLog()
{
    FDialogs->saveLogFile = FFolder->filePath(QStringLiteral("report.log"));
    // includeSysInfo is left unset, so the box keeps the checked state it is first offered and the
    // full report is written.
    FForm->Find<QPushButton>("btnSaveLog")->click();

    const QStringList lines = FileLines(FDialogs->saveLogFile);
    QCOMPARE(lines.mid(0, 4), (QStringList{kSeparator, QStringLiteral("Version, system and setting information:"),
                                           kSeparator, QStringLiteral("Version Information:")}));
    const qsizetype systemEnd = lines.indexOf(QStringLiteral("End of System Information"));
    QVERIFY(systemEnd > 0);
    QCOMPARE(lines.mid(systemEnd + 1, 2), (QStringList{kSeparator, QStringLiteral("Setting Information:")}));
    // With no log lines, the Log block is only its title between separators, after two empty lines
    // that follow the setting block.
    QCOMPARE(lines.mid(lines.size() - 8),
             (QStringList{QStringLiteral("End of Setting Information"), kSeparator, QString(), QString(), kSeparator,
                          QStringLiteral("Log:"), kSeparator, kSeparator}));
}

void SaveLogTest::settingBlock_data()
{
    QTest::addColumn<int>("depthPosition");
    QTest::addColumn<int>("modePosition");
    QTest::addColumn<QStringList>("selectionLines");
    // Combo positions; -1 leaves a combo with no selection, and its line is left out of the block.
    QTest::newRow("depth and mode selected")
        << 1 << 3 << QStringList{QStringLiteral("&Bits per channel: 8 Bit(s)/Channel"), QStringLiteral("&Color Mode: RGB")};
    QTest::newRow("nothing selected") << -1 << -1 << QStringList{};
    QTest::newRow("mode only") << -1 << 1 << QStringList{QStringLiteral("&Color Mode: Grayscale")};
}

void SaveLogTest::settingBlock()
{
    QFETCH(int, depthPosition);
    QFETCH(int, modePosition);
    QFETCH(QStringList, selectionLines);
    // With height 600 and width 800, the size line reads 600x800, height first.
    FForm->Find<QSpinBox>("txtHeight")->setValue(600);
    FForm->Find<QSpinBox>("txtWidth")->setValue(800);
    FForm->Find<QSpinBox>("txtChannelCount")->setValue(4);
    FForm->Find<QComboBox>("cmbDepth")->setCurrentIndex(depthPosition);
    FForm->Find<QComboBox>("cmbMode")->setCurrentIndex(modePosition);
    FForm->Find<QCheckBox>("chkOpenFixed")->setChecked(true);
    FForm->Find<QCheckBox>("chkHeuristicRecovery")->setChecked(false);
    FForm->Find<QCheckBox>("chkExtendedRecovery")->setChecked(true);
    FForm->Find<QLineEdit>("txtTempDir")->setText(QStringLiteral("/var/tmp/x"));
    FForm->Find<QSpinBox>("txtBufSize")->setValue(1024);
    FDialogs->saveLogFile = FFolder->filePath(QStringLiteral("report.log"));
    FForm->Find<QPushButton>("btnSaveLog")->click();

    const QStringList expected =
        QStringList{QStringLiteral("Setting Information:"),
                    QStringLiteral("&Open the directory containing all the recovered images for each layer: Yes"),
                    QStringLiteral("Image &Size: 600x800"), QStringLiteral("Number of &channels: 4")} +
        selectionLines +
        QStringList{QStringLiteral("Recover image properties heuristically: No"),
                    QStringLiteral("Extended recovery (ZIP-compressed layers, image properties recovered from the data): Yes"),
                    QStringLiteral("Dire&ctory for temporary files: /var/tmp/x"),
                    QStringLiteral("I&nternal Processing Buffer Size: 1024"), kSeparator,
                    QStringLiteral("End of Setting Information")};
    QCOMPARE(Block(FileLines(FDialogs->saveLogFile), QStringLiteral("Setting Information:"),
                   QStringLiteral("End of Setting Information")),
             expected);
}

void SaveLogTest::germanInterfaceKeepsFixedTextsEnglish()
{
    // A DEU language file is written next to the program; it is read when that language is chosen
    // and deleted again right after.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/Lang");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + TestProgramName() + QStringLiteral("_DEU.ini");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[MainForm]\nSImageSize=Bild&gr\xC3\xB6\xC3\x9F" "e:\nSHeuristicRecovery=Bildeigenschaften heuristisch ermitteln\n"
               "[RepairLog]\nSInfoSectionTitle=Versions-, System- und Einstellungsinformationen:\nSLogSectionTitle=Protokoll:\n");
    file.close();
    FForm->show();  // the language list acts from the first showing on
    auto* languages = FForm->Find<QComboBox>("cmbLang");
    // Chooses the language-table entry whose string is DEU, by its LangID.
    for (const TLangInfo& language : TAppLang::LanguageTable()) {
        if (language.LangStr == QLatin1String("DEU")) {
            languages->setCurrentIndex(languages->findData(language.LangID));
        }
    }
    QFile::remove(path);
    FForm->Find<QSpinBox>("txtHeight")->setValue(600);
    FForm->Find<QSpinBox>("txtWidth")->setValue(800);
    FForm->Find<QCheckBox>("chkHeuristicRecovery")->setChecked(true);
    FDialogs->saveLogFile = FFolder->filePath(QStringLiteral("bericht.log"));
    FForm->Find<QPushButton>("btnSaveLog")->click();

    const QStringList lines = FileLines(FDialogs->saveLogFile);
    // Texts from the language file appear, with the value Yes unchanged, while the block markers
    // and the version, system and setting titles stay in English.
    QCOMPARE(lines.value(1), QStringLiteral("Versions-, System- und Einstellungsinformationen:"));
    QVERIFY(lines.contains(QStringLiteral("Version Information:")));
    QVERIFY(lines.contains(QStringLiteral("End of System Information")));
    QVERIFY(lines.contains(QString::fromUtf8("Bild&größe: 600x800")));
    QVERIFY(lines.contains(QStringLiteral("Bildeigenschaften heuristisch ermitteln: Yes")));
    QVERIFY(lines.contains(QStringLiteral("Setting Information:")));
    QVERIFY(lines.contains(QStringLiteral("End of Setting Information")));
    QVERIFY(lines.contains(QStringLiteral("Protokoll:")));
}

void SaveLogTest::writeFailureShowsTheFileAndTheCause()
{
    FForm->AppendLog(QStringLiteral("a line"));
    // A folder in the path is a file: nothing can be created there, not even by root.
    const QString blocker = FFolder->filePath(QStringLiteral("not-a-folder"));
    QFile(blocker).open(QIODevice::WriteOnly);
    FDialogs->saveLogFile = blocker + QStringLiteral("/saved.log");
    FDialogs->includeSysInfo = false;
    FForm->Find<QPushButton>("btnSaveLog")->click();

    // Exactly one error message names the path and adds a non-empty cause after the colon.
    QCOMPARE(FDialogs->messages.size(), 1);
    const TScriptedDialogs::Message& message = FDialogs->messages.front();
    QCOMPARE(message.icon, TMsgIcon::Error);
    const QString prefix = QStringLiteral("Cannot save the log to '%1': ").arg(FDialogs->saveLogFile);
    QVERIFY2(message.text.startsWith(prefix) && message.text.size() > prefix.size(), qPrintable(message.text));
    // Nothing is written, the log is untouched, and no file other than the blocker is left in the
    // folder.
    QVERIFY(!QFileInfo::exists(FDialogs->saveLogFile));
    QCOMPARE(FForm->RepairLog().Lines(), QStringList{QStringLiteral("a line")});
    QCOMPARE(QDir(FFolder->path()).entryList(QDir::Files), QStringList{QStringLiteral("not-a-folder")});
}

void SaveLogTest::saveDialogCarriesTheCheckBox()
{
    TSaveLogDialog dialog(nullptr, FFolder->path());
    auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("SystemInfoCheckBox"));
    QVERIFY(box != nullptr);
    QCOMPARE(box->parent()->objectName(), QStringLiteral("InfoPanel"));
    QCOMPARE(box->text(), QStringLiteral("Include S&ystem Information"));
    // The box starts checked.
    QVERIFY(dialog.IncludeSysInfo());
    // The dialog is non-native, which lets it carry the check box; it saves, asks before
    // overwriting and adds .log to a bare name.
    QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
    QVERIFY(!dialog.testOption(QFileDialog::DontConfirmOverwrite));
    QCOMPARE(dialog.defaultSuffix(), QStringLiteral("log"));
    QCOMPARE(dialog.nameFilters(), QStringList{QStringLiteral("Log files (*.log) (*.log)")});
    // Below the dialog's own controls.
    dialog.show();
    // The file-name field of the non-native dialog is looked up by its object name.
    const auto* fileName = dialog.findChild<QWidget*>(QStringLiteral("fileNameEdit"));
    QVERIFY(fileName != nullptr);
    QVERIFY(box->mapTo(&dialog, QPoint()).y() > fileName->mapTo(&dialog, QPoint()).y());
    dialog.SetIncludeSysInfo(false);
    QVERIFY(!box->isChecked());
}

QTEST_MAIN(SaveLogTest)
#include "SaveLogTest.moc"
