// Settings: defaults on a first start, the round trip through a restart, the
// stored forms that read back, and the two key names.
#include "ScriptedDialogs.h"
#include "Setting.h"
#include "ShellFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

// Each test function starts from a first start, because QtTest calls init before every one of them
// and UseTestSettings removes this program's settings file.
class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { UseTestSettings(); }
    void firstStartShowsTheDefaults();
    void optionsSurviveARestart();
    void storedFormsReadBack_data();
    void storedFormsReadBack();
    void valueOutsideTheListsLeavesNoSelection();
    void programNamesEndingIn64ShareOnlyTheFrameworkKey();
};

namespace {

// Writes the settings file by hand under a [Misc] group, replacing whatever it held. A test can
// then store forms QSettings would not produce itself, such as quoted numbers, padded values or
// text where a number belongs. The file closes when this returns, before anything reads it.
void WriteRawSettings(const QByteArray& misc)
{
    QFile file(TestSettingsFile(TestProgramName()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Misc]\n" + misc);
}

}  // namespace

// init has removed the settings file, so FormCreate has nothing to load and each control below
// shows its default. The 800 x 600 size matches the documents DamagedDocument builds.
void SettingsTest::firstStartShowsTheDefaults()
{
    TTestMainForm form;
    form.FormCreate({});
    QCOMPARE(form.Find<QSpinBox>("txtHeight")->value(), 600);
    QCOMPARE(form.Find<QSpinBox>("txtWidth")->value(), 800);
    QCOMPARE(form.Find<QSpinBox>("txtChannelCount")->value(), 3);
    QCOMPARE(form.Find<QComboBox>("cmbDepth")->currentText(), QStringLiteral("8 Bit(s)/Channel"));
    QCOMPARE(form.Find<QComboBox>("cmbMode")->currentText(), QStringLiteral("RGB"));
    QVERIFY(form.Find<QCheckBox>("chkHeuristicRecovery")->isChecked());
    QVERIFY(form.Find<QCheckBox>("chkExtendedRecovery")->isChecked());
    QVERIFY(!form.Find<QCheckBox>("chkOpenFixed")->isChecked());
    QVERIFY(form.Find<QCheckBox>("chkAutoUpdate")->isChecked());
    QCOMPARE(form.Find<QSpinBox>("txtBufSize")->value(), 512);
    QCOMPARE(form.Find<QLineEdit>("txtTempDir")->text(), TMarlSetting::DefaultTempDir());
}

void SettingsTest::optionsSurviveARestart()
{
    {
        // The first form is destroyed at the closing brace below, and the file checks that follow
        // show its options are stored by then.
        TTestMainForm form;
        form.FormCreate({});
        form.Find<QSpinBox>("txtHeight")->setValue(1200);
        form.Find<QSpinBox>("txtWidth")->setValue(30000);
        form.Find<QSpinBox>("txtChannelCount")->setValue(24);
        // Index 2 reads back as "16 Bit(s)/Channel" and index 7 as "Lab", while the file gets 16
        // and 9. The stored value is what the entry holds, not its position in the list.
        form.Find<QComboBox>("cmbDepth")->setCurrentIndex(2);
        form.Find<QComboBox>("cmbMode")->setCurrentIndex(7);
        form.Find<QCheckBox>("chkHeuristicRecovery")->setChecked(false);
        form.Find<QCheckBox>("chkExtendedRecovery")->setChecked(false);
        form.Find<QCheckBox>("chkOpenFixed")->setChecked(true);
        form.Find<QLineEdit>("txtTempDir")->setText(QStringLiteral("/var/tmp/tessel/"));
        form.Find<QSpinBox>("txtBufSize")->setValue(4096);
    }
    QSettings stored(TestSettingsFile(TestProgramName()), QSettings::IniFormat);
    // Check boxes are stored as the strings "1" and "0".
    QCOMPARE(stored.value(QStringLiteral("Misc/OpenFixed")).toString(), QStringLiteral("1"));
    QCOMPARE(stored.value(QStringLiteral("Misc/HeuristicRecovery")).toString(), QStringLiteral("0"));
    QCOMPARE(stored.value(QStringLiteral("Misc/ExtendedRecovery")).toString(), QStringLiteral("0"));
    QCOMPARE(stored.value(QStringLiteral("Misc/Depth")).toInt(), 16);
    QCOMPARE(stored.value(QStringLiteral("Misc/Mode")).toInt(), 9);

    // A second form started on the same file must show each value the first one set.
    TTestMainForm form;
    form.FormCreate({});
    QCOMPARE(form.Find<QSpinBox>("txtHeight")->value(), 1200);
    QCOMPARE(form.Find<QSpinBox>("txtWidth")->value(), 30000);
    QCOMPARE(form.Find<QSpinBox>("txtChannelCount")->value(), 24);
    QCOMPARE(form.Find<QComboBox>("cmbDepth")->currentText(), QStringLiteral("16 Bit(s)/Channel"));
    QCOMPARE(form.Find<QComboBox>("cmbMode")->currentText(), QStringLiteral("Lab"));
    QVERIFY(!form.Find<QCheckBox>("chkHeuristicRecovery")->isChecked());
    QVERIFY(!form.Find<QCheckBox>("chkExtendedRecovery")->isChecked());
    QVERIFY(form.Find<QCheckBox>("chkOpenFixed")->isChecked());
    QCOMPARE(form.Find<QLineEdit>("txtTempDir")->text(), QStringLiteral("/var/tmp/tessel/"));
    QCOMPARE(form.Find<QSpinBox>("txtBufSize")->value(), 4096);
}

// Booleans and numbers are accepted bare or in double quotes, and a number with spaces around it
// still reads (" 702 " gives 702). A key that is absent, malformed ("yes", "12px") or beyond int
// range (99999999999 exceeds 2147483647) keeps its default: false and 600.
void SettingsTest::storedFormsReadBack_data()
{
    QTest::addColumn<QByteArray>("misc");
    QTest::addColumn<bool>("openFixed");
    QTest::addColumn<int>("rows");
    QTest::newRow("number 1") << QByteArray("OpenFixed=1\nRows=700\n") << true << 700;
    QTest::newRow("string \"1\"") << QByteArray("OpenFixed=\"1\"\nRows=\"701\"\n") << true << 701;
    QTest::newRow("number 0") << QByteArray("OpenFixed=0\nRows= 702 \n") << false << 702;
    QTest::newRow("string \"0\"") << QByteArray("OpenFixed=\"0\"\n") << false << 600;
    QTest::newRow("malformed gives defaults") << QByteArray("OpenFixed=yes\nRows=12px\n") << false << 600;
    QTest::newRow("out of range gives default") << QByteArray("Rows=99999999999\n") << false << 600;
}

void SettingsTest::storedFormsReadBack()
{
    QFETCH(QByteArray, misc);
    QFETCH(bool, openFixed);
    QFETCH(int, rows);
    WriteRawSettings(misc);
    // Built from this program's own path, so it reads the file WriteRawSettings just wrote.
    TSetting setting(QCoreApplication::applicationFilePath());
    setting.LoadSetting();
    QCOMPARE(setting.OpenFixed, openFixed);
    // OpenFixed exists both in TSetting and in its TMarlSetting base, and loading has to set both.
    QCOMPARE(setting.TMarlSetting::OpenFixed, openFixed);
    QCOMPARE(setting.Rows, rows);
}

void SettingsTest::valueOutsideTheListsLeavesNoSelection()
{
    // Neither value matches an entry of its list, so both combo boxes load with index -1.
    WriteRawSettings("Depth=4\nMode=5\n");
    TTestMainForm form;
    form.FormCreate({});
    QCOMPARE(form.Find<QComboBox>("cmbDepth")->currentIndex(), -1);
    QCOMPARE(form.Find<QComboBox>("cmbMode")->currentIndex(), -1);
    // Destroyed explicitly so the form's closing steps have run before the file is read.
    form.FormDestroy();
    // With no selection, the stored values stay as they were.
    QSettings stored(TestSettingsFile(TestProgramName()), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("Misc/Depth")).toInt(), 4);
    QCOMPARE(stored.value(QStringLiteral("Misc/Mode")).toInt(), 5);
}

void SettingsTest::programNamesEndingIn64ShareOnlyTheFrameworkKey()
{
    // init removes only this program's file, so both names are cleared here and each starts as a
    // first start.
    for (const char* name : {"Foo", "Foo64"}) {
        QFile::remove(TestSettingsFile(QString::fromLatin1(name)));
    }
    TSetting wide(QStringLiteral("/opt/bin/Foo64"));
    wide.LoadSetting();
    // BufSize is set through the TMarlSetting base and Rows through TSetting; only the first is
    // expected to cross from Foo64 to Foo.
    wide.TMarlSetting::BufSize = 2048;  // framework value
    wide.Rows = 1234;     // product value
    wide.SaveSetting();

    TSetting narrow(QStringLiteral("/opt/bin/Foo"));
    narrow.LoadSetting();
    QCOMPARE(narrow.TMarlSetting::BufSize, 2048);
    // Foo gets the default 600 for Rows, while Foo64 keeps its values in a file of its own.
    QCOMPARE(narrow.Rows, 600);
    QVERIFY(QFile::exists(TestSettingsFile(QStringLiteral("Foo64"))));
}

QTEST_MAIN(SettingsTest)
#include "SettingsTest.moc"
