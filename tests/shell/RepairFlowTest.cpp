// The single-file repair from the click on Start to the result, with the real
// engine and scripted dialogs.
#include "ScriptedDialogs.h"
#include "ShellFixture.h"

#include <QCheckBox>
#include <QDialog>
#include <QRegularExpression>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStorageInfo>
#include <QTest>
#include <QToolButton>

// Drives the main form's single-file repair from start to finish with the real engine, while
// TScriptedDialogs answers every message box and records the texts shown, the modal titles and the
// opened URLs. Each test gets a fresh form in init. The test fills the source and output fields
// and clicks the repair button through Start. The form's onMessage hook lets a test step in when
// the engine posts progress or file-written messages, for example to click Stop or close the
// window mid-run. A test that needs command-line arguments or options set before the repair calls
// Create first, because Start creates the form only once.
class RepairFlowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void outputFolderFollowsTheSource();
    void browsingRemembersFolderAndFilter();
    void invalidFieldsAreReported_data();
    void invalidFieldsAreReported();
    void outputFolderThatCannotBeCreated();
    void freeSpaceWarning_data();
    void freeSpaceWarning();
    void successShowsTheResultForm_data();
    void successShowsTheResultForm();
    void failureIsReported();
    void progressShowsSpeedAndTimeLeft();
    void stopDuringTheRepair_data();
    void stopDuringTheRepair();
    void closingDuringTheRepair_data();
    void closingDuringTheRepair();
    void commandLine_data();
    void commandLine();
    void commandLineWithAMissingFile();
    void exitStatusWithoutTheEndSwitch();

private:
    TTestMainForm& Form() { return *FForm; }
    // Writes damaged.psd into the test's temporary folder and returns its path; the progress and
    // stop tests pass 4 MiB or 1 MiB of extra bytes here.
    QString Source(size_t junkBytes = 0) { return WriteDamagedDocument(*FFolder, QStringLiteral("damaged.psd"), junkBytes); }
    // Marks the form as created so a later Start does not call FormCreate again; the returned
    // value is what commandLine checks as the exit code.
    std::optional<int> Create(const QStringList& arguments)
    {
        FCreated = true;
        return FForm->FormCreate(arguments);
    }
    void Start(const QString& source, const QString& output = {});
    QStringList OutputFiles() const;

    std::unique_ptr<QTemporaryDir> FFolder;
    std::unique_ptr<TScriptedDialogs> FDialogs;
    // Keeps FDialogs installed as the dialog provider while it lives, so it is built after
    // FDialogs and destroyed before it.
    std::unique_ptr<TDialogsOverride> FUse;
    std::unique_ptr<TTestMainForm> FForm;
    // Reset in init for every test; only Create sets it.
    bool FCreated = false;
};

void RepairFlowTest::init()
{
    UseTestSettings();
    FFolder = std::make_unique<QTemporaryDir>();
    FDialogs = std::make_unique<TScriptedDialogs>();
    FUse = std::make_unique<TDialogsOverride>(*FDialogs);
    // Built after the override is in place, so the dialogs the form raises reach FDialogs.
    FForm = std::make_unique<TTestMainForm>();
    FCreated = false;
}

void RepairFlowTest::cleanup()
{
    // Torn down in reverse order of creation: the form goes first while the override and scripted
    // dialogs are still alive, and the temporary folder goes last, once nothing uses its files.
    FForm.reset();
    FUse.reset();
    FDialogs.reset();
    FFolder.reset();
}

void RepairFlowTest::Start(const QString& source, const QString& output)
{
    // A test that already called Create, with its own arguments or to set options, does not get a
    // second FormCreate.
    if (!FCreated) {
        Create({});
    }
    FForm->Find<QLineEdit>("txtSrcFile")->setText(source);
    // A null output, the default, leaves the field as derived from the source; an empty or blank
    // but non-null string is typed in, which is how the blank-output row reaches the form.
    if (!output.isNull()) {
        FForm->Find<QLineEdit>("txtDstFile")->setText(output);
    }
    // Tests check the outcome right after this click returns, so the repair is expected to have
    // ended by then.
    FForm->Find<QPushButton>("btnRepair")->click();
}

