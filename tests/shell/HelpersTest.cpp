// The shared helpers: names, texts, elapsed times, links, the question series,
// the command line, the drop target and the version texts.
#include "CommandLine.h"
#include "DragEdit.h"
#include "MarlInfo.h"
#include "MarlUtils.h"
#include "QtDialogs.h"
#include "RepairRate.h"
#include "ScriptedDialogs.h"
#include "SettingsStore.h"
#include "WidgetUtils.h"
#include "ShellFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QMimeData>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

// Checks the shell's shared helper functions with Qt Test. Most checks are data-driven: each _data
// slot fills a table of rows, and the matching slot fetches one row and compares the helper's
// result with it. Qt Test calls init before every test function, so settings written here go to
// the store that UseTestSettings selects. Helpers that ask questions or open addresses are checked
// through a scripted dialog layer, which records the messages and addresses and is installed for
// the lifetime of a TDialogsOverride. Only the Enter test opens a real Qt message box.
class HelpersTest : public QObject {
    Q_OBJECT
private slots:
    void init() { UseTestSettings(); }
    void removeFileExt_data();
    void removeFileExt();
    void regAppName_data();
    void regAppName();
    void filterExt_data();
    void filterExt();
    void stripHtml_data();
    void stripHtml();
    void elapsedTime_data();
    void elapsedTime();
    void trackingCode_data();
    void trackingCode();
    void shellOpenTakesOnlyWebAddressesAndPaths_data();
    void shellOpenTakesOnlyWebAddressesAndPaths();
    void confirmForAllRemembersAnswers();
    void repairRate_data();
    void repairRate();
    void enterAnswersWithTheDefaultButton_data();
    void enterAnswersWithTheDefaultButton();
    void smallTextHelpers();
    void uniqueTempFileNameSkipsExistingFiles();
    void freeBytesOfTheFolderItself();
    void commandLine_data();
    void commandLine();
    void droppedFilesGiveTheFirstLocalFile();
    void versionTexts();
};

void HelpersTest::removeFileExt_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("extension") << "/home/me/poster.psd" << "/home/me/poster";
    QTest::newRow("only the last extension") << "/dir/file.tar.gz" << "/dir/file.tar";
    // Only a dot after the last slash marks an extension, so the dot in 'dir.old' is left alone.
    QTest::newRow("dot in a folder only") << "/dir.old/file" << "/dir.old/file";
    QTest::newRow("no dot") << "scan" << "scan";
    // A name made of only a dot and letters counts as all extension: '/home/me/.psd' loses '.psd'
    // and keeps the folder with its trailing slash.
    QTest::newRow("hidden file") << "/home/me/.psd" << "/home/me/";
}

void HelpersTest::removeFileExt()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(RemoveFileExt(name), expected);
}

void HelpersTest::regAppName_data()
{
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QString>("expected");
    QTest::newRow("trailing 64") << "/opt/bin/Foo64" << "Foo";
    QTest::newRow("plain") << "/opt/bin/Foo" << "Foo";
    // A trailing '64' is dropped both as a name suffix and as an extension, and a real extension
    // is removed before the suffix, so 'Foo64.exe' and 'Foo.64' both give 'Foo'.
    QTest::newRow("64 as extension") << "/opt/bin/Foo.64" << "Foo";
    QTest::newRow("64 before an extension") << "Foo64.exe" << "Foo";
}

void HelpersTest::regAppName()
{
    QFETCH(QString, exe);
    QFETCH(QString, expected);
    QCOMPARE(GetRegAppName(exe), expected);
}

void HelpersTest::filterExt_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    // The index is 1-based over the description|pattern pairs. Entry 1's pattern '*.psd;*.pdd'
    // yields only its first extension, 'psd', and entry 2's '*.*' yields '*'.
    QTest::newRow("first entry") << 1 << "psd";
    QTest::newRow("all files") << 2 << "*";
    // An index past the last pair and index 0 both give an empty extension rather than failing.
    QTest::newRow("no such entry") << 3 << "";
    QTest::newRow("zero") << 0 << "";
}

