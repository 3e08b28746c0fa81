// Switching the language of the running window: every visible text follows at
// once, the choice survives a restart, and help, links and the engine's
// options follow the current language.
#include "LangIni.h"
#include "MarlLoadStr.h"
#include "MarlStrings.h"
#include "ProductLoadStr.h"
#include "ScriptedDialogs.h"
#include "ShellFixture.h"
#include "TextFormat.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSet>
#include <QTest>
#include <QTreeWidget>

namespace {

QString BesideThisProgram(const QString& folder, const QString& code, const QString& extension)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + folder + QLatin1Char('/') + TestProgramName() +
           QLatin1Char('_') + code + extension;
}

// Every text a user can see or point at in the window.
QStringList VisibleTexts(const QWidget& window)
{
    // The window title comes first. After it, every descendant adds its tooltip, even an empty
    // one, and labels, buttons, combo boxes and tree widgets also add their own texts.
    QStringList texts{window.windowTitle()};
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        texts << widget->toolTip();
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            texts << label->text();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            texts << button->text();
        } else if (const auto* list = qobject_cast<const QComboBox*>(widget)) {
            // Every item of a list is read, not just the selected one, so items of lists that are
            // never opened are checked too.
            for (int i = 0; i < list->count(); ++i) {
                texts << list->itemText(i);
            }
        } else if (const auto* tree = qobject_cast<const QTreeWidget*>(widget)) {
            for (int i = 0; i < tree->columnCount(); ++i) {
                texts << tree->headerItem()->text(i);
            }
        }
    }
    return texts;
}

// The texts of `from` that `to` says differently, as `from` writes them.
QSet<QString> TextsThatChange(const TLangIni& from, const TLangIni& to)
{
    // Each slot is read from both files with its English default as the fallback, so a key a file
    // lacks reads as English and only real differences count.
    QSet<QString> changing;
    for (const auto& table : {FrameworkSlots(), ProductSlots()}) {
        for (const TTextSlot* slot : table) {
            const QString english = QString::fromUtf8(slot->englishDefault);
            const QString section = QString::fromLatin1(slot->section);
            const QString key = QString::fromLatin1(slot->key);
            const QString before = from.ReadString(section, key, english);
            // Blank texts are left out because VisibleTexts holds every empty tooltip, so a blank
            // entry here would always be found and fail the test.
            if (before != to.ReadString(section, key, english) && !before.trimmed().isEmpty()) {
                changing << before;
            }
        }
    }
    return changing;
}

}  // namespace

class LanguageSwitchTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void switchingRelabelsEveryVisibleText();
    void choiceSurvivesARestart();
    void storedCodeMatchesExactly_data();
    void storedCodeMatchesExactly();
    void helpLinksAndEngineFollowTheLanguage();
    void switchingDuringARepairKeepsTheClock();
    void qtDialogsAndWritingDirectionFollow();

private:
    void SelectLanguage(TTestMainForm& form, int langId);

    // Opened once in initTestCase from the copied German file, and read by every test as the
    // expected translation.
    TLangIni FGerman;
    std::unique_ptr<TScriptedDialogs> FDialogs;
    // Installs FDialogs for the length of one test; cleanup drops it before FDialogs, which it
    // refers to.
    std::unique_ptr<TDialogsOverride> FUse;
};

void LanguageSwitchTest::initTestCase()
{
    // The user's environment must not choose the language.
    qputenv("LANGUAGE", "");
    qputenv("LC_ALL", "C");
    // The shipped German file, under the name this program looks for.
    QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/Lang"));
    QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/Help"));
    const QString german = BesideThisProgram(QStringLiteral("Lang"), QStringLiteral("DEU"), QStringLiteral(".ini"));
    // QFile::copy does not overwrite, so a file left at that path is removed first.
    QFile::remove(german);
    QVERIFY(QFile::copy(QStringLiteral(TESSEL_RESOURCES_DIR "/Lang/TesselStudio_DEU.ini"), german));
    FGerman = TLangIni::Open(german);
    QFile help(BesideThisProgram(QStringLiteral("Help"), QStringLiteral("DEU"), QStringLiteral(".html")));
    // Opening for writing creates an empty help page; the help test expects its URL to be the one
    // opened.
    QVERIFY(help.open(QIODevice::WriteOnly));
}

void LanguageSwitchTest::cleanupTestCase()
{
    QFile::remove(BesideThisProgram(QStringLiteral("Lang"), QStringLiteral("DEU"), QStringLiteral(".ini")));
    QFile::remove(BesideThisProgram(QStringLiteral("Help"), QStringLiteral("DEU"), QStringLiteral(".html")));
}