QStringList RepairFlowTest::OutputFiles() const
{
    // QDir::Name sorts case-sensitively, so the uppercase Layer files come before the lowercase
    // damaged_ merged file, the order successShowsTheResultForm relies on.
    return QDir(FFolder->filePath(QStringLiteral("damaged_recovered"))).entryList(QDir::Files, QDir::Name);
}

void RepairFlowTest::outputFolderFollowsTheSource()
{
    Create({});
    auto* source = Form().Find<QLineEdit>("txtSrcFile");
    auto* output = Form().Find<QLineEdit>("txtDstFile");
    // The output is the source path without its extension, followed by _recovered/:
    // /home/me/poster.psd gives /home/me/poster_recovered/.
    source->setText(QStringLiteral("/home/me/poster.psd"));
    QCOMPARE(output->text(), QStringLiteral("/home/me/poster_recovered/"));
    output->setText(QStringLiteral("/elsewhere/"));
    // Editing the output by hand does not stop it from following the source, and a dot in a folder
    // name is not an extension: /old.set/scan keeps old.set and only gets _recovered/ appended.
    source->setText(QStringLiteral("/old.set/scan"));
    QCOMPARE(output->text(), QStringLiteral("/old.set/scan_recovered/"));
    // Clearing the source keeps the last derived output.
    source->clear();
    QCOMPARE(output->text(), QStringLiteral("/old.set/scan_recovered/"));
}

void RepairFlowTest::browsingRemembersFolderAndFilter()
{
    Create({});
    const QString path = Source();
    // The scripted open dialog returns this file and reports filter 2 as the one chosen.
    FDialogs->fileToOpen = path;
    FDialogs->filterChosen = 2;
    Form().Find<QToolButton>("btnSrcMore")->click();
    QCOMPARE(Form().Find<QLineEdit>("txtSrcFile")->text(), path);
    // A first browse starts in the home folder, not in the program's folder.
    QCOMPARE(FDialogs->openDialogFolder, QDir::homePath() + QLatin1Char('/'));
    // With nothing remembered yet, the dialog is offered filter 1; the chosen 2 is what the second
    // browse must get back.
    QCOMPARE(FDialogs->openDialogFilterIndex, 1);

    // An empty file to open acts as a cancelled dialog. The second browse opens in the folder of
    // the first file, with the remembered filter, and the source field keeps its text.
    FDialogs->fileToOpen.clear();
    Form().Find<QToolButton>("btnSrcMore")->click();
    QCOMPARE(FDialogs->openDialogFolder, FFolder->path() + QLatin1Char('/'));
    QCOMPARE(FDialogs->openDialogFilterIndex, 2);
    QCOMPARE(Form().Find<QLineEdit>("txtSrcFile")->text(), path);
}

void RepairFlowTest::invalidFieldsAreReported_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("message");
    // Each row gives the typed source, the typed output (a null QString keeps the derived one) and
    // the single message expected; @existing and @folder are replaced in the test body because the
    // temporary folder is only known at run time.
    QTest::newRow("blank source") << "   " << "/tmp/out/" << "Please select or input the file to be repaired!";
    QTest::newRow("missing source") << "/nonexistent/dir/missing.psd" << QString()
                                    << "'missing.psd' does not exist! Please select an existing file!";
    // A leading space is not trimmed before the existence check, so an existing path typed with it
    // is reported as missing, under its file name alone.
    QTest::newRow("source checked as typed") << " @existing" << QString()
                                             << "'damaged.psd' does not exist! Please select an existing file!";
    // A folder path ending in a slash has an empty file name, so the message quotes an empty name.
    QTest::newRow("folder as source") << "@folder" << QString()
                                      << "'" + QString() + "' does not exist! Please select an existing file!";
    QTest::newRow("blank output") << "@existing" << "  " << "Please input the fixed file name!";
}