void HelpersTest::filterExt()
{
    QFETCH(int, index);
    QFETCH(QString, expected);
    QCOMPARE(GetFilterExt(QStringLiteral("Photoshop image files (*.psd;*.pdd)|*.psd;*.pdd|All files (*.*)|*.*"), index),
             expected);
}

void HelpersTest::stripHtml_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");
    // A <br> becomes a newline, and every other tag vanishes while its inner text is kept.
    QTest::newRow("bold and a break") << "<B>word</B><br>" << "word\n";
    QTest::newRow("link and colour") << "See <A HREF=\"https://x\"><FONT COLOR=\"red\">here</FONT></A>." << "See here.";
    // Entities are decoded to their characters, and the '<' and '>' they produce stay in the
    // result instead of being read as a tag.
    QTest::newRow("escaped name shows as written") << "'a&lt;b&gt;&amp;.psd'" << "'a<b>&.psd'";
    // A '<' with no closing '>' is plain text and survives unchanged.
    QTest::newRow("lone open bracket stays") << "1 < 2" << "1 < 2";
}

void HelpersTest::stripHtml()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QCOMPARE(StripHtml(html), expected);
}

void HelpersTest::elapsedTime_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<QString>("expected");
    // The expected results show the pattern rules: quoted parts are literal, %d is whole days, h
    // is hours, n is minutes, s is seconds and z is milliseconds.
    const QString label = QStringLiteral("\"%d day(s)\" h \"hour(s)\" n \"minute(s) \"");
    const QString log =
        QStringLiteral("\"Consumed time: %d day(s)\" h \"hour(s)\" n \"minute(s)\" s \"second(s)\" z \"millisecond(s).\"");
    // (24 + 2) h + 3 min + 4 s plus 5 ms is 93,784,005 ms. Both patterns split this as 1 day, 2
    // hours, 3 minutes, 4 seconds and 5 milliseconds, and the label pattern shows only the first
    // three.
    const qint64 span = ((24 + 2) * 3600 + 3 * 60 + 4) * 1000 + 5;
    QTest::newRow("label") << label << span << "1 day(s) 2 hour(s) 3 minute(s) ";
    QTest::newRow("log") << log << span << "Consumed time: 1 day(s) 2 hour(s) 3 minute(s) 4 second(s) 5 millisecond(s).";
    // 3,900,000 ms is 1 hour 5 minutes, and the days field still shows as 0.
    QTest::newRow("one hour five minutes") << label << qint64{(3600 + 300) * 1000} << "0 day(s) 1 hour(s) 5 minute(s) ";
    QTest::newRow("zero") << label << qint64{0} << "0 day(s) 0 hour(s) 0 minute(s) ";
    // Doubled letters pad to two digits and zzz pads to three: 3,723,004 ms gives 01:02:03.004.
    QTest::newRow("padded fields") << "hh:nn:ss.zzz" << qint64{(3600 + 2 * 60 + 3) * 1000 + 4} << "01:02:03.004";
    // Single quotes mark literal text just as double quotes do. 2 × 86,400,000 + 3,600,000 ms is 2
    // days and 1 hour.
    QTest::newRow("single quotes") << "'%d d' h'h'" << qint64{2 * 86400000 + 3600000} << "2 d 1h";
}

void HelpersTest::elapsedTime()
{
    QFETCH(QString, pattern);
    QFETCH(qint64, milliseconds);
    QFETCH(QString, expected);
    QCOMPARE(FormatElapsedTime(pattern, std::chrono::milliseconds(milliseconds)), expected);
}

