// The language manager: codes and web prefixes, the table and its names from
// ICU, the default language, per-language file paths, links and resources.
#include "AppLang.h"
#include "LangPicture.h"
#include "LanguageTable.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Linear search of the language table. An id with no entry returns a default-constructed
// TLangInfo.
TLangInfo InfoFor(std::uint32_t langId)
{
    for (const TLangInfo& info : TAppLang::LanguageTable()) {
        if (info.LangID == langId) {
            return info;
        }
    }
    return {};
}

// The host name gives LocalizeURL a host to match. The current language sets the prefix it
// inserts.
TAppLang ManagerFor(std::uint32_t langId)
{
    TAppLang manager;
    manager.SetMakerHostName(QStringLiteral("www.quorvane.com"));
    manager.SetCurLangInfo(InfoFor(langId));
    return manager;
}

// Returns a pointer into table, which is valid only while that table lives. Returns nullptr when
// no entry has the code.
const TLangInfo* Entry(const TLangInfoArray& table, const char* code)
{
    for (const TLangInfo& info : table) {
        if (info.LangStr == QLatin1String(code)) {
            return &info;
        }
    }
    return nullptr;
}

// Sets the locale variables for one test and puts the old values back.
class TLocaleEnvironment {
public:
    TLocaleEnvironment(const QByteArray& language, const QByteArray& all, const QByteArray& lang)
    {
        // Saved in kNames order so the destructor's index i matches the same name.
        for (const char* name : kNames) {
            FSaved.append(qgetenv(name));
        }
        qputenv("LANGUAGE", language);
        qputenv("LC_ALL", all);
        // LC_MESSAGES is set to an empty value so only the three variables a row supplies can pick
        // the language.
        qputenv("LC_MESSAGES", "");
        qputenv("LANG", lang);
    }
    ~TLocaleEnvironment()
    {
        for (int i = 0; i < 4; ++i) {
            qputenv(kNames[i], FSaved[i]);
        }
    }

private:
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    QByteArrayList FSaved;
};

}  // namespace

// QTest runs each slot once per row that its _data slot adds.
class AppLangTest : public QObject {
    Q_OBJECT
private slots:
    void codesAndWebPrefixes_data();
    void codesAndWebPrefixes();
    void tableKeepsTheCandidateOrderWithIcuNames();
    void listCaptions_data();
    void listCaptions();
    void defaultLanguage_data();
    void defaultLanguage();
    void primaryLanguageMatchTakesTheFirstEntryLeft();
    void defaultLanguageFromTheEnvironment_data();
    void defaultLanguageFromTheEnvironment();
    void perLanguageFiles_data();
    void perLanguageFiles();
    void linksGoToTheLanguagesSection_data();
    void linksGoToTheLanguagesSection();
    void resourcesFallBackToEnglish();
};

void AppLangTest::codesAndWebPrefixes_data()
{
    QTest::addColumn<uint>("langId");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("url");
    QTest::newRow("English") << 1033u << "ENU" << "";
    QTest::newRow("Spanish (modern sort)") << 3082u << "ESN" << "/es";
    QTest::newRow("German, no country") << 7u << "DEU" << "/de";
    QTest::newRow("Portuguese") << 22u << "PIG" << "/pt";
    // Web prefixes do not follow the three-letter codes: IRE maps to /ga, HEB to /iw and FPO to
    // /tl.
    QTest::newRow("Irish") << 60u << "IRE" << "/ga";
    QTest::newRow("Chinese (Taiwan)") << 1028u << "CHT" << "/zh-TW";
    QTest::newRow("Chinese (PRC)") << 2052u << "CHS" << "/zh-CN";
    QTest::newRow("Hebrew") << 1037u << "HEB" << "/iw";
    QTest::newRow("Norwegian") << 1044u << "NOR" << "/no";
    QTest::newRow("Filipino") << 1124u << "FPO" << "/tl";
    // A candidate whose site has no section gets an empty prefix, just like English.
    QTest::newRow("Turkmen: no section") << 1090u << "TUK" << "";
    QTest::newRow("Kinyarwanda: no section") << 1159u << "KIN" << "";
    QTest::newRow("Serbian (Cyrillic)") << 3098u << "SRB" << "/sr";
    // An id that is not a candidate reports ENU and no prefix.
    QTest::newRow("not a candidate") << 1031u << "ENU" << "";
}

