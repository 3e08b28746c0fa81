// Language files, text slots, slot formatting and the dialog layer's standard texts.
#include "LangIni.h"
#include "MarlLoadStr.h"
#include "MarlStrings.h"
#include "ProductLoadStr.h"
#include "ProductStrings.h"
#include "SkinStrings.h"
#include "TextFormat.h"

#include <QLocale>
#include <QTest>

// Checks how language files are read and applied to the text slots, and how slot texts are
// formatted. A TLangIni reader is built from bytes or from a file and passed to the Load
// functions. These set each framework or product slot from the file, or back to its English
// default when the file lacks that key. The slots are globals shared by all tests, so each test
// loads what it needs before comparing. FormatText is checked for falling back to English when a
// translation's placeholders differ, and the standard texts for falling back name by name.
class LangTest : public QObject {
    Q_OBJECT
private slots:
    void readsValuesWithIniRules_data();
    void readsValuesWithIniRules();
    void everyLoadSetsEverySlotAfresh();
    void everySlotHasItsEnglishDefaultWithoutAFile();
    void translationIsDataNotAFormat_data();
    void translationIsDataNotAFormat();
    void numbersAndPercentages();
    void standardTextsFallBackToEnglish();
};

void LangTest::readsValuesWithIniRules_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");
    // Section and key names match without regard to case.
    QTest::newRow("section and key in other case") << QByteArray("[mainform]\nsrepairlogprompt=Protokoll:\n")
                                                   << "Protokoll:";
    QTest::newRow("blanks around the value dropped") << QByteArray("[MainForm]\nSRepairLogPrompt =   Log:   \n")
                                                     << "Log:";
    // Surrounding quotes are stripped after trimming, which is how a value keeps leading or
    // trailing blanks.
    QTest::newRow("quotes removed, inner blanks kept")
        << QByteArray("[MainForm]\nSRepairLogPrompt=\"Time consumed:  \"\n") << "Time consumed:  ";
    QTest::newRow("empty value stays empty") << QByteArray("[MainForm]\nSRepairLogPrompt=\n") << "";
    // A repeated key, even in a repeated section, keeps its first value.
    QTest::newRow("first occurrence counts")
        << QByteArray("[MainForm]\nSRepairLogPrompt=one\nSRepairLogPrompt=two\n[MainForm]\nSRepairLogPrompt=three\n")
        << "one";
    // A key found only under another section is not used, so the slot keeps its English default.
    QTest::newRow("key in another section gives the default")
        << QByteArray("[Other]\nSRepairLogPrompt=elsewhere\n") << "Repair process log:";
    // A leading byte order mark and CRLF line ends are accepted, and values are read as UTF-8.
    QTest::newRow("UTF-8 with byte order mark")
        << QByteArray("\xEF\xBB\xBF[MainForm]\r\nSRepairLogPrompt=\xD0\x96\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB:\r\n")
        << QString::fromUtf8("\xD0\x96\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB:");
    // Values longer than 2047 characters are cut: 3000 'a's give 2047.
    QTest::newRow("cut at 2047 characters")
        << QByteArray("[MainForm]\nSRepairLogPrompt=") + QByteArray(3000, 'a') + "\n" << QString(2047, QLatin1Char('a'));
}

void LangTest::readsValuesWithIniRules()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    const TLangIni ini = TLangIni::FromText(file);
    // LoadFrameworkStrings writes the value into the global SRepairLogPrompt slot, which the
    // comparison then reads.
    LoadFrameworkStrings(&ini);
    QCOMPARE(SRepairLogPrompt.text, expected);
}

void LangTest::everyLoadSetsEverySlotAfresh()
{
    const TLangIni german = TLangIni::FromText(
        "[MainForm]\nSRepairLogPrompt=Reparaturprotokoll:\nSImageSize=Bildgr\xC3\xB6\xC3\x9F" "e:\n");
    LoadFrameworkStrings(&german);
    LoadProductStrings(&german);
    QCOMPARE(SRepairLogPrompt.text, QStringLiteral("Reparaturprotokoll:"));
    QCOMPARE(SImageSize.text, QString::fromUtf8("Bildgr\xC3\xB6\xC3\x9F" "e:"));

    const TLangIni french = TLangIni::FromText("[MainForm]\nSImageSize=Taille de l'image :\n");
    // The second file lacks SRepairLogPrompt, so loading it resets that slot to English. No value
    // survives from the previous load.
    LoadFrameworkStrings(&french);
    LoadProductStrings(&french);
    QCOMPARE(SRepairLogPrompt.text, QStringLiteral("Repair process log:"));
    QCOMPARE(SImageSize.text, QStringLiteral("Taille de l'image :"));

    // Without a reader nothing changes.
    LoadFrameworkStrings(nullptr);
    QCOMPARE(SImageSize.text, QStringLiteral("Taille de l'image :"));
}

