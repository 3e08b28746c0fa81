// The batch repair: building the list (dialog, drops, Delete keys, the
// duplicate rule) and running it through the real engine with scripted
// dialogs: statuses, the free-space question with its "to all" answers, stops,
// failures that do not end the batch, the gauge, the log and the summary.
#include "FileListView.h"
#include "ScriptedDialogs.h"
#include "ShellFixture.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// Each test gets a fresh temporary folder, scripted dialogs and main form; the real engine repairs
// documents written by WriteDamagedDocument.
class BatchRepairTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void duplicatesAreRefused_data();
    void duplicatesAreRefused();
    void addFilesUsesItsOwnStartFolder();
    void dropsAddLikeAddFiles();
    void deleteKeys();
    void emptyListIsReported();
    void batchOfThreeDocuments();
    void listIsLockedWhileRunning();
    void noBatchBesideASingleRepair();
    void freeSpaceQuestion_data();
    void freeSpaceQuestion();
    void stopDuringAnEntry_data();
    void stopDuringAnEntry();
    void failuresDoNotEndTheBatch();

private:
    TTestMainForm& Form() { return *FForm; }
    // The batch list: column 0 holds the source path, 1 the output folder, 2 the status.
    TFileListView* List() { return FForm->Find<TFileListView>("FileList"); }
    // Absolute path of a name inside the current test's temporary folder.
    QString Path(const QString& name) const { return FFolder->filePath(name); }
    // Damaged documents of these names in the test folder, added to the list.
    void AddDocuments(const QStringList& names);
    void Drop(const QList<QUrl>& urls);
    // The same button stops a running batch, as stopDuringAnEntry uses.
    void StartBatch() { FForm->Find<QPushButton>("btnRepairFiles")->click(); }
    QStringList Column(int column);
    QStringList Statuses() { return Column(2); }
    // Expected last log line and final message box text, with repaired the number of entries that
    // succeeded.
    QString Summary(int repaired) const { return QStringLiteral("%1 file(s) repaired successfully.").arg(repaired); }

    // Created per test in init and destroyed in reverse order in cleanup.
    std::unique_ptr<QTemporaryDir> FFolder;
    std::unique_ptr<TScriptedDialogs> FDialogs;
    std::unique_ptr<TDialogsOverride> FUse;
    std::unique_ptr<TTestMainForm> FForm;
};

namespace {

const QString kNotRepaired = QStringLiteral("Not Repaired");
const QString kSuccessful = QStringLiteral("Successful");
const QString kFailed = QStringLiteral("Failed");
const QString kAborted = QStringLiteral("Aborted");
const QString kSkipped = QStringLiteral("Skipped");
// A line of 56 dashes that the log puts between sections.
const QString kSeparator(56, QLatin1Char('-'));
const QString kDuplicate = QStringLiteral("File already exists in the list!");

// First argument of each recorded signal, in order; for valueChanged, the sequence of gauge
// values.
QList<int> Values(const QSignalSpy& spy)
{
    QList<int> values;
    for (const QList<QVariant>& arguments : spy) {
        values << arguments.front().toInt();
    }
    return values;
}

}  // namespace

void BatchRepairTest::init()
{
    UseTestSettings();
    FFolder = std::make_unique<QTemporaryDir>();
    FDialogs = std::make_unique<TScriptedDialogs>();
    FUse = std::make_unique<TDialogsOverride>(*FDialogs);
    FForm = std::make_unique<TTestMainForm>();
    // The form is created after the override is in place, so every dialog it raises goes to the
    // script.
    FForm->FormCreate({});
}

void BatchRepairTest::cleanup()
{
    // The form goes first so nothing it does while closing reaches a removed override; FUse before
    // FDialogs, which it refers to; the folder last, once nothing uses its files.
    FForm.reset();
    FUse.reset();
    FDialogs.reset();
    FFolder.reset();
}

void BatchRepairTest::AddDocuments(const QStringList& names)
{
    for (const QString& name : names) {
        // Each document is written to the folder and listed directly, without the open dialog.
        FForm->AddFileToList(WriteDamagedDocument(*FFolder, name));
    }
}