void RepairFlowTest::invalidFieldsAreReported()
{
    QFETCH(QString, source);
    QFETCH(QString, output);
    QFETCH(QString, message);
    source.replace(QStringLiteral("@existing"), Source());
    source.replace(QStringLiteral("@folder"), FFolder->path() + QLatin1Char('/'));
    Start(source, output);
    // Every row raises exactly one information message and stops before the engine: there is no
    // repair call, the log holds one empty line, and the button still offers to start.
    QCOMPARE(FDialogs->Texts(), QStringList{message});
    QCOMPARE(FDialogs->messages.front().icon, TMsgIcon::Information);
    QCOMPARE(Form().doRepairCalls, 0);
    QCOMPARE(Form().LogLines(), QStringList{QString()});
    QCOMPARE(Form().Find<QPushButton>("btnRepair")->text(), QStringLiteral("&Start Repair"));
}

void RepairFlowTest::outputFolderThatCannotBeCreated()
{
    const QString source = Source();
    const QString output = source + QStringLiteral("/sub/");  // below a file
    Start(source, output);
    // Creating the folder fails because its parent is a regular file; unlike the field checks this
    // is an error, and the log records the abort.
    QCOMPARE(FDialogs->Texts(), QStringList{"Cannot create the directory '" + output + "'!"});
    QCOMPARE(FDialogs->messages.front().icon, TMsgIcon::Error);
    QCOMPARE(Form().LogLines().last(), QStringLiteral("Abort repairing file 'damaged.psd'."));
    QCOMPARE(Form().doRepairCalls, 0);
    QVERIFY(Form().Find<QLineEdit>("txtSrcFile")->isEnabled());
    // The skin property sets the button's look; after the abort it must be back to the start look,
    // with the source field enabled again.
    QCOMPARE(Form().Find<QPushButton>("btnRepair")->property("skin").toString(), QStringLiteral("startbutton"));
}

void RepairFlowTest::freeSpaceWarning_data()
{
    QTest::addColumn<TMsgAnswer>("answer");
    QTest::addColumn<int>("repairs");
    QTest::newRow("declined") << TMsgAnswer::No << 0;
    QTest::newRow("accepted") << TMsgAnswer::Yes << 1;
}

void RepairFlowTest::freeSpaceWarning()
{
    QFETCH(TMsgAnswer, answer);
    QFETCH(int, repairs);
    // Set to false so the test form's free-space check reports too little room, which raises
    // warning 3; each row scripts the answer to it.
    Form().freeSpaceAnswer = false;
    FDialogs->answers = {answer};
    const QString source = Source();
    const QString output = FFolder->filePath(QStringLiteral("out/"));
    Start(source, output);
    // The expected drive is the root of the file system that holds the output path, as
    // QStorageInfo reports it.
    const QString mountPoint = QStorageInfo(output).rootPath();
    QCOMPARE(FDialogs->messages.front().text, "Warning 3: Free spaces on drive '" + mountPoint +
                                                  "' may not be enough for destination file '" + output +
                                                  "'! Still proceed?");
    QCOMPARE(FDialogs->messages.front().icon, TMsgIcon::Confirmation);
    QCOMPARE(Form().doRepairCalls, repairs);
    // The log ends with the abort line exactly when the warning was declined and no repair ran.
    QCOMPARE(Form().LogLines().last() == QStringLiteral("Abort repairing file 'damaged.psd'."), repairs == 0);
}

void RepairFlowTest::successShowsTheResultForm_data()
{
    QTest::addColumn<bool>("openFixed");
    QTest::addColumn<bool>("openSucceeds");
    QTest::newRow("folder not opened") << false << true;
    QTest::newRow("folder opened") << true << true;
    QTest::newRow("folder cannot be opened") << true << false;
}

