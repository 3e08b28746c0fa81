// The main window and the search window in every shipped language, rendered
// offscreen at their default sizes with the fonts the setup installs: every
// caption has its glyphs, fits its control, and no two controls shown
// together share an accelerator unless they share it in English too.
#include "ApplicationStyle.h"
#include "LangIni.h"
#include "MakeControl.h"
#include "MarlLoadStr.h"
#include "MarlStrings.h"
#include "ProductLoadStr.h"
#include "SearchForm.h"
#include "SkinStrings.h"
#include "ScriptedDialogs.h"
#include "ShellFixture.h"
#include "WindowChecks.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <functional>

namespace {

// TESSEL_RESOURCES_DIR comes from the build; the shipped language files sit in its Lang folder.
const QString kLangFolder = QStringLiteral(TESSEL_RESOURCES_DIR "/Lang");

QStringList ShippedCodes()
{
    QStringList codes;
    for (const QString& file : QDir(kLangFolder).entryList({QStringLiteral("TesselStudio_*.ini")})) {
        // Strips the 13 characters of "TesselStudio_" and the 4 of ".ini": "TesselStudio_ENU.ini"
        // (20 characters) gives mid(13, 3), which is "ENU".
        codes << file.mid(13, file.size() - 17);
    }
    return codes;
}

QString BesideThisProgram(const QString& code)
{
    // The program looks for language files in a Lang folder beside itself, named after the
    // program. The shipped files are therefore copied there under the test binary's name.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Lang/") + TestProgramName() + QLatin1Char('_') +
           code + QStringLiteral(".ini");
}

// The window in `code`, at its default size, shown (and so laid out and styled).
class TWindowInLanguage {
public:
    // FForm is constructed before this body runs, inside a test whose init has already reset the
    // settings, so it starts from the defaults.
    explicit TWindowInLanguage(const QString& code)
    {
        FForm.FormCreate({});
        FForm.show();
        auto* languages = FForm.Find<QComboBox>("cmbLang");
        for (int i = 0; i < languages->count(); ++i) {
            // Selecting the entry whose code matches picks the language; with no match the window
            // keeps the one it started in.
            if (TAppLang::GetLangStr(languages->itemData(i).toUInt()) == code) {
                languages->setCurrentIndex(i);
            }
        }
        // Resized after the language change so captions are measured at the size a user first
        // sees.
        FForm.resize(TMarlMainForm::kDefaultSize);
    }
    ~TWindowInLanguage() { FForm.FormDestroy(); }

    // Calls `visit` with a name for each combination of page and state a
    // user can see: every main tab, both option tabs, a repair running.
    void ForEachView(const std::function<void(const QString& view, QWidget& window)>& visit)
    {
        const char* tabs[] = {"btnRepairTab", "btnBatchRepairTab", "btnOptionsTab", "btnAboutTab"};
        for (const char* tab : tabs) {
            FForm.Find<QAbstractButton>(tab)->click();
            // The options tab is never visited alone. Each of its two sub-tabs is shown instead,
            // then the loop moves on.
            if (QLatin1String(tab) == QLatin1String("btnOptionsTab")) {
                for (const char* subTab : {"btnOptionsSubTab", "btnAdvOptionsSubTab"}) {
                    FForm.Find<QAbstractButton>(subTab)->click();
                    Show(QString::fromLatin1(subTab), visit);
                }
                continue;
            }
            Show(QString::fromLatin1(tab), visit);
            if (QLatin1String(tab) == QLatin1String("btnRepairTab") ||
                QLatin1String(tab) == QLatin1String("btnBatchRepairTab")) {
                // The start button says "Stop" while a repair runs.
                for (const char* start : {"btnRepair", "btnRepairFiles"}) {
                    // Both start buttons take their stop look for one extra view and are switched
                    // back, so later views show them at rest.
                    SetStartStopLook(FForm.Find<QPushButton>(start), true);
                }
                Show(QString::fromLatin1(tab) + QStringLiteral(" running"), visit);
                for (const char* start : {"btnRepair", "btnRepairFiles"}) {
                    SetStartStopLook(FForm.Find<QPushButton>(start), false);
                }
            }
        }
        // Ends on the repair tab, so a second call starts from the same page.
        FForm.Find<QAbstractButton>("btnRepairTab")->click();
    }

private:
    void Show(const QString& view, const std::function<void(const QString&, QWidget&)>& visit)
    {
        // Polishing and one round of events let style and layout apply before the checks measure
        // anything.
        FForm.ensurePolished();
        QApplication::processEvents();
        visit(view, FForm);
    }