void BatchRepairTest::Drop(const QList<QUrl>& urls)
{
    // As a file manager's drag arrives: it enters the list, then drops.
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Sent to the viewport, which is where an item view receives drag and drop events.
    QCoreApplication::sendEvent(List()->viewport(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(List()->viewport(), &drop);
    QCoreApplication::processEvents();  // the files are taken once the drop has completed
}

QStringList BatchRepairTest::Column(int column)
{
    QStringList texts;
    // Top-level items only, in list order.
    for (int i = 0; i < List()->topLevelItemCount(); ++i) {
        texts << List()->topLevelItem(i)->text(column);
    }
    return texts;
}

void BatchRepairTest::duplicatesAreRefused_data()
{
    // Paths relative to the test folder, which holds Photo.psd, photo.psd, a
    // folder sub/ and link.psd, a symbolic link to Photo.psd; all are chosen
    // together in the open dialog.
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<int>("refused");
    QTest::newRow("the same path twice") << QStringList{"Photo.psd", "Photo.psd"} << QStringList{"Photo.psd"} << 1;
    QTest::newRow("letter case makes another file")
        << QStringList{"Photo.psd", "photo.psd"} << QStringList{"Photo.psd", "photo.psd"} << 0;
    QTest::newRow("dot and dot-dot resolved")
        << QStringList{"./Photo.psd", "sub/../Photo.psd", "sub//../Photo.psd"} << QStringList{"Photo.psd"} << 2;
    QTest::newRow("a symbolic link to a listed file") << QStringList{"Photo.psd", "link.psd"} << QStringList{"Photo.psd"} << 1;
    // Of five chosen, the second Photo.psd, link.psd (the same file as Photo.psd) and the second
    // photo.psd are refused, three in all, while letter case keeps the two names apart.
    QTest::newRow("each duplicate of a selection")
        << QStringList{"Photo.psd", "photo.psd", "Photo.psd", "link.psd", "photo.psd"}
        << QStringList{"Photo.psd", "photo.psd"} << 3;
}

void BatchRepairTest::duplicatesAreRefused()
{
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, listed);
    QFETCH(int, refused);
    WriteDamagedDocument(*FFolder, QStringLiteral("Photo.psd"));
    WriteDamagedDocument(*FFolder, QStringLiteral("photo.psd"));
    QVERIFY(QDir(FFolder->path()).mkdir(QStringLiteral("sub")));
    // The link is made inside the test folder, pointing at Photo.psd.
    QVERIFY(QFile::link(Path(QStringLiteral("Photo.psd")), Path(QStringLiteral("link.psd"))));
    for (const QString& name : chosen) {
        // All chosen paths come back from a single open dialog, as one multiple selection.
        FDialogs->filesToOpen << FFolder->path() + QLatin1Char('/') + name;
    }

    Form().Find<QPushButton>("btnAddFiles")->click();

    QStringList sources;
    QStringList targets;
    for (const QString& name : listed) {
        sources << Path(name);
        // The output folder is the name without its 4-character ".psd" suffix plus "_recovered/":
        // "Photo.psd" gives "Photo_recovered/" in the same folder.
        targets << Path(name.chopped(4) + QStringLiteral("_recovered/"));
    }
    QCOMPARE(Column(0), sources);
    QCOMPARE(Column(1), targets);
    QCOMPARE(Statuses(), QStringList(listed.size(), kNotRepaired));
    // One error box per refused path, each with the same text.
    QCOMPARE(FDialogs->Texts(), QStringList(refused, kDuplicate));
    for (const TScriptedDialogs::Message& message : FDialogs->messages) {
        QCOMPARE(message.icon, TMsgIcon::Error);
    }
}

void BatchRepairTest::addFilesUsesItsOwnStartFolder()
{
    Form().Find<QToolButton>("btnSrcMore")->click();  // cancelled
    // Kept to show later that Add Files leaves this folder unchanged.
    const QString singleFileFolder = FDialogs->openDialogFolder;
    FDialogs->filesToOpen = {WriteDamagedDocument(*FFolder, QStringLiteral("a.psd"))};
    // The script picks filter index 2 in the Add Files dialog.
    FDialogs->filterChosen = 2;
    Form().Find<QPushButton>("btnAddFiles")->click();
    // Add Files opened in the home folder with filter index 1 offered.
    QCOMPARE(FDialogs->openDialogFolder, QDir::homePath());
    QCOMPARE(FDialogs->openDialogFilterIndex, 1);

    // The single-file dialog's folder stays as it was; the filter chosen is kept.
    Form().Find<QToolButton>("btnSrcMore")->click();
    QCOMPARE(FDialogs->openDialogFolder, singleFileFolder);
    QCOMPARE(FDialogs->openDialogFilterIndex, 2);
}

void BatchRepairTest::dropsAddLikeAddFiles()
{
    const QString first = WriteDamagedDocument(*FFolder, QStringLiteral("a.psd"));
    const QString second = WriteDamagedDocument(*FFolder, QStringLiteral("b.psd"));
    // The same file twice and a remote URL: the repeat is refused with the duplicate message, the
    // remote URL is left out without any message, and the order of arrival is kept.
    Drop({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second), QUrl::fromLocalFile(first),
          QUrl(QStringLiteral("https://example.org/c.psd"))});
    QCOMPARE(Column(0), (QStringList{first, second}));
    QCOMPARE(FDialogs->Texts(), QStringList{kDuplicate});
}