void LangTest::everySlotHasItsEnglishDefaultWithoutAFile()
{
    // A file that cannot be opened behaves like an empty one, so every slot of both tables ends up
    // with its English default.
    const TLangIni missing = TLangIni::Open(QStringLiteral("/nonexistent/Lang/TesselStudio_DEU.ini"));
    LoadFrameworkStrings(&missing);
    LoadProductStrings(&missing);
    for (const auto& table : {FrameworkSlots(), ProductSlots()}) {
        for (const TTextSlot* slot : table) {
            QCOMPARE(slot->text, QString::fromUtf8(slot->englishDefault));
        }
    }
    QCOMPARE(SConsumedTimeLabel.text, QStringLiteral("\"%d day(s)\" h \"hour(s)\" n \"minute(s) \""));
    QCOMPARE(SRepairSuccess.text, QStringLiteral("PSD file '%s' has been recovered successfully!"));
}

void LangTest::translationIsDataNotAFormat_data()
{
    QTest::addColumn<QString>("translation");
    QTest::addColumn<QString>("expected");
    // The translation and the English text must have the same placeholders; here both have one %s.
    QTest::newRow("translation used") << "Datei '%s' fehlt!" << "Datei 'a%sb%d.psd' fehlt!";
    QTest::newRow("extra placeholder: English used") << "Datei '%s' %s fehlt!"
                                                     << "'a%sb%d.psd' does not exist! Please select an existing file!";
    QTest::newRow("other conversion: English used") << "Datei '%d' fehlt!"
                                                    << "'a%sb%d.psd' does not exist! Please select an existing file!";
    QTest::newRow("missing placeholder: English used")
        << "Datei fehlt!" << "'a%sb%d.psd' does not exist! Please select an existing file!";
    // '%%' in the translation prints a single '%'.
    QTest::newRow("percent signs in the translation") << "100%% sicher: '%s'" << "100% sicher: 'a%sb%d.psd'";
    // A right-to-left text keeps the path in an isolate of its own direction.
    QTest::newRow("right to left") << QStringLiteral("الملف '%s' غير موجود!")
                                   << QStringLiteral("الملف '\u2068a%sb%d.psd\u2069' غير موجود!");
}

void LangTest::translationIsDataNotAFormat()
{
    QFETCH(QString, translation);
    QFETCH(QString, expected);
    // The argument itself holds placeholders: they are never expanded.
    QCOMPARE(FormatText(translation, QString::fromUtf8(SSrcFileNotExistError.englishDefault), {"a%sb%d.psd"}),
             expected);
}

void LangTest::numbersAndPercentages()
{
    // The null load changes nothing. The empty file is what resets every framework slot to English
    // after earlier tests changed them.
    LoadFrameworkStrings(nullptr);
    const TLangIni english = TLangIni::FromText("");
    LoadFrameworkStrings(&english);
    // The default locale decides digit grouping, so it is fixed to US English to get the commas in
    // 1,234,567.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(FormatText(SRepairSrcFile, {"/a/b.psd", quint64{1234567}}),
             QStringLiteral("File to be repaired: '/a/b.psd'; File size: 1,234,567 bytes"));
    QCOMPARE(FormatText(SGaugePercentCompleted, {42u}), QStringLiteral("42% completed"));
}

void LangTest::standardTextsFallBackToEnglish()
{
    const TLangIni none = TLangIni::FromText("[MainForm]\nSRepairLogPrompt=x\n[StandardResStrings]\n");
    // A section that is present but empty leaves the standard texts equal to the English list.
    LoadSkinStrings(&none, SkinStrings(), EnglishSkinStrings());
    QCOMPARE(SkinStrings(), EnglishSkinStrings());

    // The section name matches in any case, and blanks around the name and the value are trimmed.
    const TLangIni one = TLangIni::FromText("[standardresstrings]\nMSG_BTN_YES = &Ja \n");
    LoadSkinStrings(&one, SkinStrings(), EnglishSkinStrings());
    // When the section has entries, the stored list holds only those entries, as trimmed
    // name=value lines.
    QCOMPARE(SkinStrings(), QStringList{QStringLiteral("MSG_BTN_YES=&Ja")});
    QCOMPARE(SkinText(QStringLiteral("MSG_BTN_YES")), QStringLiteral("&Ja"));
    // A name missing from the loaded list is answered with its English text.
    QCOMPARE(SkinText(QStringLiteral("MSG_BTN_NO")), QStringLiteral("&No"));
}

QTEST_GUILESS_MAIN(LangTest)
#include "LangTest.moc"
