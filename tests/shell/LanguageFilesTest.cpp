// The language files and help pages that ship with the program: the English
// template holds every key with its default, and every translation is
// complete and usable in place of it.
#include "LangIni.h"
#include "MarlLoadStr.h"
#include "ProductLoadStr.h"
#include "SkinStrings.h"
#include "TextFormat.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// Checks the shipped language files against the text slot tables. The English file must give each
// slot exactly its default and list the standard texts in the English order. Each translation must
// have every key, with no unknown section or key, matching placeholders, kept trailing blanks,
// quoted time patterns, and no text left in English without a listed exemption. The helpers build
// their key lists from AllSlots and EnglishSkinStrings, so a new slot or standard text is checked
// in every file with no change here. The languages checked are the required codes plus any further
// file found in the folder, and each also needs its help page.
const QString kLangFolder = QStringLiteral(TESSEL_RESOURCES_DIR "/Lang");
const QString kHelpFolder = QStringLiteral(TESSEL_RESOURCES_DIR "/Help");

QList<const TTextSlot*> AllSlots()
{
    QList<const TTextSlot*> textSlots;
    for (const auto& table : {FrameworkSlots(), ProductSlots()}) {
        textSlots.append(QList<const TTextSlot*>(table.begin(), table.end()));
    }
    return textSlots;
}

// Returns the name part of a 'name=value' line. Without '=', indexOf gives -1 and left(-1) returns
// the whole line.
QString SkinName(const QString& line) { return line.left(line.indexOf(QLatin1Char('='))); }

// What makes a translation unusable in place of the English defaults.
QStringList Problems(const TLangIni& ini)
{
    QStringList problems;
    // Keys are gathered in lower case because names match without regard to case, and the expected
    // rows show that SectionNames returns lower-case names.
    QHash<QString, QSet<QString>> knownKeys;  // lower-case section -> lower-case keys
    for (const TTextSlot* slot : AllSlots()) {
        const QString section = QString::fromLatin1(slot->section);
        const QString english = QString::fromUtf8(slot->englishDefault);
        knownKeys[section.toLower()].insert(QString::fromLatin1(slot->key).toLower());
        const std::optional<QString> text = ini.Value(section, QString::fromLatin1(slot->key));
        // A key the file lacks is not counted here; MissingKeys reports it.
        if (!text) {
            continue;
        }
        if (!SamePlaceholders(*text, english)) {
            problems << QStringLiteral("placeholders differ: ") + slot->key;
        }
        // The reader trims blanks, so a text whose English ends with a blank must be quoted in the
        // file to keep that blank.
        if (english.endsWith(QLatin1Char(' ')) && !text->endsWith(QLatin1Char(' '))) {
            problems << QStringLiteral("trailing blank lost: ") + slot->key;
        }
        // Elapsed-time patterns: literal parts in quotes, as in the default.
        if (english.startsWith(QLatin1Char('"')) && (!text->startsWith(QLatin1Char('"')) || text->count(QLatin1Char('"')) % 2 != 0)) {
            // The reader strips one pair of outer quotes, so the file must wrap the pattern in an
            // extra pair for the value to still start with '"'. An odd quote count leaves a
            // literal part open.
            problems << QStringLiteral("broken date-time pattern: ") + slot->key;
        }
    }
    for (const QString& line : EnglishSkinStrings()) {
        // Standard texts count as known keys of the lower-case standardresstrings section.
        knownKeys[QStringLiteral("standardresstrings")].insert(SkinName(line).toLower());
    }
    for (const QString& section : ini.SectionNames()) {
        // An unknown section is reported once, and its keys are not checked.
        if (!knownKeys.contains(section)) {
            problems << QStringLiteral("unknown section: ") + section;
            continue;
        }
        for (const QString& line : ini.SectionValues(section)) {
            if (!knownKeys[section].contains(SkinName(line).toLower())) {
                problems << QStringLiteral("unknown key: ") + section + QLatin1Char('/') + SkinName(line);
            }
        }
    }
    return problems;
}