void RepairFlowTest::successShowsTheResultForm()
{
    QFETCH(bool, openFixed);
    QFETCH(bool, openSucceeds);
    FDialogs->openSucceeds = openSucceeds;
    QString shownMessage;
    // Runs while the result dialog is shown modally: it keeps the message text and follows the
    // first link as a click would, by emitting the label's linkActivated signal with the captured
    // href.
    FDialogs->onModal = [&](QDialog& dialog) {
        auto* message = dialog.findChild<QLabel*>("labMsg");
        shownMessage = message->text();
        // The user follows the link to the output folder.
        const QRegularExpressionMatch link = QRegularExpression(QStringLiteral("HREF=\"([^\"]*)\"")).match(shownMessage);
        QVERIFY(link.hasMatch());
        emit message->linkActivated(link.captured(1));
    };
    Create({});
    Form().Find<QCheckBox>("chkOpenFixed")->setChecked(openFixed);
    const QString source = Source();
    Start(source);

    const QString folder = FFolder->filePath("damaged_recovered/");
    QCOMPARE(FDialogs->modalTitles, QStringList{QStringLiteral("Successful!")});
    QCOMPARE(shownMessage, "PSD file 'damaged.psd' has been recovered successfully!<BR><BR>7 file(s) written to '" +
                               folder + "'.<BR><A HREF=\"" + folder + "\">Open the output folder</A>");
    // The engine numbers merged images across the calls of one program run.
    const QStringList files = OutputFiles();
    QCOMPARE(files.mid(0, 6), (QStringList{"Layer0.psd", "Layer0_mask.psd", "Layer1.psd", "Layer1_mask.psd",
                                           "Layer2.psd", "Layer2_mask.psd"}));
    // The six Layer0 to Layer2 files with their masks, plus one merged image, make up the seven
    // files the message counts.
    QCOMPARE(files.size(), 7);
    QVERIFY(QRegularExpression(QStringLiteral("^damaged_[0-9]+\\.psd$")).match(files.last()).hasMatch());
    const QStringList log = Form().LogLines();
    // Separator lines are 56 dashes.
    const QString separator(56, QLatin1Char('-'));
    // The log opens with a header: the start line, a separator, the source path with its size
    // grouped by the current locale, the output folder, and a separator.
    QCOMPARE(log.mid(0, 5), (QStringList{"Start repair process ...", separator,
                                         QStringLiteral("File to be repaired: '%1'; File size: %2 bytes")
                                             .arg(source)
                                             .arg(QLocale().toString(QFileInfo(source).size())),
                                         "Output fixed file as: '" + FFolder->filePath("damaged_recovered/") + "'",
                                         separator}));
    QVERIFY(log.contains(QStringLiteral("Repair process completes.")));
    // The consumed time appears once, and it is under a minute for this small file.
    QVERIFY(log.filter(QRegularExpression(QStringLiteral("^Consumed time: 0 day\\(s\\) 0 hour\\(s\\) 0 minute\\(s\\)"))).size() == 1);
    QCOMPARE(log.last(), QStringLiteral("PSD file 'damaged.psd' has been recovered successfully!"));

    // The link, then the option's opening after the result.
    QList<QUrl> expectedOpen{QUrl::fromLocalFile(folder)};
    if (openFixed) {
        expectedOpen << QUrl::fromLocalFile(folder);
    }
    QCOMPARE(FDialogs->openedUrls, expectedOpen);
    // Both openings go through FDialogs; when opening is made to fail, the tested row expects a
    // single error naming the folder in total.
    const QStringList expectedErrors =
        openSucceeds ? QStringList{} : QStringList{"Cannot open the directory '" + FFolder->filePath("damaged_recovered/") + "'!"};
    QCOMPARE(FDialogs->Texts(), expectedErrors);
    QCOMPARE(Form().Find<QPushButton>("btnRepair")->text(), QStringLiteral("&Start Repair"));
}

void RepairFlowTest::progressShowsSpeedAndTimeLeft()
{
    Create({});
    auto* clock = Form().Find<QLabel>("labConsumedTime");
    auto* rate = Form().Find<QLabel>("labRepairRate");
    // Before any repair, the clock shows days, hours and minutes.
    QCOMPARE(clock->text(), QStringLiteral("0 day(s) 0 hour(s) 0 minute(s) "));
    bool seen = false;
    Form().onMessage = [&](std::uint32_t message, std::uintptr_t) {
        // Only the first progress message is acted on; later ones pass through untouched.
        if (seen || message != TESSEL_MSG_PROGRESS) {
            return;
        }
        seen = true;
        // The scan is too quick to pass through 40 %: the window is told so.
        const std::uint8_t percent = 40;
        // Feeds the window a progress message whose parameter points to one byte that holds the
        // percentage.
        Form().FormWndProc(message, reinterpret_cast<std::uintptr_t>(&percent));
        QTest::qWait(1100);  // the engine waits; the clock ticks
        // After the wait, the clock counts seconds alone, and the rate shows the speed with one
        // decimal and the time left as h:mm:ss.
        QCOMPARE(clock->text(), QStringLiteral("1 second(s)"));
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]+\\.[0-9] MB/s   0:00:0[0-9] left$")).match(rate->text()).hasMatch(),
                 qPrintable(rate->text()));
    };
    // 4u << 20 asks for 4,194,304 extra bytes.
    Start(Source(4u << 20));
    QVERIFY(seen);
    // Afterwards the clock stays, and the speed is the whole repair's.
    QVERIFY(clock->text().endsWith(QStringLiteral(" second(s)")));
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]+\\.[0-9] MB/s$")).match(rate->text()).hasMatch(), qPrintable(rate->text()));
}