void AppLangTest::codesAndWebPrefixes()
{
    QFETCH(uint, langId);
    QFETCH(QString, code);
    QFETCH(QString, url);
    QCOMPARE(TAppLang::GetLangStr(langId), code);
    QCOMPARE(TAppLang::GetURLStr(langId), url);
}

void AppLangTest::tableKeepsTheCandidateOrderWithIcuNames()
{
    TLangInfoArray table;
    // The display locale de_AT decides the language of LocalizedLangName.
    TAppLang::InitLangInfoArray(table, QStringLiteral("de_AT"));
    // ICU names every candidate, so none is left out and the order is the candidates'.
    QCOMPARE(table.size(), 95);
    for (qsizetype i = 0; i < table.size(); ++i) {
        // Entries keep the order of tessel::Languages(), index for index.
        QCOMPARE(table[i].LangID, std::uint32_t{tessel::Languages()[static_cast<size_t>(i)].langId});
        QVERIFY2(!table[i].NativeLangName.isEmpty(), qPrintable(table[i].LangStr));
    }

    const TLangInfo* russian = Entry(table, "RUS");
    QVERIFY(russian != nullptr);
    QCOMPARE(russian->NativeLangName, QStringLiteral("Русский"));
    // The localized name is cut just before "(", so the space before it stays: "Russisch
    // (Russland)" becomes "Russisch ".
    QCOMPARE(russian->LocalizedLangName, QStringLiteral("Russisch "));  // "Russisch (Russland)", cut before "("
    QCOMPARE(russian->EngLangName, QStringLiteral("Russian"));
    QCOMPARE(russian->URLStr, QStringLiteral("/ru"));
    const TLangInfo* german = Entry(table, "DEU");
    QCOMPARE(german->LocalizedLangName, QStringLiteral("Deutsch"));
    // The two Chinese entries are told apart by their written form.
    QCOMPARE(Entry(table, "CHS")->NativeLangName, QStringLiteral("简体中文"));
    QCOMPARE(Entry(table, "CHT")->NativeLangName, QStringLiteral("繁體中文"));
    QCOMPARE(Entry(table, "CHT")->EngLangName, QStringLiteral("Traditional Chinese"));

    // Chinese writes the parenthesis full-width; it is cut there too.
    QCOMPARE(TAppLang::GetLocalizedLangName(1049, QStringLiteral("zh_CN")), QStringLiteral("俄语"));
}

void AppLangTest::listCaptions_data()
{
    QTest::addColumn<QString>("displayLocale");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("caption");
    QTest::newRow("the user's own language") << "en_US" << "ENU" << "English";
    // A caption is the native name, with the name in the user's language appended in parentheses
    // when the two differ.
    QTest::newRow("another language") << "en_US" << "DEU" << "Deutsch(German)";
    QTest::newRow("German user, German") << "de_DE" << "DEU" << "Deutsch";
    QTest::newRow("German user, Japanese") << "de_DE" << "JPN" << "日本語(Japanisch)";
}

void AppLangTest::listCaptions()
{
    QFETCH(QString, displayLocale);
    QFETCH(QString, code);
    QFETCH(QString, caption);
    TLangInfoArray table;
    // The table is rebuilt per row because the localized names depend on the display locale.
    TAppLang::InitLangInfoArray(table, displayLocale);
    const TLangInfo* entry = Entry(table, code.toLatin1().constData());
    QVERIFY(entry != nullptr);
    QCOMPARE(TAppLang::LangListCaption(*entry), caption);
}

void AppLangTest::defaultLanguage_data()
{
    QTest::addColumn<uint>("userLangId");
    QTest::addColumn<QString>("code");
    QTest::newRow("German (Austria): primary language") << 3079u << "DEU";
    // With no exact match, the first table entry of the same primary language is taken: 2052 comes
    // before 1028.
    QTest::newRow("Chinese (Hong Kong): 2052 before 1028") << 3076u << "CHS";
    // 2074 has no entry of its own. Among entries of its primary language, 5146 (BSB) comes first.
    QTest::newRow("Serbian (Latin): 5146 before 1050 and 3098") << 2074u << "BSB";
    QTest::newRow("Chinese (Taiwan): exact before primary") << 1028u << "CHT";
    QTest::newRow("Serbian (Cyrillic): exact") << 3098u << "SRB";
    QTest::newRow("Spanish (Mexico)") << 2058u << "ESN";
    QTest::newRow("Portuguese (Brazil)") << 1046u << "PIG";
    QTest::newRow("English (United Kingdom)") << 2057u << "ENU";
    // When neither an exact nor a primary match exists, the result is ENU.
    QTest::newRow("Quechua: no match") << 1131u << "ENU";
}