    TTestMainForm FForm;
};

// The search window in `code`, with and without its advanced options, and
// searching (its start button says "Stop").
void ForEachSearchView(const QString& code, const std::function<void(const QString& view, QWidget& window)>& visit)
{
    // The strings come straight from the shipped file rather than through cmbLang.
    // LoadEnglishTexts at the end puts English back for the tests that follow.
    const TLangIni ini = TLangIni::Open(kLangFolder + QStringLiteral("/TesselStudio_") + code + QStringLiteral(".ini"));
    LoadFrameworkStrings(&ini);
    LoadProductStrings(&ini);
    LoadSkinStrings(&ini, SkinStrings(), EnglishSkinStrings());
    TSearchForm form;
    form.show();
    const auto show = [&](const QString& view) {
        QApplication::processEvents();
        visit(view, form);
    };
    show(QStringLiteral("search"));
    form.findChild<QAbstractButton*>(QStringLiteral("btnAdvOptions"))->click();
    show(QStringLiteral("search, advanced options"));
    // Only the caption changes; no search is started.
    form.btnSearch->setText(SStopSearchCaption);
    show(QStringLiteral("search, advanced options, searching"));
    form.close();
    LoadEnglishTexts();
}

}  // namespace

// Runs each check once per shipped language row, comparing accelerators against the English
// clashes collected once in initTestCase.
class TranslatedWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void checksFindWhatTheyLookFor();
    void everyCaptionHasItsGlyphs_data() { LanguageRows(); }
    void everyCaptionHasItsGlyphs();
    void everyCaptionFitsItsControl_data() { LanguageRows(); }
    void everyCaptionFitsItsControl();
    void noAcceleratorClashEnglishLacks_data() { LanguageRows(); }
    void noAcceleratorClashEnglishLacks();
    void searchWindowPassesTheSameChecks_data() { LanguageRows(); }
    void searchWindowPassesTheSameChecks();

private:
    static void LanguageRows();
    // The accelerator clashes of `window` in `view` that English does not have.
    QStringList ClashesEnglishLacks(const QString& view, const QWidget& window) const;

    // Entries of the form "view: letter: controls", gathered from the English windows.
    QSet<QString> FEnglishClashes;
    std::unique_ptr<TScriptedDialogs> FDialogs;
    // Keeps the scripted dialogs in use for as long as it exists. It is built on FDialogs, so
    // cleanup resets it first.
    std::unique_ptr<TDialogsOverride> FUse;
};

void TranslatedWindowTest::initTestCase()
{
    // The user's environment must not choose the language.
    qputenv("LANGUAGE", "");
    qputenv("LC_ALL", "C");
    InstallApplicationStyle(*qApp);
    // The shipped language files, under the names this program looks for.
    QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/Lang"));
    for (const QString& code : ShippedCodes()) {
        // QFile::copy does not overwrite an existing file, so a copy left by an earlier run is
        // removed first.
        QFile::remove(BesideThisProgram(code));
        QVERIFY(QFile::copy(kLangFolder + QStringLiteral("/TesselStudio_") + code + QStringLiteral(".ini"),
                            BesideThisProgram(code)));
    }
    // QtTest does not call init and cleanup around initTestCase. They are called here by hand to
    // get the same settings and dialogs the test functions have.
    init();
    TWindowInLanguage english(QStringLiteral("ENU"));
    const auto collect = [this](const QString& view, QWidget& window) {
        for (const QString& clash : AcceleratorClashes(window)) {
            FEnglishClashes << view + QStringLiteral(": ") + clash;
        }
    };
    // Each English clash is recorded with the view it appears in, and stays allowed for other
    // languages in that view.
    english.ForEachView(collect);
    ForEachSearchView(QStringLiteral("ENU"), collect);
    cleanup();
}

void TranslatedWindowTest::cleanupTestCase()
{
    // Removes only the copies made in initTestCase; the files under kLangFolder are untouched.
    for (const QString& code : ShippedCodes()) {
        QFile::remove(BesideThisProgram(code));
    }
}

void TranslatedWindowTest::init()
{
    UseTestSettings();
    FDialogs = std::make_unique<TScriptedDialogs>();
    FUse = std::make_unique<TDialogsOverride>(*FDialogs);
}

void TranslatedWindowTest::cleanup()
{
    FUse.reset();
    FDialogs.reset();
}

void TranslatedWindowTest::LanguageRows()
{
    QTest::addColumn<QString>("code");
    for (const QString& code : ShippedCodes()) {
        QTest::newRow(qPrintable(code)) << code;
    }
}