void RepairFlowTest::failureIsReported()
{
    Create({});
    Form().Find<QCheckBox>("chkOpenFixed")->setChecked(true);
    const QString source = FFolder->filePath(QStringLiteral("noise.psd"));
    // 4096 bytes of one repeated value; the test expects the engine to return false for this file.
    tessel::testing::WriteFile(source.toStdString(), tessel::testing::Bytes(4096, 0x11));
    Start(source);
    QCOMPARE(Form().lastDoRepairResult, std::optional<bool>(false));
    QCOMPARE(FDialogs->Texts(), QStringList{"Fail to repair file '" + source + "'!"});
    // A failure shows only the error: no result dialog appears, and the folder is not opened
    // although the option is checked.
    QVERIFY(FDialogs->modalTitles.isEmpty());
    QVERIFY(FDialogs->openedUrls.isEmpty());
}

void RepairFlowTest::stopDuringTheRepair_data()
{
    QTest::addColumn<std::uint32_t>("stopAt");
    QTest::addColumn<bool>("engineResult");
    // Stopping on the first progress message comes before any file is written, so the engine
    // returns false and nothing is kept. Stopping on the first written file keeps that file, and
    // the engine returns true.
    QTest::newRow("before the first file") << std::uint32_t{TESSEL_MSG_PROGRESS} << false;
    QTest::newRow("after the first file") << std::uint32_t{TESSEL_MSG_FILE_WRITTEN} << true;
}

void RepairFlowTest::stopDuringTheRepair()
{
    QFETCH(std::uint32_t, stopAt);
    QFETCH(bool, engineResult);
    Create({});
    Form().Find<QCheckBox>("chkOpenFixed")->setChecked(true);
    bool clicked = false;
    Form().onMessage = [&](std::uint32_t message, std::uintptr_t) {
        // Clicking the button while the repair runs asks for confirmation first; the scripted Yes
        // confirms the stop.
        if (message == stopAt && !clicked) {
            clicked = true;
            FDialogs->answers = {TMsgAnswer::Yes};
            Form().Find<QPushButton>("btnRepair")->click();
        }
    };
    Start(Source(1 << 20));
    QVERIFY(clicked);
    QCOMPARE(Form().lastDoRepairResult, std::optional<bool>(engineResult));
    // The result says how many files the stop kept, and where.
    QCOMPARE(FDialogs->Texts(), (QStringList{"The repair process is still in progress. Are you sure to abort it?",
                                             QStringLiteral("User aborts the repair process.\n%1 file(s) recovered "
                                                            "before the stop are kept in '%2'.")
                                                 .arg(OutputFiles().size())
                                                 .arg(FFolder->filePath("damaged_recovered/"))}));
    // Files are kept exactly when the stop came after a file had been written.
    QCOMPARE(OutputFiles().isEmpty(), !engineResult);
    // The first message is the confirmation: a warning whose default button is No.
    QCOMPARE(FDialogs->messages.front().icon, TMsgIcon::Warning);
    QCOMPARE(FDialogs->messages.front().buttons, TMsgButtons::YesNoDefaultNo);
    QVERIFY(FDialogs->modalTitles.isEmpty());
    QVERIFY(FDialogs->openedUrls.isEmpty());
    QCOMPARE(Form().LogLines().last(), QStringLiteral("User aborts the repair process."));
}