void HelpersTest::trackingCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    // With no stored code, the address comes back unchanged.
    QTest::newRow("no code") << "" << "https://www.quorvane.com/support/" << "https://www.quorvane.com/support/";
    QTest::newRow("code") << "news" << "https://www.quorvane.com/support/"
                          << "https://www.quorvane.com/support/?utm_source=news";
    // An address that already has a query gets the code appended with '&' instead of '?'.
    QTest::newRow("address with a query") << "news" << "https://www.quorvane.com/p?lang=de"
                                          << "https://www.quorvane.com/p?lang=de&utm_source=news";
    // The characters '&', '=' and '#' are percent-encoded, so the whole code stays a single
    // utm_source value.
    QTest::newRow("code cannot change the address")
        << "a&b=c#d" << "https://www.quorvane.com/" << "https://www.quorvane.com/?utm_source=a%26b%3Dc%23d";
}

void HelpersTest::trackingCode()
{
    QFETCH(QString, code);
    QFETCH(QString, url);
    QFETCH(QString, expected);
    {
        // The store is named from this executable's path, and the inner block ends its lifetime
        // before GetTrackingCode reads the value back.
        TSettingsStore store(GetRegAppName(QCoreApplication::applicationFilePath()));
        store.WriteString(QStringLiteral("TrackingCode"), code);
    }
    // For an empty code the settings file is also deleted, so this row checks the case where no
    // code is stored at all, not only an empty one.
    if (code.isEmpty()) {
        QFile::remove(TestSettingsFile(TestProgramName()));
    }
    QCOMPARE(GetTrackingCode(), code);
    QCOMPARE(AddTrackingCode(url), expected);
}

void HelpersTest::shellOpenTakesOnlyWebAddressesAndPaths_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("opened");
    QTest::newRow("web page") << "https://www.quorvane.com/" << "https://www.quorvane.com/";
    QTest::newRow("mail") << "mailto:support@quorvane.com" << "mailto:support@quorvane.com";
    // An absolute folder path is turned into a file URL before it is opened.
    QTest::newRow("folder") << "/tmp/out dir/" << "file:///tmp/out dir/";
    // Only web and mail addresses and absolute paths are opened. An explicit file URL and a
    // relative path are refused, and nothing reaches the dialog layer.
    QTest::newRow("other scheme refused") << "file:///usr/bin/xterm" << "";
    QTest::newRow("relative path refused") << "out/" << "";
}

void HelpersTest::shellOpenTakesOnlyWebAddressesAndPaths()
{
    QFETCH(QString, target);
    QFETCH(QString, opened);
    TScriptedDialogs dialogs;
    TDialogsOverride use(dialogs);
    // ShellOpen must report success exactly when the scripted layer received an address, and the
    // first recorded address must be the expected one.
    QCOMPARE(ShellOpen(target), !opened.isEmpty());
    QCOMPARE(dialogs.openedUrls.isEmpty() ? QString() : dialogs.openedUrls.front().toString(), opened);
}