void LanguageSwitchTest::init()
{
    // Each test selects the test settings before building a form; choiceSurvivesARestart shows the
    // form's stored language ending up in the file TestSettingsFile names.
    UseTestSettings();
    FDialogs = std::make_unique<TScriptedDialogs>();
    FUse = std::make_unique<TDialogsOverride>(*FDialogs);
}

void LanguageSwitchTest::cleanup()
{
    FUse.reset();
    FDialogs.reset();
}

void LanguageSwitchTest::SelectLanguage(TTestMainForm& form, int langId)
{
    // Finds the entry whose item data is langId. A failing QVERIFY returns only from this helper,
    // and the test records the failure.
    auto* languages = form.Find<QComboBox>("cmbLang");
    const int index = languages->findData(langId);
    QVERIFY(index >= 0);
    // Changing the current index alone switches the language; nothing else is clicked or
    // confirmed.
    languages->setCurrentIndex(index);
}

void LanguageSwitchTest::switchingRelabelsEveryVisibleText()
{
    TTestMainForm form;
    form.FormCreate({});
    form.show();
    const TLangIni english;
    // Guards the loop below: if the German file read the same as English, the loop would check
    // nothing and pass.
    QVERIFY(!TextsThatChange(english, FGerman).isEmpty());

    // 7 is the id the tests pair with the stored code DEU.
    SelectLanguage(form, 7);
    const QStringList german = VisibleTexts(form);
    for (const QString& text : TextsThatChange(english, FGerman)) {
        QVERIFY2(!german.contains(text), qPrintable(QStringLiteral("still English: ") + text));
    }
    QCOMPARE(form.Find<QPushButton>("btnRepairTab")->text(),
             FGerman.ReadString(QStringLiteral("MainForm"), QStringLiteral("SRepairTabCaption"), {}));
    // Item 2 of the depth list joins a number and a translated unit, "16 " plus SBitsPerChannel2,
    // so list items are translated with their prefix kept.
    QCOMPARE(form.Find<QComboBox>("cmbDepth")->itemText(2),
             QStringLiteral("16 ") + FGerman.ReadString(QStringLiteral("MainForm"), QStringLiteral("SBitsPerChannel2"), {}));

    SelectLanguage(form, 1033);
    const QStringList backInEnglish = VisibleTexts(form);
    // The reverse direction: every German text that differs from English must be gone after
    // switching back.
    for (const QString& text : TextsThatChange(FGerman, english)) {
        QVERIFY2(!backInEnglish.contains(text), qPrintable(QStringLiteral("still German: ") + text));
    }
    QCOMPARE(form.Find<QPushButton>("btnRepairTab")->text(), QStringLiteral("&Repair"));
}

void LanguageSwitchTest::choiceSurvivesARestart()
{
    {
        TTestMainForm form;
        form.FormCreate({});
        form.show();
        SelectLanguage(form, 7);
    }
    QSettings stored(TestSettingsFile(TestProgramName()), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("Misc/Language")).toString(), QStringLiteral("DEU"));

    TTestMainForm form;
    form.FormCreate({});
    QCOMPARE(form.Find<QComboBox>("cmbLang")->currentData().toInt(), 7);
    QCOMPARE(form.Find<QPushButton>("btnRepairTab")->text(),
             FGerman.ReadString(QStringLiteral("MainForm"), QStringLiteral("SRepairTabCaption"), {}));
}

void LanguageSwitchTest::storedCodeMatchesExactly_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("langId");
    // The stored code must match exactly: "deu" and unknown codes both fall back to the first
    // entry of the list, id 1033.
    QTest::newRow("code as written") << QByteArray("DEU") << 7;
    QTest::newRow("lower case: first entry") << QByteArray("deu") << 1033;
    QTest::newRow("unknown code: first entry") << QByteArray("XYZ") << 1033;
    QTest::newRow("Portuguese") << QByteArray("PIG") << 22;
}