// Texts that a translation may leave as English has them: units and the OK
// button everywhere, and words that a language writes the same way.
const QHash<QString, QStringList> kSameAsEnglish{
    {QStringLiteral("ok"), {QStringLiteral("*")}},
    {QStringLiteral("kb"), {QStringLiteral("*")}},
    {QStringLiteral("%s mb/s"), {QStringLiteral("*")}},  // the unit's symbol
    {QStringLiteral("bitmap"), {QStringLiteral("*")}},  // the colour mode's name in most languages
    {QStringLiteral("feedback"), {QStringLiteral("DAN"), QStringLiteral("DEU"), QStringLiteral("NLD")}},
    {QStringLiteral("version:"), {QStringLiteral("DAN"), QStringLiteral("DEU"), QStringLiteral("SVE")}},
    {QStringLiteral("system"), {QStringLiteral("DAN"), QStringLiteral("DEU"), QStringLiteral("NOR"), QStringLiteral("SVE")}},
    {QStringLiteral("duotone"), {QStringLiteral("DAN"), QStringLiteral("NOR")}},
    {QStringLiteral("log:"), {QStringLiteral("DAN")}},
    {QStringLiteral("information"), {QStringLiteral("DEU"), QStringLiteral("FRA"), QStringLiteral("SVE")}},
    {QStringLiteral("no"), {QStringLiteral("ESN"), QStringLiteral("ITA")}},
    {QStringLiteral("error"), {QStringLiteral("ESN")}},
    {QStringLiteral("options"), {QStringLiteral("FRA")}},
    {QStringLiteral("archive"), {QStringLiteral("FRA")}},
    {QStringLiteral("pixels"), {QStringLiteral("FRA"), QStringLiteral("NLD"), QStringLiteral("PIG")}},
    {QStringLiteral("help"), {QStringLiteral("NLD")}},
    {QStringLiteral("bytes"), {QStringLiteral("ESN"), QStringLiteral("NLD"), QStringLiteral("PIG")}},
};

QString Comparable(QString text)
{
    // '&&' is first swapped for a control character so that only single '&' accelerators are
    // removed. '&Feedback' and 'Feedback' then compare equal, while '&&' still counts as a
    // character.
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).toLower();
}

// The texts of `ini` that are still English, where `code` has no reason to keep them.
QStringList LeftInEnglish(const TLangIni& ini, const QString& code)
{
    QList<std::tuple<QString, QString, QString>> texts;  // section, key, English
    for (const TTextSlot* slot : AllSlots()) {
        texts.append({QString::fromLatin1(slot->section), QString::fromLatin1(slot->key), QString::fromUtf8(slot->englishDefault)});
    }
    for (const QString& line : EnglishSkinStrings()) {
        texts.append({QStringLiteral("StandardResStrings"), SkinName(line), line.mid(line.indexOf(QLatin1Char('=')) + 1)});
    }
    QStringList leftovers;
    for (const auto& [section, key, english] : texts) {
        const std::optional<QString> text = ini.Value(section, key);
        // Only a stored text that equals its English, ignoring case and accelerators, and that
        // contains a Latin letter is considered; texts of digits and symbols are never reported.
        if (!text || Comparable(*text) != Comparable(english) || !english.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) {
            continue;
        }
        // The lookup uses the Comparable form, which is why the table's keys are lower case and
        // have no '&'.
        const QStringList allowed = kSameAsEnglish.value(Comparable(english));
        // '*' exempts every language; otherwise the exemption applies only to the listed codes.
        if (!allowed.contains(QStringLiteral("*")) && !allowed.contains(code)) {
            leftovers << key + QStringLiteral("=") + *text;
        }
    }
    return leftovers;
}

QStringList MissingKeys(const TLangIni& ini)
{
    QStringList missing;
    for (const TTextSlot* slot : AllSlots()) {
        // Each slot must have a value in the file, and so must each standard text below.
        if (!ini.Value(QString::fromLatin1(slot->section), QString::fromLatin1(slot->key))) {
            missing << QString::fromLatin1(slot->key);
        }
    }
    for (const QString& line : EnglishSkinStrings()) {
        if (!ini.Value(QStringLiteral("StandardResStrings"), SkinName(line))) {
            missing << SkinName(line);
        }
    }
    return missing;
}

}  // namespace

class LanguageFilesTest : public QObject {
    Q_OBJECT
private slots:
    void englishTemplateHoldsEveryDefault();
    void englishLeftoversAreFound();
    void problemsAreFound_data();
    void problemsAreFound();
    void translationsAreCompleteAndUsable_data();
    void translationsAreCompleteAndUsable();
};

void LanguageFilesTest::englishTemplateHoldsEveryDefault()
{
    // Each slot must read back exactly as its default, so the English file and the defaults in
    // code must agree.
    const TLangIni english = TLangIni::Open(kLangFolder + QStringLiteral("/TesselStudio_ENU.ini"));
    for (const TTextSlot* slot : AllSlots()) {
        QCOMPARE(english.Value(QString::fromLatin1(slot->section), QString::fromLatin1(slot->key)),
                 std::optional<QString>(QString::fromUtf8(slot->englishDefault)));
    }
    // The standard texts must match the English list in both content and order.
    QCOMPARE(english.SectionValues(QStringLiteral("StandardResStrings")), EnglishSkinStrings());
    QVERIFY(Problems(english).isEmpty());
    QVERIFY(QFile::exists(kHelpFolder + QStringLiteral("/TesselStudio_ENU.html")));
}

