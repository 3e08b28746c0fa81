// The real program, started offscreen on a damaged document with "-E": it
// repairs the file, ends by itself, and keeps its settings.
#include "ShellFixture.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTest>

class EndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void repairsAndEnds();
};

void EndToEndTest::repairsAndEnds()
{
    // The temporary folder holds the damaged input, the "broken_recovered" output and the settings
    // folder, and is deleted with everything in it when the test ends.
    const QTemporaryDir folder;
    const QString source = WriteDamagedDocument(folder, QStringLiteral("broken.psd"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the graphical program run with no display attached.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TESSEL_STUDIO), {source, QStringLiteral("-E")});
    // Sixty seconds at most; waitForFinished returns false if the program has not ended by itself
    // by then.
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    // The list is sorted by name with upper case before lower case, so the "Layer" files come
    // before "broken_1.psd" and the order must match exactly.
    QCOMPARE(QDir(folder.filePath(QStringLiteral("broken_recovered")))
                 .entryList(QDir::Files, QDir::Name),
             (QStringList{"Layer0.psd", "Layer0_mask.psd", "Layer1.psd", "Layer1_mask.psd", "Layer2.psd",
                          "Layer2_mask.psd", "broken_1.psd"}));
    const tessel::testing::Bytes merged =
        tessel::testing::ReadFile(folder.filePath(QStringLiteral("broken_recovered/broken_1.psd")).toStdString());
    QVERIFY(merged.size() > 26);
    // The merged output must be more than 26 bytes long and start with the PSD signature.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(merged.data()), 4), QByteArray("8BPS"));

    QSettings settings(folder.filePath(QStringLiteral("config/TesselStudio.conf")), QSettings::IniFormat);
    // Values from the INI file come back as text, so they are compared as strings.
    QCOMPARE(settings.value(QStringLiteral("Misc/Rows")).toString(), QStringLiteral("600"));
    QCOMPARE(settings.value(QStringLiteral("Misc/OpenFixed")).toString(), QStringLiteral("0"));
    QCOMPARE(settings.value(QStringLiteral("Misc/HeuristicRecovery")).toString(), QStringLiteral("1"));

    // A file that does not exist is reported and the program stays open, so
    // it is ended here.
    program.start(QStringLiteral(TESSEL_STUDIO), {folder.filePath(QStringLiteral("missing.psd")), QStringLiteral("-E")});
    QVERIFY(program.waitForStarted());
    // Still running after 1.5 seconds counts as success here.
    QVERIFY(!program.waitForFinished(1500));
    program.kill();
    // Waiting after kill collects the ended process before the QProcess object is destroyed.
    program.waitForFinished();
}

QTEST_GUILESS_MAIN(EndToEndTest)
#include "EndToEndTest.moc"