void RepairFlowTest::closingDuringTheRepair_data()
{
    QTest::addColumn<TMsgAnswer>("answer");
    QTest::newRow("yes stops and closes") << TMsgAnswer::Yes;
    QTest::newRow("no keeps the window") << TMsgAnswer::No;
}

void RepairFlowTest::closingDuringTheRepair()
{
    QFETCH(TMsgAnswer, answer);
    Create({});
    // Shown so that visibility tells whether the close went through.
    Form().show();
    bool closed = false;
    Form().onMessage = [&](std::uint32_t message, std::uintptr_t) {
        if (message == TESSEL_MSG_FILE_WRITTEN && !closed) {
            closed = true;
            // The row's answer goes to the confirmation that the close raises.
            FDialogs->answers = {answer};
            Form().close();
            QVERIFY(Form().isVisible());  // not while the worker runs
        }
    };
    Start(Source(1 << 20));
    QVERIFY(closed);
    // Yes stops the repair, and the window closes once the repair has ended. No lets the repair
    // finish, which shows the result dialog once and leaves the window open.
    QCOMPARE(Form().isVisible(), answer == TMsgAnswer::No);
    QCOMPARE(FDialogs->modalTitles.size(), answer == TMsgAnswer::No ? 1 : 0);
    QCOMPARE(Form().LogLines().last(), answer == TMsgAnswer::No
                                           ? QStringLiteral("PSD file 'damaged.psd' has been recovered successfully!")
                                           : QStringLiteral("User aborts the repair process."));
}

void RepairFlowTest::commandLine_data()
{
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<std::optional<int>>("exitCode");
    QTest::addColumn<int>("opened");
    // -E ends after the repair, and FormCreate returns 0; /o also opens the output folder; with no
    // switch the form stays and no code is returned. Both - and / prefixes are accepted.
    QTest::newRow("repair and end") << QStringList{"-E"} << std::optional<int>(0) << 0;
    QTest::newRow("open the folder and end") << QStringList{"/o", "/E"} << std::optional<int>(0) << 1;
    QTest::newRow("repair and stay") << QStringList{} << std::optional<int>() << 0;
}

void RepairFlowTest::commandLine()
{
    QFETCH(QStringList, switches);
    QFETCH(std::optional<int>, exitCode);
    QFETCH(int, opened);
    const QString source = Source();
    // The source path comes first, then the switches.
    QCOMPARE(Create(QStringList{source} + switches), exitCode);
    // The form is shown even when the program is to end.
    QVERIFY(Form().isVisible());
    QCOMPARE(Form().doRepairCalls, 1);
    QCOMPARE(OutputFiles().size(), 7);
    // Ending after the repair waits for nobody: the result is only logged.
    QCOMPARE(FDialogs->modalTitles.size(), exitCode ? 0 : 1);
    QCOMPARE(FDialogs->openedUrls.size(), opened);
    QCOMPARE(Form().LogLines().last(), QStringLiteral("PSD file 'damaged.psd' has been recovered successfully!"));
}

void RepairFlowTest::commandLineWithAMissingFile()
{
    // A missing file on the command line gives no exit code, even with -E: the form stays open,
    // reports the file with an error and sets exit status 1.
    QCOMPARE(Create({QStringLiteral("/nonexistent/broken.psd"), QStringLiteral("-E")}), std::nullopt);
    QCOMPARE(FDialogs->Texts(), QStringList{QStringLiteral("Cannot open file '/nonexistent/broken.psd'!")});
    QCOMPARE(FDialogs->messages.front().icon, TMsgIcon::Error);
    QCOMPARE(Form().doRepairCalls, 0);
    QVERIFY(Form().isVisible());
    QCOMPARE(Form().ExitStatus(), 1);
    // A repair the user then makes is what the program did after all.
    Start(Source());
    QCOMPARE(Form().ExitStatus(), 0);
}

void RepairFlowTest::exitStatusWithoutTheEndSwitch()
{
    // Without -E, a missing file leaves the exit status at 0.
    QCOMPARE(Create({QStringLiteral("/nonexistent/broken.psd")}), std::nullopt);
    QCOMPARE(Form().ExitStatus(), 0);
}

QTEST_MAIN(RepairFlowTest)
#include "RepairFlowTest.moc"