void BatchRepairTest::deleteKeys()
{
    AddDocuments({"a.psd", "b.psd", "c.psd"});
    List()->topLevelItem(0)->setSelected(true);
    List()->topLevelItem(2)->setSelected(true);
    // Delete removes the selected first and third rows, leaving b.psd.
    QTest::keyClick(List(), Qt::Key_Delete);
    QCOMPARE(Column(0), QStringList{Path("b.psd")});
    // Shift+Delete removes what remains, so the list ends empty.
    QTest::keyClick(List(), Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(List()->topLevelItemCount(), 0);
}

void BatchRepairTest::emptyListIsReported()
{
    StartBatch();
    QCOMPARE(FDialogs->Texts(), QStringList{QStringLiteral("Please add files to the list first!")});
    // The engine is never called for an empty list.
    QCOMPARE(Form().doRepairCalls, 0);
    // The log stays untouched, its text read as a single empty line.
    QVERIFY(Form().LogLines() == QStringList{QString()});
}

void BatchRepairTest::batchOfThreeDocuments()
{
    AddDocuments({"a.psd", "b.psd", "c.psd"});
    QSignalSpy gauge(Form().Find<QProgressBar>("BatchGauge"), &QProgressBar::valueChanged);
    int entriesWithClocks = 0;
    int lastCalls = 0;
    // Checked once per entry: only on the first TESSEL_MSG_FILE_WRITTEN after doRepairCalls has
    // changed, so three entries can give at most 3.
    Form().onMessage = [&](std::uint32_t message, std::uintptr_t) {
        // The Repair page's clock runs for each entry beside the batch's.
        if (message == TESSEL_MSG_FILE_WRITTEN && Form().doRepairCalls != lastCalls) {
            lastCalls = Form().doRepairCalls;
            entriesWithClocks += Form().IsElapsedTimerRunning() && Form().Find<QTimer>("BatchTimer")->isActive();
        }
    };
    StartBatch();

    QCOMPARE(Statuses(), QStringList(3, kSuccessful));
    // Gauge values are whole percentages of entries done: 1 of 3 gives 33, 2 of 3 gives 66, 3 of 3
    // gives 100.
    QCOMPARE(Values(gauge), (QList<int>{33, 66, 100}));
    QCOMPARE(Form().Find<QLabel>("labBatchProgress")->text(), QStringLiteral("100% completed"));
    // The Repair page's own gauge ends full after the last entry.
    QCOMPARE(Form().Find<QProgressBar>("Gauge")->value(), 100);
    QCOMPARE(entriesWithClocks, 3);
    for (const QString stem : {"a", "b", "c"}) {
        const QStringList files =
            QDir(Path(stem + QStringLiteral("_recovered"))).entryList(QDir::Files, QDir::Name);
        // Sorted by name, the first six files are each layer with its mask; the seventh matches
        // stem_<digits>.psd.
        QCOMPARE(files.mid(0, 6), (QStringList{"Layer0.psd", "Layer0_mask.psd", "Layer1.psd", "Layer1_mask.psd",
                                               "Layer2.psd", "Layer2_mask.psd"}));
        QCOMPARE(files.size(), 7);
        QVERIFY(QRegularExpression(QStringLiteral("^%1_[0-9]+\\.psd$").arg(stem)).match(files.last()).hasMatch());
    }

    const QStringList log = Form().LogLines();
    // Batch header: start line, separator, count, separator, empty line, then the first entry's
    // start.
    QCOMPARE(log.mid(0, 6), (QStringList{"Start batch repair process ...", kSeparator,
                                         "Total file(s) to be repaired: 3.", kSeparator, QString(),
                                         "Start repair process ..."}));
    QCOMPARE(log.count(QStringLiteral("Start repair process ...")), 3);
    QCOMPARE(log.count(QStringLiteral("Repair process completes.")), 3);
    // indexOf returns a size type; the cast keeps comparisons in int.
    const int second = static_cast<int>(log.indexOf("Output fixed file as: '" + Path("b_recovered/") + "'"));
    QVERIFY(second > 0);
    // The line before the output folder names the source and its size in bytes, formatted for the
    // current locale.
    QCOMPARE(log[second - 1], "File to be repaired: '" + Path("b.psd") + "'; File size: " +
                                  QLocale().toString(QFileInfo(Path("b.psd")).size()) + " bytes");
    const int result = static_cast<int>(log.indexOf(QStringLiteral("PSD file 'b.psd' has been recovered successfully!")));
    QVERIFY(result > second);
    // After each entry's result come a separator and an empty line, then the next entry starts.
    QCOMPARE(log.mid(result + 1, 3), (QStringList{kSeparator, QString(), "Start repair process ..."}));
    // The last eight lines: separator, empty line, separator, the consumed time at size - 5, then
    // the four footer lines ending with the summary.
    QCOMPARE(log.mid(log.size() - 8, 3), (QStringList{kSeparator, QString(), kSeparator}));
    // Only the start is fixed; the seconds vary from run to run.
    QVERIFY(log[log.size() - 5].startsWith(QStringLiteral("Batch repair consumed time: 0 day(s) 0 hour(s) 0 minute(s) ")));
    QCOMPARE(log.mid(log.size() - 4),
             (QStringList{kSeparator, "Batch repair process completes.", kSeparator, Summary(3)}));

    // The summary is the only message box, with the information icon.
    QCOMPARE(FDialogs->Texts(), QStringList{Summary(3)});
    QCOMPARE(FDialogs->messages.back().icon, TMsgIcon::Information);
    QVERIFY(FDialogs->modalTitles.isEmpty());  // no result form per entry
    // After the batch, the start button is back to its Start caption and skin, and the controls
    // locked during the run are enabled again.
    auto* start = Form().Find<QPushButton>("btnRepairFiles");
    QCOMPARE(start->text(), QStringLiteral("&Start Repair"));
    QCOMPARE(start->property("skin").toString(), QStringLiteral("startbutton"));
    QVERIFY(Form().Find<QPushButton>("btnRepair")->isEnabled());
    QVERIFY(Form().Find<QPushButton>("btnAddFiles")->isEnabled());
    QVERIFY(!Form().Find<QTimer>("BatchTimer")->isActive());
}

void BatchRepairTest::listIsLockedWhileRunning()
{
    AddDocuments({"a.psd", "b.psd"});
    const QString single = WriteDamagedDocument(*FFolder, QStringLiteral("single.psd"));
    Form().Find<QLineEdit>("txtSrcFile")->setText(single);
    bool checked = false;
    QStringList lookWhileRunning;
    QList<bool> enabledWhileRunning;
    int entriesWhileRunning = 0;
    int callsWhileRunning = 0;
    // Runs once, at the first progress message, while the batch's first entry is still being
    // repaired.
    Form().onMessage = [&](std::uint32_t message, std::uintptr_t) {
        if (checked || message != TESSEL_MSG_PROGRESS) {
            return;
        }
        checked = true;
        auto* start = Form().Find<QPushButton>("btnRepairFiles");
        lookWhileRunning = {start->text(), start->property("skin").toString()};
        for (const char* name : {"btnRepair", "btnAddFiles", "btnRemoveFiles", "btnRemoveAll", "btnSearchFiles",
                                 "btnBatchSaveLog"}) {
            enabledWhileRunning << Form().Find<QPushButton>(name)->isEnabled();
        }
        // Every way to change the list is tried: removing the selection, removing all, dropping a
        // new file.
        List()->selectAll();
        QTest::keyClick(List(), Qt::Key_Delete);
        QTest::keyClick(List(), Qt::Key_Delete, Qt::ShiftModifier);
        Drop({QUrl::fromLocalFile(single)});
        entriesWhileRunning = List()->topLevelItemCount();
        Form().btnRepairClick();  // a single-file repair cannot start beside the batch
        callsWhileRunning = Form().doRepairCalls;
    };
    StartBatch();

    QVERIFY(checked);
    QCOMPARE(lookWhileRunning, (QStringList{"&Stop Repair", "stopbutton"}));
    QCOMPARE(enabledWhileRunning, QList<bool>(6, false));
    // Both entries remain and the dropped file was not added.
    QCOMPARE(entriesWhileRunning, 2);
    // At that point only the batch's first entry had called the engine; the single-file click
    // added no call.
    QCOMPARE(callsWhileRunning, 1);
    // Two calls in all, one per batch entry.
    QCOMPARE(Form().doRepairCalls, 2);
    QCOMPARE(Statuses(), QStringList(2, kSuccessful));
    QCOMPARE(FDialogs->Texts(), QStringList{Summary(2)});
}

void BatchRepairTest::noBatchBesideASingleRepair()
{
    AddDocuments({"a.psd"});
    Form().Find<QLineEdit>("txtSrcFile")->setText(WriteDamagedDocument(*FFolder, QStringLiteral("single.psd")));
    bool checked = false;
    // Starts true so the check fails if the hook never ran.
    bool batchStartEnabled = true;
    Form().onMessage = [&](std::uint32_t message, std::uintptr_t) {
        if (!checked && message == TESSEL_MSG_PROGRESS) {
            checked = true;
            batchStartEnabled = Form().Find<QPushButton>("btnRepairFiles")->isEnabled();
            // Called directly because click() does nothing on a disabled button.
            Form().btnRepairFilesClick();
        }
    };
    Form().Find<QPushButton>("btnRepair")->click();

    QVERIFY(checked);
    QVERIFY(!batchStartEnabled);
    // Only the single repair reached the engine.
    QCOMPARE(Form().doRepairCalls, 1);
    QCOMPARE(Statuses(), QStringList{kNotRepaired});
    // No message box at all, not even a refusal.
    QVERIFY(FDialogs->messages.isEmpty());
    QVERIFY(Form().Find<QPushButton>("btnRepairFiles")->isEnabled());
}

void BatchRepairTest::freeSpaceQuestion_data()
{
    QTest::addColumn<QList<TMsgAnswer>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QStringList>("statuses");
    QTest::newRow("No to All skips the later entries without asking")
        << QList<TMsgAnswer>{TMsgAnswer::NoToAll} << 1 << QStringList{kSkipped, kSkipped, kSkipped};
    QTest::newRow("Yes to All repairs the later entries without asking")
        << QList<TMsgAnswer>{TMsgAnswer::YesToAll} << 1 << QStringList{kSuccessful, kSuccessful, kSuccessful};
    QTest::newRow("No and Yes ask again")
        << QList<TMsgAnswer>{TMsgAnswer::No, TMsgAnswer::Yes, TMsgAnswer::No} << 3
        << QStringList{kSkipped, kSuccessful, kSkipped};
    // Yes repairs a.psd, Cancel on b.psd aborts it and ends the batch, so c.psd is never reached
    // and only two questions are asked.
    QTest::newRow("Cancel aborts the entry and ends the batch")
        << QList<TMsgAnswer>{TMsgAnswer::Yes, TMsgAnswer::Cancel} << 2
        << QStringList{kSuccessful, kAborted, kNotRepaired};
}

void BatchRepairTest::freeSpaceQuestion()
{
    QFETCH(QList<TMsgAnswer>, answers);
    QFETCH(int, questions);
    QFETCH(QStringList, statuses);
    AddDocuments({"a.psd", "b.psd", "c.psd"});
    // With freeSpaceAnswer false, the question is expected before each entry until a "to all"
    // answer settles the rest.
    Form().freeSpaceAnswer = false;
    // Answers are used in order, one per message box.
    FDialogs->answers = answers;
    StartBatch();

    QCOMPARE(Statuses(), statuses);
    const int repaired = static_cast<int>(statuses.count(kSuccessful));
    QCOMPARE(Form().doRepairCalls, repaired);
    // One box per question plus the summary.
    QCOMPARE(FDialogs->messages.size(), questions + 1);
    const QString question = QStringLiteral(
        "Warning 3: Free spaces on drive '%1' may not be enough for destination file '%2'! Still proceed?");
    // Root of the volume holding the test folder, as the question names it.
    const QString drive = QStorageInfo(FFolder->path()).rootPath();
    for (int i = 0; i < questions; ++i) {
        QCOMPARE(FDialogs->messages[i].buttons, TMsgButtons::YesNoCancelAll);
        // Question i names entry a, b or c by its output folder: i = 1 gives 'b' and
        // ".../b_recovered/".
        QCOMPARE(FDialogs->messages[i].text, question.arg(drive, Path(QString(QChar(u'a' + i)) + "_recovered/")));
    }
    QCOMPARE(FDialogs->messages.back().text, Summary(repaired));
    QCOMPARE(Form().LogLines().last(), Summary(repaired));
    const QStringList log = Form().LogLines();
    for (int i = 0; i < 3; ++i) {
        const QString name = QString(QChar(u'a' + i)) + ".psd";
        // Successful entries leave no skip or abort line to find.
        const QString expected = statuses[i] == kSkipped   ? "Skip repairing file '" + name + "'."
                                 : statuses[i] == kAborted ? "Abort repairing file '" + name + "'."
                                                           : QString();
        if (!expected.isEmpty()) {
            const int line = static_cast<int>(log.indexOf(expected));
            QVERIFY2(line > 0, qPrintable(expected));
            // The skip or abort line sits between separators and is followed by an empty line.
            QCOMPARE(log.mid(line - 1, 4), (QStringList{kSeparator, expected, kSeparator, QString()}));
        }
    }
}

void BatchRepairTest::stopDuringAnEntry_data()
{
    QTest::addColumn<std::uint32_t>("stopAt");
    QTest::addColumn<TMsgAnswer>("answer");
    QTest::addColumn<QStringList>("statuses");
    // Stop confirmed after the first entry wrote its output: that entry still counts as successful
    // and the rest stay unrepaired.
    QTest::newRow("after the engine wrote a file")
        << std::uint32_t{TESSEL_MSG_FILE_WRITTEN} << TMsgAnswer::Yes
        << QStringList{kSuccessful, kNotRepaired, kNotRepaired};
    // Stop confirmed before anything was written: the running entry is aborted.
    QTest::newRow("before the engine wrote a file")
        << std::uint32_t{TESSEL_MSG_PROGRESS} << TMsgAnswer::Yes << QStringList{kAborted, kNotRepaired, kNotRepaired};
    // Stop declined: the batch runs to its end.
    QTest::newRow("declined") << std::uint32_t{TESSEL_MSG_PROGRESS} << TMsgAnswer::No
                              << QStringList{kSuccessful, kSuccessful, kSuccessful};
}

void BatchRepairTest::stopDuringAnEntry()
{
    QFETCH(std::uint32_t, stopAt);
    QFETCH(TMsgAnswer, answer);
    QFETCH(QStringList, statuses);
    AddDocuments({"a.psd", "b.psd", "c.psd"});
    bool asked = false;
    Form().onMessage = [&](std::uint32_t message, std::uintptr_t) {
        // Only the first matching message reacts; clicking the start button during a batch asks
        // whether to stop.
        if (!asked && message == stopAt) {
            asked = true;
            // One answer, for the confirmation box this click raises.
            FDialogs->answers = {answer};
            Form().Find<QPushButton>("btnRepairFiles")->click();
        }
    };
    StartBatch();

    QCOMPARE(Statuses(), statuses);
    const int repaired = static_cast<int>(statuses.count(kSuccessful));
    QCOMPARE(FDialogs->Texts(), (QStringList{"The batch repair process is still in progress. Are you sure to abort it?",
                                             Summary(repaired)}));
    QCOMPARE(FDialogs->messages.front().icon, TMsgIcon::Warning);
    QCOMPARE(FDialogs->messages.front().buttons, TMsgButtons::YesNoDefaultNo);  // Enter does not abort
    // The abort line appears in the log only when the stop is confirmed.
    QCOMPARE(Form().LogLines().contains(QStringLiteral("User aborts the repair process.")), answer == TMsgAnswer::Yes);

    // The next batch starts afresh: every status back to "Not Repaired" first.
    Form().onMessage = nullptr;
    FDialogs->messages.clear();
    StartBatch();
    // All three succeed, including entries the first run aborted or left unrepaired.
    QCOMPARE(Statuses(), QStringList(3, kSuccessful));
    QCOMPARE(FDialogs->Texts(), QStringList{Summary(3)});
}

void BatchRepairTest::failuresDoNotEndTheBatch()
{
    const QString noise = Path(QStringLiteral("noise.psd"));
    // An existing file of 4096 identical bytes that the engine is expected to fail on.
    tessel::testing::WriteFile(noise.toStdString(), tessel::testing::Bytes(4096, 0x11));
    Form().AddFileToList(noise);
    AddDocuments({"gone.psd", "blocked.psd", "good.psd"});
    // Listed first, then deleted, so the entry points at a missing source.
    QVERIFY(QFile::remove(Path(QStringLiteral("gone.psd"))));
    // A file where the output folder should go.
    tessel::testing::WriteFile(Path(QStringLiteral("blocked_recovered")).toStdString(), tessel::testing::Bytes(1, 0));
    QSignalSpy gauge(Form().Find<QProgressBar>("BatchGauge"), &QProgressBar::valueChanged);
    StartBatch();

    // noise.psd and gone.psd fail, blocked.psd is skipped, good.psd succeeds: no failure stops the
    // batch before its last entry.
    QCOMPARE(Statuses(), (QStringList{kFailed, kFailed, kSkipped, kSuccessful}));
    // No 75 is expected: the skipped third entry does not move the gauge, and the last entry takes
    // it to 100.
    QCOMPARE(Values(gauge), (QList<int>{25, 50, 100}));
    // The engine's box for the source it cannot open, then the summary.
    QCOMPARE(FDialogs->messages.size(), 2);
    QVERIFY(FDialogs->messages[0].text.contains(QStringLiteral("gone.psd")));
    QCOMPARE(FDialogs->messages[0].icon, TMsgIcon::Information);
    // Only good.psd counts as repaired.
    QCOMPARE(FDialogs->messages[1].text, Summary(1));
    const QStringList log = Form().LogLines();
    // Failures are logged with full paths, skips and successes with file names only.
    QVERIFY(log.contains("Fail to repair file '" + noise + "'!"));
    QVERIFY(log.contains("Fail to repair file '" + Path("gone.psd") + "'!"));
    QVERIFY(log.contains(QStringLiteral("Skip repairing file 'blocked.psd'.")));
    QVERIFY(log.contains(QStringLiteral("PSD file 'good.psd' has been recovered successfully!")));
}

QTEST_MAIN(BatchRepairTest)
#include "BatchRepairTest.moc"