void HelpersTest::confirmForAllRemembersAnswers()
{
    TScriptedDialogs dialogs;
    // Answers are consumed one per question shown, in order. q1 gets No and q2 gets YesToAll,
    // while the trailing Yes is never used because q3 is not asked.
    dialogs.answers = {TMsgAnswer::No, TMsgAnswer::YesToAll, TMsgAnswer::Yes};
    bool yesToAll = false;
    bool noToAll = false;
    // cancelled starts as true to show that an ordinary answer clears it.
    bool cancelled = true;
    QVERIFY(!ConfirmForAll(&dialogs, nullptr, QStringLiteral("q1"), yesToAll, cancelled, noToAll));
    QVERIFY(!cancelled);
    QVERIFY(ConfirmForAll(&dialogs, nullptr, QStringLiteral("q2"), yesToAll, cancelled, noToAll));
    QVERIFY(yesToAll);
    // After YesToAll the flag answers by itself: q3 returns true without a dialog, so only q1 and
    // q2 were shown.
    QVERIFY(ConfirmForAll(&dialogs, nullptr, QStringLiteral("q3"), yesToAll, cancelled, noToAll));
    QCOMPARE(dialogs.Texts(), (QStringList{QStringLiteral("q1"), QStringLiteral("q2")}));
    // The question offers yes, no and cancel together with the for-all answers.
    QCOMPARE(dialogs.messages.front().buttons, TMsgButtons::YesNoCancelAll);

    yesToAll = false;
    dialogs.answers = {TMsgAnswer::NoToAll, TMsgAnswer::Yes};
    QVERIFY(!ConfirmForAll(&dialogs, nullptr, QStringLiteral("q4"), yesToAll, cancelled, noToAll));
    // NoToAll likewise answers q5 without a dialog. The recorded messages are kept across the
    // answer resets, so the count grows only by q4, to 3.
    QVERIFY(!ConfirmForAll(&dialogs, nullptr, QStringLiteral("q5"), yesToAll, cancelled, noToAll));
    QCOMPARE(dialogs.messages.size(), 3);

    noToAll = false;
    dialogs.answers = {TMsgAnswer::Cancel};
    // Cancel makes ConfirmForAll return true and sets cancelled, so a true result alone does not
    // mean yes; cancelled tells the two apart.
    QVERIFY(ConfirmForAll(&dialogs, nullptr, QStringLiteral("q6"), yesToAll, cancelled, noToAll));
    QVERIFY(cancelled);
    // With no dialog layer nothing is asked; the result is true and cancelled is cleared.
    QVERIFY(ConfirmForAll(nullptr, nullptr, QStringLiteral("q7"), yesToAll, cancelled, noToAll));
    QVERIFY(!cancelled);
}

void HelpersTest::smallTextHelpers()
{
    // In the caption, '&&' is an escaped ampersand and '&A' an accelerator. The state text keeps
    // the caption exactly as set and appends ': Yes' or ': No'.
    QCheckBox box(QStringLiteral("&Auto check && apply"));
    box.setChecked(true);
    QCOMPARE(CheckBoxStateText(box), QStringLiteral("&Auto check && apply: Yes"));
    box.setChecked(false);
    QCOMPARE(CheckBoxStateText(box), QStringLiteral("&Auto check && apply: No"));

    QStringList lines{QStringLiteral("C:\\a C:\\b"), QStringLiteral("c:\\c")};
    // Replacement is case-sensitive and covers every occurrence in a line: 'C:\' is replaced twice
    // in the first line, while 'c:\' in the second line is untouched.
    ReplaceInLines(lines, QStringLiteral("C:\\"), QStringLiteral("/"));
    QCOMPARE(lines, (QStringList{QStringLiteral("/a /b"), QStringLiteral("c:\\c")}));

    // Width is measured with the widget's font, so four of the same glyph must be wider than one.
    QVERIFY(GetTextWidth(QStringLiteral("WWWW"), box) > GetTextWidth(QStringLiteral("W"), box));
}

void HelpersTest::uniqueTempFileNameSkipsExistingFiles()
{
    const QString first = GetUniqueTempFileName(QStringLiteral(".tessel-test"));
    QVERIFY(first.endsWith(QStringLiteral(".tessel-test")));
    // Names are built from a File stem in the temporary folder, followed by the given suffix.
    QVERIFY(first.contains(QStringLiteral("/File")));
    QFile file(first);
    // Creating the first name on disk forces the next call to choose another name.
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QString second = GetUniqueTempFileName(QStringLiteral(".tessel-test"));
    // The file is removed before the checks, because a failing QVERIFY returns at once and would
    // leave the file behind.
    file.remove();
    QVERIFY(second != first);
    QVERIFY(!QFile::exists(second));
}