// Runs the three checks on a window built by hand, so each is seen to report exactly what it
// should.
void TranslatedWindowTest::checksFindWhatTheyLookFor()
{
    QWidget window;
    auto* fits = new QLabel(QStringLiteral("&Fits"), &window);
    fits->setObjectName(QStringLiteral("fits"));
    // A label's accelerator only works with a buddy, so the window itself serves as one.
    fits->setBuddy(&window);
    auto* cut = new QLabel(QStringLiteral("A caption far too long for its room"), &window);
    cut->setObjectName(QStringLiteral("cut"));
    // 40 pixels is far narrower than this caption needs.
    cut->setGeometry(0, 30, 40, 30);
    // U+F0000 is a private-use code point, and the check must report it as lacking a glyph.
    auto* missing = new QPushButton(QStringLiteral("&Private \U000F0000"), &window);
    missing->setObjectName(QStringLiteral("missing"));
    auto* same = new QPushButton(QStringLiteral("&folgen"), &window);
    same->setObjectName(QStringLiteral("same"));
    window.show();
    fits->resize(fits->sizeHint());
    missing->setGeometry(0, 60, missing->sizeHint().width(), missing->sizeHint().height());
    same->setGeometry(0, 90, same->sizeHint().width(), same->sizeHint().height());

    QCOMPARE(MissingGlyphs(window), QStringList{QStringLiteral("missing: \"Private \U000F0000\" lacks U+F0000")});
    QCOMPARE(CaptionsThatDoNotFit(window).size(), 1);
    QVERIFY(CaptionsThatDoNotFit(window).first().startsWith(QStringLiteral("cut:")));
    // "&Fits" and "&folgen" clash under F, so letters are compared regardless of case. Once "same"
    // is hidden the clash disappears, so hidden controls are left out.
    QCOMPARE(AcceleratorClashes(window), QStringList{QStringLiteral("F: fits, same")});
    same->hide();
    QCOMPARE(AcceleratorClashes(window), QStringList{});
}

void TranslatedWindowTest::everyCaptionHasItsGlyphs()
{
    QFETCH(QString, code);
    TWindowInLanguage window(code);
    QStringList problems;
    window.ForEachView([&problems](const QString& view, QWidget& form) {
        for (const QString& problem : MissingGlyphs(form)) {
            problems << view + QStringLiteral(": ") + problem;
        }
    });
    // Views that show the same controls repeat the same problem, so duplicates are removed before
    // reporting.
    problems.removeDuplicates();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TranslatedWindowTest::everyCaptionFitsItsControl()
{
    QFETCH(QString, code);
    TWindowInLanguage window(code);
    QStringList problems;
    window.ForEachView([&problems](const QString& view, QWidget& form) {
        for (const QString& problem : CaptionsThatDoNotFit(form)) {
            problems << view + QStringLiteral(": ") + problem;
        }
    });
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

QStringList TranslatedWindowTest::ClashesEnglishLacks(const QString& view, const QWidget& window) const
{
    QStringList problems;
    for (const QString& clash : AcceleratorClashes(window)) {
        // Compared by the controls involved, whatever their letter.
        const QString controls = clash.mid(clash.indexOf(QLatin1Char(':')));
        const bool inEnglish =
            std::any_of(FEnglishClashes.begin(), FEnglishClashes.end(), [&](const QString& english) {
                // A clash is allowed when English has one in the same view over the same controls,
                // whatever the letter. For example, "G: fits, same" in another language matches
                // the English "view: F: fits, same".
                return english.startsWith(view + QStringLiteral(": ")) && english.endsWith(controls);
            });
        if (!inEnglish) {
            problems << view + QStringLiteral(": ") + clash;
        }
    }
    return problems;
}

void TranslatedWindowTest::noAcceleratorClashEnglishLacks()
{
    QFETCH(QString, code);
    QVERIFY(!FEnglishClashes.isEmpty());  // the English window has clashes of its own, which stay allowed
    TWindowInLanguage window(code);
    QStringList problems;
    window.ForEachView([this, &problems](const QString& view, QWidget& form) { problems << ClashesEnglishLacks(view, form); });
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TranslatedWindowTest::searchWindowPassesTheSameChecks()
{
    QFETCH(QString, code);
    QStringList problems;
    ForEachSearchView(code, [this, &problems](const QString& view, QWidget& form) {
        // The glyph and fit problems are joined into one list so each gets the same view prefix.
        for (const QString& problem : MissingGlyphs(form) + CaptionsThatDoNotFit(form)) {
            problems << view + QStringLiteral(": ") + problem;
        }
        problems << ClashesEnglishLacks(view, form);
    });
    problems.removeDuplicates();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TranslatedWindowTest)
#include "TranslatedWindowTest.moc"