void LanguageSwitchTest::storedCodeMatchesExactly()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, langId);
    {
        QFile file(TestSettingsFile(TestProgramName()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Written as raw INI text before any form exists, e.g. "[Misc]\nLanguage=DEU\n" for the
        // first row, so the form reads exactly these bytes.
        file.write("[Misc]\nLanguage=" + stored + "\n");
    }
    TTestMainForm form;
    form.FormCreate({});
    QCOMPARE(form.Find<QComboBox>("cmbLang")->currentData().toInt(), langId);
    TOptionsStruct options{};
    form.GetRepairOptionsStruct(options);
    QCOMPARE(int{options.wLangID}, langId);
}

void LanguageSwitchTest::helpLinksAndEngineFollowTheLanguage()
{
    TTestMainForm form;
    form.FormCreate({});
    form.show();
    SelectLanguage(form, 7);

    // F1 and the help button each open the help once, both on the German page, so two identical
    // URLs are recorded.
    QTest::keyClick(&form, Qt::Key_F1);
    form.Find<QPushButton>("btnHelp")->click();
    const QUrl germanHelp =
        QUrl::fromLocalFile(BesideThisProgram(QStringLiteral("Help"), QStringLiteral("DEU"), QStringLiteral(".html")));
    QCOMPARE(FDialogs->openedUrls, (QList<QUrl>{germanHelp, germanHelp}));

    // The homepage link changes with the language: German adds a language segment to the path, and
    // English drops it.
    QVERIFY(form.Find<QLabel>("labHomepage")->text().contains(QStringLiteral("https://www.quorvane.com/de/psd-repair/")));
    TOptionsStruct options{};
    form.GetRepairOptionsStruct(options);
    QCOMPARE(int{options.wLangID}, 7);

    SelectLanguage(form, 1033);
    QVERIFY(form.Find<QLabel>("labHomepage")->text().contains(QStringLiteral("https://www.quorvane.com/psd-repair/")));
    form.GetRepairOptionsStruct(options);
    QCOMPARE(int{options.wLangID}, 1033);
}

void LanguageSwitchTest::switchingDuringARepairKeepsTheClock()
{
    QTemporaryDir folder;
    TTestMainForm form;
    form.FormCreate({});
    form.show();
    bool switched = false;
    // The hook sees every message but acts only once, on the first progress message whose
    // percentage is above 0.
    form.onMessage = [&](std::uint32_t message, std::uintptr_t parameter) {
        if (switched || message != TESSEL_MSG_PROGRESS || *reinterpret_cast<const std::uint8_t*>(parameter) == 0) {
            return;
        }
        switched = true;
        form.FormWndProc(message, parameter);  // the gauge shows this percentage first
        SelectLanguage(form, 7);
        // The gauge's value is the percentage just shown, so the label must give that same number
        // formatted in German, and the elapsed timer must still be running after the switch.
        const int shown = form.Find<QProgressBar>("Gauge")->value();
        QVERIFY(shown > 0);
        QCOMPARE(form.Find<QLabel>("labProgress")->text(),
                 FormatText(SGaugePercentCompleted, {static_cast<unsigned>(shown)}));
        QVERIFY(form.IsElapsedTimerRunning());
    };
    // The source is a damaged document of 4u << 20 = 4,194,304 bytes, written into the temporary
    // folder.
    form.Find<QLineEdit>("txtSrcFile")->setText(WriteDamagedDocument(folder, QStringLiteral("a.psd"), 4u << 20));
    form.Find<QPushButton>("btnRepair")->click();
    QVERIFY(switched);
    QVERIFY(!form.IsElapsedTimerRunning());

    // After the repair the gauge stays full, and a switch says so in the new language.
    QCOMPARE(form.Find<QProgressBar>("Gauge")->value(), 100);
    SelectLanguage(form, 1033);
    QCOMPARE(form.Find<QLabel>("labProgress")->text(), QStringLiteral("100% completed"));
}

void LanguageSwitchTest::qtDialogsAndWritingDirectionFollow()
{
    // Translates a string of Qt's own file dialog through whatever translators the application has
    // installed, which shows whether Qt's translations followed the switch.
    const auto qtText = [] { return QCoreApplication::translate("QFileDialog", "Look in:"); };
    const auto mirrored = [](const TTestMainForm& form) {
        // The first tab stands right of the last one when the window is mirrored.
        return form.Find<QPushButton>("btnRepairTab")->x() > form.Find<QPushButton>("btnAboutTab")->x();
    };
    TTestMainForm form;
    form.FormCreate({});
    form.show();
    QCOMPARE(qtText(), QStringLiteral("Look in:"));

    SelectLanguage(form, 7);
    QCOMPARE(qtText(), QStringLiteral("Suchen in:"));  // Debian's Qt translations
    QCOMPARE(form.layoutDirection(), Qt::LeftToRight);

    for (const int rightToLeft : {1025, 1037, 1065}) {  // Arabic, Hebrew, Persian
        SelectLanguage(form, rightToLeft);
        // Both the application-wide direction and the form's own direction must flip.
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
        QCOMPARE(form.layoutDirection(), Qt::RightToLeft);
        // Widget positions move only after layout has run, so QTRY_VERIFY polls the event loop
        // until the tabs are mirrored or it times out.
        QTRY_VERIFY(mirrored(form));
        QVERIFY(qtText() != QStringLiteral("Look in:"));
    }

    SelectLanguage(form, 1033);
    QCOMPARE(qtText(), QStringLiteral("Look in:"));
    QCOMPARE(form.layoutDirection(), Qt::LeftToRight);
    QTRY_VERIFY(!mirrored(form));
}

// QTEST_MAIN supplies main and runs each private slot with init and cleanup around it.
QTEST_MAIN(LanguageSwitchTest)
#include "LanguageSwitchTest.moc"