void HelpersTest::freeBytesOfTheFolderItself()
{
    const QTemporaryDir folder;
    // A fresh temporary folder gives a path that exists on a real file system.
    const std::optional<std::uint64_t> available = FreeBytesAt(folder.path());
    QVERIFY(available.has_value());
    // Other programs write meanwhile; the two answers agree to within what they may have written.
    const qint64 reported = QStorageInfo(folder.path()).bytesAvailable();
    // The bound, 256 << 20 bytes, is 256 MiB.
    QVERIFY2(std::llabs(static_cast<qint64>(*available) - reported) < (qint64{256} << 20),
             qPrintable(QStringLiteral("%1 against %2").arg(*available).arg(reported)));
    // A path that does not exist gives no value at all.
    QVERIFY(!FreeBytesAt(folder.filePath(QStringLiteral("missing/folder"))).has_value());
}

void HelpersTest::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("openOutput");
    QTest::addColumn<bool>("endAfterRepair");
    // Switches may start with '-' or '/' in either case. E sets endAfterRepair and O sets
    // openOutput.
    QTest::newRow("absolute path and -E") << QStringList{"/home/me/broken.psd", "-E"} << "/home/me/broken.psd"
                                           << false << true;
    QTest::newRow("slash switches, either case") << QStringList{"/o", "/e", "a.psd"} << "a.psd" << true << true;
    // '/Ex' is longer than a switch, so it is taken as the file even though it starts with '/'.
    QTest::newRow("path like a switch but longer") << QStringList{"/Ex", "-o"} << "/Ex" << true << false;
    // An unknown switch such as -x is skipped, and only the first file argument is kept.
    QTest::newRow("first file counts") << QStringList{"-x", "one.psd", "two.psd"} << "one.psd" << false << false;
    // With switches only, the file stays empty.
    QTest::newRow("switches only") << QStringList{"-O", "-e"} << "" << true << true;
}

void HelpersTest::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QFETCH(bool, openOutput);
    QFETCH(bool, endAfterRepair);
    const TCommandLine line = ParseCommandLine(arguments);
    QCOMPARE(line.file, file);
    QCOMPARE(line.openOutput, openOutput);
    QCOMPARE(line.endAfterRepair, endAfterRepair);
}