void AppLangTest::defaultLanguage()
{
    QFETCH(uint, userLangId);
    QFETCH(QString, code);
    QCOMPARE(TAppLang::GetUserDefaultLangStr(TAppLang::LanguageTable(), userLangId), code);
}

void AppLangTest::primaryLanguageMatchTakesTheFirstEntryLeft()
{
    // Without Bosnian in the table, Serbian (Latin) goes to the next entry of its primary language.
    TLangInfoArray table = TAppLang::LanguageTable();
    // With BSB removed, the primary-language scan reaches the next entry, HRV.
    table.removeIf([](const TLangInfo& info) { return info.LangStr == QLatin1String("BSB"); });
    QCOMPARE(TAppLang::GetUserDefaultLangStr(table, 2074), QStringLiteral("HRV"));
    // An empty table still yields ENU.
    QCOMPARE(TAppLang::GetUserDefaultLangStr({}, 1031), QStringLiteral("ENU"));
}

void AppLangTest::defaultLanguageFromTheEnvironment_data()
{
    QTest::addColumn<QByteArray>("language");
    QTest::addColumn<QByteArray>("all");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<QString>("code");
    QTest::newRow("LANG German (Austria)") << QByteArray() << QByteArray() << QByteArray("de_AT.UTF-8") << "DEU";
    QTest::newRow("LANG Chinese (Hong Kong)") << QByteArray() << QByteArray() << QByteArray("zh_HK.UTF-8") << "CHS";
    QTest::newRow("LANG Chinese (Taiwan)") << QByteArray() << QByteArray() << QByteArray("zh_TW.UTF-8") << "CHT";
    // The @latin modifier selects the Latin-script Serbian entry, BSB.
    QTest::newRow("Serbian by glibc's script modifier")
        << QByteArray() << QByteArray() << QByteArray("sr_RS@latin") << "BSB";
    // Unknown entries of the LANGUAGE list are skipped: xx_YY is passed over and pt_BR gives PIG,
    // before LANG is read.
    QTest::newRow("LANGUAGE list: first known entry")
        << QByteArray("xx_YY:pt_BR:de") << QByteArray() << QByteArray("ja_JP.UTF-8") << "PIG";
    QTest::newRow("LC_ALL before LANG") << QByteArray() << QByteArray("fr_CA.UTF-8") << QByteArray("de_DE.UTF-8")
                                        << "FRA";
    // LC_ALL=C means English even though LANG names German.
    QTest::newRow("C locale") << QByteArray() << QByteArray("C") << QByteArray("de_DE.UTF-8") << "ENU";
    QTest::newRow("unknown language") << QByteArray() << QByteArray() << QByteArray("xx_YY.UTF-8") << "ENU";
    QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray() << "ENU";
}

void AppLangTest::defaultLanguageFromTheEnvironment()
{
    QFETCH(QByteArray, language);
    QFETCH(QByteArray, all);
    QFETCH(QByteArray, lang);
    QFETCH(QString, code);
    // The environment stays replaced until the end of the row, covering the call below.
    const TLocaleEnvironment environment(language, all, lang);
    QCOMPARE(TAppLang::GetUserDefaultLangStr(), code);
}

void AppLangTest::perLanguageFiles_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    const QString germanBeside = QStringLiteral("bin/Lang/Foo_DEU.ini");
    // The "64" suffix and any extension are stripped from the program name before _DEU.ini is
    // appended.
    QTest::newRow("64-bit program name") << "Foo64" << QStringList{germanBeside} << "DEU" << germanBeside;
    QTest::newRow("64-bit name with extension") << "Foo64.exe" << QStringList{germanBeside} << "DEU" << germanBeside;
    QTest::newRow("plain name") << "Foo" << QStringList{germanBeside} << "DEU" << germanBeside;
    QTest::newRow("missing French: English")
        << "Foo" << QStringList{germanBeside, "bin/Lang/Foo_ENU.ini"} << "FRA" << "bin/Lang/Foo_ENU.ini";
    QTest::newRow("nothing there: English beside the program") << "Foo" << QStringList{} << "FRA"
                                                               << "bin/Lang/Foo_ENU.ini";
    QTest::newRow("installed translation before English beside")
        << "Foo" << QStringList{"share/tessel-studio/Lang/Foo_DEU.ini", "bin/Lang/Foo_ENU.ini"} << "DEU"
        << "share/tessel-studio/Lang/Foo_DEU.ini";
    QTest::newRow("installed English") << "Foo" << QStringList{"share/tessel-studio/Lang/Foo_ENU.ini"} << "JPN"
                                       << "share/tessel-studio/Lang/Foo_ENU.ini";
}