void LanguageFilesTest::problemsAreFound_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("problem");
    QTest::newRow("other placeholder") << QByteArray("[ErrorMessages]\nSOpenFileError=Datei %d fehlt\n")
                                       << "placeholders differ: SOpenFileError";
    QTest::newRow("placeholder dropped") << QByteArray("[RepairLog]\nSRepairSrcFile=Datei '%s'\n")
                                         << "placeholders differ: SRepairSrcFile";
    // The other lines in these rows are valid, so each row yields exactly one problem.
    QTest::newRow("key the default lacks") << QByteArray("[MainForm]\nSRepairTabCaption=&Reparieren\nSNoSuchKey=x\n")
                                           << "unknown key: mainform/SNoSuchKey";
    QTest::newRow("key in the wrong section") << QByteArray("[ErrorMessages]\nSRepairTabCaption=&Reparieren\n")
                                              << "unknown key: errormessages/SRepairTabCaption";
    QTest::newRow("section the default lacks") << QByteArray("[Extra]\nA=b\n") << "unknown section: extra";
    QTest::newRow("unknown standard text") << QByteArray("[StandardResStrings]\nMSG_BTN_MAYBE=&Vielleicht\n")
                                           << "unknown key: standardresstrings/MSG_BTN_MAYBE";
    // 'Suche in: ' loses its trailing blank to trimming because it is not quoted.
    QTest::newRow("trailing blank not quoted") << QByteArray("[SearchForm]\nSCurSearchDirPrompt=Suche in: \n")
                                               << "trailing blank lost: SCurSearchDirPrompt";
    // The value's own outer quotes are stripped on reading, which leaves it without a leading
    // quote.
    QTest::newRow("pattern lost its quotes")
        << QByteArray("[MainForm]\nSConsumedTimeLabel=\"%d Tag(e)\" h \"Stunde(n)\" n \"Minute(n) \"\n")
        << "broken date-time pattern: SConsumedTimeLabel";
}

void LanguageFilesTest::englishLeftoversAreFound()
{
    const TLangIni file = TLangIni::FromText(QByteArray("[MainForm]\nSRepairTabCaption=&Repair\nSBitmap=Bitmap\n"
                                                       "SFeedbackCaption=&Feedback\nSOptionsTabCaption=&Optionen\n"
                                                       "[StandardResStrings]\nMSG_CAP_ERROR=Error\nMSG_BTN_OK=OK\n"));
    // RUS has no exemptions here. Bitmap and OK are exempt for every language and '&Optionen'
    // differs from '&Options', which leaves three leftovers.
    QCOMPARE(LeftInEnglish(file, QStringLiteral("RUS")),
             (QStringList{QStringLiteral("SRepairTabCaption=&Repair"), QStringLiteral("SFeedbackCaption=&Feedback"),
                          QStringLiteral("MSG_CAP_ERROR=Error")}));
    // DEU may keep Feedback, so that line drops out.
    QCOMPARE(LeftInEnglish(file, QStringLiteral("DEU")),
             (QStringList{QStringLiteral("SRepairTabCaption=&Repair"), QStringLiteral("MSG_CAP_ERROR=Error")}));
}

void LanguageFilesTest::problemsAreFound()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, problem);
    QCOMPARE(Problems(TLangIni::FromText(file)), QStringList{problem});
}

void LanguageFilesTest::translationsAreCompleteAndUsable_data()
{
    QTest::addColumn<QString>("code");
    const QStringList required{"DEU", "FRA", "ESN", "ITA", "PIG", "RUS", "JPN", "KOR", "CHS", "CHT", "PLK", "NLD",
                               "TRK", "BGR", "CSY", "DAN", "ELL", "ETI", "FIN", "HUN", "IND", "LTH", "LVI", "NOR", "ROM",
                               "SKY", "SLV", "SVE", "UKR", "ARA", "HEB", "FAR", "HIN", "THA", "VIT"};
    QStringList codes = required;
    // Any further translation must meet the same rules.
    for (const QString& file : QDir(kLangFolder).entryList({QStringLiteral("TesselStudio_*.ini")})) {
        // Cuts the 13-character prefix and the 4-character '.ini': a 20-character file name keeps
        // characters 13 to 15.
        const QString code = file.mid(13, file.size() - 17);
        // ENU is the template and is checked by its own test.
        if (code != QLatin1String("ENU") && !codes.contains(code)) {
            codes << code;
        }
    }
    for (const QString& code : codes) {
        QTest::newRow(qPrintable(code)) << code;
    }
}

void LanguageFilesTest::translationsAreCompleteAndUsable()
{
    QFETCH(QString, code);
    const QString path = kLangFolder + QStringLiteral("/TesselStudio_") + code + QStringLiteral(".ini");
    // A required language whose file is missing fails with the file's path.
    QVERIFY2(QFile::exists(path), qPrintable(path));
    const TLangIni translation = TLangIni::Open(path);
    QCOMPARE(MissingKeys(translation), QStringList{});
    QCOMPARE(Problems(translation), QStringList{});
    const QStringList leftovers = LeftInEnglish(translation, code);
    // All leftovers are joined into the failure message so they show at once.
    QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(QLatin1Char('\n'))));
    QVERIFY(QFile::exists(kHelpFolder + QStringLiteral("/TesselStudio_") + code + QStringLiteral(".html")));
}

QTEST_GUILESS_MAIN(LanguageFilesTest)
#include "LanguageFilesTest.moc"