void HelpersTest::droppedFilesGiveTheFirstLocalFile()
{
    // The local subclass only re-exports the protected dropEvent, so the test can deliver a drop
    // directly.
    struct TDropTarget : TDragEdit {
        using TDragEdit::dropEvent;
    } edit;
    // DragAccept(true) must turn on Qt's acceptDrops for the widget.
    edit.DragAccept(true);
    QVERIFY(edit.acceptDrops());
    QSignalSpy dropped(&edit, &TDragEdit::OnDropFile);
    QMimeData data;
    // The web URL comes first to show that non-local URLs are skipped and that only the first
    // local file is reported, and only once.
    data.setUrls({QUrl(QStringLiteral("https://example.org/x.psd")), QUrl::fromLocalFile(QStringLiteral("/a/one.psd")),
                  QUrl::fromLocalFile(QStringLiteral("/a/two.psd")), QUrl::fromLocalFile(QStringLiteral("/a/three.psd"))});
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    edit.dropEvent(&drop);
    QCOMPARE(dropped.count(), 1);
    QCOMPARE(dropped.front().front().toString(), QStringLiteral("/a/one.psd"));
    // The dropped name goes out through the OnDropFile signal only; the edit's text is not
    // changed.
    QVERIFY(edit.text().isEmpty());

    QMimeData text;
    text.setText(QStringLiteral("not a file"));
    QDropEvent textDrop(QPointF(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Data without URLs is ignored, so no further signal is emitted.
    edit.dropEvent(&textDrop);
    QCOMPARE(dropped.count(), 1);
}

void HelpersTest::versionTexts()
{
    // The high 16 bits give the first number and the low 16 bits the second: 0x00020003 gives 2.3.
    QCOMPARE(VersionPartText(0x00020003u), QStringLiteral("2.3"));
    // Two words give four parts, high half then low half of each: 1.0 from the first word and 4.10
    // from the second, since 0x000A is 10.
    QCOMPARE(VersionText(0x00010000u, 0x0004000Au), QStringLiteral("1.0.4.10"));
    // The program's own file version must have four parts. The product version must equal it, and
    // FileHigh and FileLow must be its two halves.
    QCOMPARE(GetVersionText(TVersionKind::File).count(QLatin1Char('.')), 3);
    QCOMPARE(GetVersionText(TVersionKind::Product), GetVersionText(TVersionKind::File));
    QCOMPARE(GetVersionText(TVersionKind::FileHigh) + QLatin1Char('.') + GetVersionText(TVersionKind::FileLow),
             GetVersionText(TVersionKind::File));
}

void HelpersTest::repairRate_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<int>("percent");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QString>("expected");  // "MB/s left", "MB/s" or "none"
    // 25% of 400,000,000 bytes is 100,000,000 bytes in 10 s, which is 10.0 MB/s with 1 MB as 10^6
    // bytes. The remaining 75% takes 30 s.
    QTest::newRow("a quarter in 10 s") << quint64{400'000'000} << 25 << qint64{10'000} << "10.0 0:00:30";
    // 1% of 10^11 bytes is 10^9 bytes in 60 s, which is 16.7 MB/s. The other 99% takes 99 minutes,
    // shown as 1:39:00.
    QTest::newRow("hours left") << quint64{100'000'000'000} << 1 << qint64{60'000} << "16.7 1:39:00";
    // At 100% a rate is still given (50,000,000 bytes over 2 s), but there is no time left to
    // show.
    QTest::newRow("complete") << quint64{50'000'000} << 100 << qint64{2'000} << "25.0";
    QTest::newRow("nothing done yet") << quint64{50'000'000} << 0 << qint64{5'000} << "none";
    // Under one second of elapsed time, as with 0% done or an empty file, no estimate is made.
    QTest::newRow("under a second") << quint64{50'000'000} << 10 << qint64{999} << "none";
    QTest::newRow("empty file") << quint64{0} << 50 << qint64{5'000} << "none";
}

void HelpersTest::repairRate()
{
    QFETCH(quint64, bytes);
    QFETCH(int, percent);
    QFETCH(qint64, elapsedMs);
    QFETCH(QString, expected);
    const std::optional<TRepairRate> rate = EstimateRepairRate(bytes, percent, std::chrono::milliseconds(elapsedMs));
    QString shown = QStringLiteral("none");
    if (rate) {
        shown = QString::number(rate->megabytesPerSecond, 'f', 1);
        if (rate->timeLeft) {
            shown += QLatin1Char(' ') + ClockText(*rate->timeLeft);
        }
    }
    QCOMPARE(shown, expected);
}

void HelpersTest::enterAnswersWithTheDefaultButton_data()
{
    QTest::addColumn<TMsgButtons>("buttons");
    QTest::addColumn<TMsgAnswer>("answer");
    QTest::newRow("yes and no") << TMsgButtons::YesNo << TMsgAnswer::Yes;
    QTest::newRow("no as the default") << TMsgButtons::YesNoDefaultNo << TMsgAnswer::No;
}

void HelpersTest::enterAnswersWithTheDefaultButton()
{
    QFETCH(TMsgButtons, buttons);
    QFETCH(TMsgAnswer, answer);
    bool pressed = false;
    // Enter is pressed in the real box once it is open.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A failing QVERIFY here returns only from the lambda. pressed then stays false, and the
        // check after MessageBox fails.
        QVERIFY(box != nullptr);
        QTest::keyClick(box, Qt::Key_Return);
        pressed = true;
    });
    TQtDialogs dialogs;
    // Return picks the box's default button: Yes for YesNo, and No for YesNoDefaultNo.
    QCOMPARE(dialogs.MessageBox(nullptr, QStringLiteral("Abort?"), TMsgIcon::Warning, buttons), answer);
    QVERIFY(pressed);
}

QTEST_MAIN(HelpersTest)
#include "HelpersTest.moc"