void AppLangTest::perLanguageFiles()
{
    QFETCH(QString, program);
    QFETCH(QStringList, existing);
    QFETCH(QString, code);
    QFETCH(QString, expected);
    QTemporaryDir root;
    for (const QString& file : existing) {
        QDir().mkpath(QFileInfo(root.filePath(file)).absolutePath());
        // Opening for writing only creates an empty file. The temporary QFile closes it when
        // destroyed.
        QFile(root.filePath(file)).open(QIODevice::WriteOnly);
    }
    const QString programFile = root.filePath(QStringLiteral("bin/") + program);
    QCOMPARE(TAppLang::PerLanguageFile(programFile, QStringLiteral("Lang"), code, QStringLiteral(".ini")),
             root.filePath(expected));
}

void AppLangTest::linksGoToTheLanguagesSection_data()
{
    QTest::addColumn<uint>("langId");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    // The language prefix is inserted right after the maker host.
    QTest::newRow("German home page") << 7u << "https://www.quorvane.com/" << "https://www.quorvane.com/de/";
    QTest::newRow("English unchanged") << 1033u << "https://www.quorvane.com/psd-repair/"
                                       << "https://www.quorvane.com/psd-repair/";
    // The prefix goes before the existing path: /support/ becomes /tl/support/.
    QTest::newRow("Filipino") << 1124u << "https://www.quorvane.com/support/" << "https://www.quorvane.com/tl/support/";
    QTest::newRow("Chinese (Taiwan)") << 1028u << "https://www.quorvane.com/" << "https://www.quorvane.com/zh-TW/";
    // URLs on other hosts are returned unchanged.
    QTest::newRow("other hosts unchanged") << 7u << "https://www.facebook.com/quorvane"
                                           << "https://www.facebook.com/quorvane";
    QTest::newRow("host matched case-sensitively") << 7u << "https://WWW.QUORVANE.COM/" << "https://WWW.QUORVANE.COM/";
    // The host is replaced everywhere it appears, including inside the query string.
    QTest::newRow("every occurrence") << 1049u << "https://www.quorvane.com/go?to=www.quorvane.com"
                                      << "https://www.quorvane.com/ru/go?to=www.quorvane.com/ru";
}

void AppLangTest::linksGoToTheLanguagesSection()
{
    QFETCH(uint, langId);
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QCOMPARE(ManagerFor(langId).LocalizeURL(url), expected);
}

void AppLangTest::resourcesFallBackToEnglish()
{
    const auto read = [](const TAppLang& manager, const char* name) {
        const std::unique_ptr<QIODevice> stream = manager.CreateResStream(QString::fromLatin1(name));
        return stream ? QString::fromUtf8(stream->readAll()) : QStringLiteral("<none>");
    };
    // Language 1106 has its own resource.
    QCOMPARE(read(ManagerFor(1106), "LANGTEST"), QStringLiteral("Welsh"));
    // German has no LANGTEST resource, so the English one is read.
    QCOMPARE(read(ManagerFor(7), "LANGTEST"), QStringLiteral("English"));
    // A resource missing in English too gives a null stream.
    QCOMPARE(read(ManagerFor(7), "MISSING"), QStringLiteral("<none>"));

    const TAppLang german = ManagerFor(7);
    // Starting at 7×7 lets a load to 3×2 be told apart from no change.
    QPixmap picture(7, 7);
    LoadPictureFromResource(german, &picture, QStringLiteral("LANGPIC"));
    QCOMPARE(picture.size(), QSize(3, 2));
    // A missing or unreadable resource leaves the picture as it was.
    LoadPictureFromResource(german, &picture, QStringLiteral("MISSING"));
    LoadPictureFromResource(german, &picture, QStringLiteral("BROKENPIC"));
    QCOMPARE(picture.size(), QSize(3, 2));
    // Called with a null picture. The test requires only that the call returns.
    LoadPictureFromResource(german, nullptr, QStringLiteral("LANGPIC"));
}

QTEST_MAIN(AppLangTest)
#include "AppLangTest.moc"
