// The options record built from the Options page, the option lists in
// another language, and the page switching of the main window.
#include "MarlMainThread.h"
#include "RepairSession.h"
#include "ScriptedDialogs.h"
#include "ShellFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

namespace {

// A worker that only captures the options; it is never started.
class TCapturingThread : public TMarlMainThread {
public:
    using TMarlMainThread::TMarlMainThread;

protected:
    bool RepairFile(const QString&, const QString&, const TOptionsStruct*) override { return false; }
};

}  // namespace

class OptionsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void optionsRecordComesFromTheControls_data();
    void optionsRecordComesFromTheControls();
    void optionsAreCapturedWhenTheWorkerIsCreated();
    void listsFollowTheLanguage();
    void pagesAndFooterFollowTheTabs();
    void updateCheckIsDueOnceAfterTheFirstShowing();

private:
    std::unique_ptr<TScriptedDialogs> FDialogs;
    std::unique_ptr<TDialogsOverride> FUse;
    // Rebuilt for each test in init, after the dialog override is in place, and destroyed first in
    // cleanup.
    std::unique_ptr<TTestMainForm> FForm;
};

void OptionsTest::init()
{
    UseTestSettings();
    FDialogs = std::make_unique<TScriptedDialogs>();
    FUse = std::make_unique<TDialogsOverride>(*FDialogs);
    FForm = std::make_unique<TTestMainForm>();
    // The form is built but not shown; tests that need the language list show it themselves.
    FForm->FormCreate({});
}

void OptionsTest::cleanup()
{
    FForm.reset();
    FUse.reset();
    FDialogs.reset();
}

// Read across a row: depth positions 0, 1, 2, 3 give 1, 8, 16 and 32 bits; mode positions 0, 5, 6,
// 7 give 0, 7, 8, 9; and -1 clears a list, so both fields read 0.
void OptionsTest::optionsRecordComesFromTheControls_data()
{
    QTest::addColumn<int>("depthPosition");
    QTest::addColumn<int>("modePosition");
    QTest::addColumn<bool>("heuristic");
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("mode");
    QTest::addColumn<uint>("heuristicField");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<uint>("flags");
    const uint extendedFlag = TESSEL_FLAG_EXTENDED_RECOVERY;
    // A checked heuristic box gives all bits set, 0xFFFFFFFF, not 1; an unchecked one gives 0.
    QTest::newRow("1 bit, bitmap") << 0 << 0 << true << 1 << 0 << 0xFFFFFFFFu << true << extendedFlag;
    QTest::newRow("32 bits, multichannel") << 3 << 5 << false << 32 << 7 << 0u << true << extendedFlag;
    QTest::newRow("16 bits, duotone") << 2 << 6 << true << 16 << 8 << 0xFFFFFFFFu << false << 0u;
    QTest::newRow("8 bits, Lab") << 1 << 7 << true << 8 << 9 << 0xFFFFFFFFu << false << 0u;
    QTest::newRow("no selection gives 0") << -1 << -1 << false << 0 << 0 << 0u << true << extendedFlag;
}

void OptionsTest::optionsRecordComesFromTheControls()
{
    QFETCH(int, depthPosition);
    QFETCH(int, modePosition);
    QFETCH(bool, heuristic);
    QFETCH(int, depth);
    QFETCH(int, mode);
    QFETCH(uint, heuristicField);
    QFETCH(bool, extended);
    QFETCH(uint, flags);
    // Extreme sizes, 30000 by 1 with 24 channels, must reach the record unchanged.
    FForm->Find<QSpinBox>("txtHeight")->setValue(30000);
    FForm->Find<QSpinBox>("txtWidth")->setValue(1);
    FForm->Find<QSpinBox>("txtChannelCount")->setValue(24);
    // Index -1 leaves the list with no selection.
    FForm->Find<QComboBox>("cmbDepth")->setCurrentIndex(depthPosition);
    FForm->Find<QComboBox>("cmbMode")->setCurrentIndex(modePosition);
    FForm->Find<QCheckBox>("chkHeuristicRecovery")->setChecked(heuristic);
    FForm->Find<QCheckBox>("chkExtendedRecovery")->setChecked(extended);

    TOptionsStruct options{};
    FForm->GetRepairOptionsStruct(options);
    // The flags are compared whole, so the extended recovery flag is the only one the form sets
    // here; the worker's copy in the next test also carries the coarse progress flag.
    QCOMPARE(options.dwFlags, flags);
    QCOMPARE(options.ImgProperty.dwRows, 30000u);
    QCOMPARE(options.ImgProperty.dwColumns, 1u);
    QCOMPARE(options.ImgProperty.wChannels, 24);
    QCOMPARE(options.ImgProperty.wDepth, depth);
    QCOMPARE(options.ImgProperty.wMode, mode);
    QCOMPARE(options.bHeuristicRecovery, heuristicField);
}

void OptionsTest::optionsAreCapturedWhenTheWorkerIsCreated()
{
    FForm->show();  // the language list acts from the first showing on
    FForm->Find<QComboBox>("cmbLang")->setCurrentIndex(FForm->Find<QComboBox>("cmbLang")->findData(1049));
    FForm->Find<QSpinBox>("txtHeight")->setValue(100);
    // The worker takes its copy of the options when it is constructed. The height set afterwards,
    // 200, must not reach it, while 100 and the language id 1049 must.
    const TCapturingThread worker(&FForm->RepairSession(), QString(), QString());
    FForm->Find<QSpinBox>("txtHeight")->setValue(200);
    QCOMPARE(worker.Options().ImgProperty.dwRows, 100u);
    QCOMPARE(worker.Options().wLangID, 1049);
    // The worker adds the coarse progress flag to its copy; the mask keeps the other flags out of
    // the comparison.
    QCOMPARE(worker.Options().dwFlags & TESSEL_FLAG_COARSE_PROGRESS, static_cast<uint32_t>(TESSEL_FLAG_COARSE_PROGRESS));
    // With no session, the worker's options stay zeroed, so the row count reads 0.
    QCOMPARE(TCapturingThread(nullptr, QString(), QString()).Options().ImgProperty.dwRows, 0u);
}

void OptionsTest::listsFollowTheLanguage()
{
    // A language file beside this program, as the language list finds it.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/Lang");
    QDir().mkpath(folder);
    // The file is named like the shipped ones, "<program>_RUS.ini", in the Lang folder beside the
    // program.
    const QString path = folder + QLatin1Char('/') + TestProgramName() + QStringLiteral("_RUS.ini");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Three keys under MainForm, stored as UTF-8: the depth unit, one mode name and the Repair tab
    // caption.
    file.write("[MainForm]\nSBitsPerChannel2=\xD0\x91\xD0\xB8\xD1\x82/\xD0\xBA\xD0\xB0\xD0\xBD\xD0\xB0\xD0\xBB\n"
               "SGrayscale=\xD0\x9E\xD1\x82\xD1\x82\xD0\xB5\xD0\xBD\xD0\xBA\xD0\xB8\n"
               "SRepairTabCaption=&\xD0\xA0\xD0\xB5\xD0\xBC\xD0\xBE\xD0\xBD\xD1\x82\n");
    file.close();
    FForm->show();  // the language list acts from the first showing on
    auto* languages = FForm->Find<QComboBox>("cmbLang");
    languages->setCurrentIndex(languages->findData(1049));
    // Removed right after the switch, so the texts checked below must have been read at the moment
    // of switching.
    QFile::remove(path);

    auto* depth = FForm->Find<QComboBox>("cmbDepth");
    auto* mode = FForm->Find<QComboBox>("cmbMode");
    // Item 2 of the depth list is "16 " followed by the translated unit, and mode item 1 takes the
    // translated text.
    QCOMPARE(depth->itemText(2), QString::fromUtf8("16 \xD0\x91\xD0\xB8\xD1\x82/\xD0\xBA\xD0\xB0\xD0\xBD\xD0\xB0\xD0\xBB"));
    QCOMPARE(mode->itemText(1), QString::fromUtf8("\xD0\x9E\xD1\x82\xD1\x82\xD0\xB5\xD0\xBD\xD0\xBA\xD0\xB8"));
    QCOMPARE(mode->itemText(3), QStringLiteral("RGB"));
    QCOMPARE(mode->itemText(0), QStringLiteral("Bitmap"));  // not in the file: English
    QCOMPARE(FForm->Find<QPushButton>("btnRepairTab")->text(),
             QString::fromUtf8("&\xD0\xA0\xD0\xB5\xD0\xBC\xD0\xBE\xD0\xBD\xD1\x82"));
    // Retranslating the lists keeps the depth selection at index 1.
    QCOMPARE(depth->currentIndex(), 1);  // the selections stay
}

void OptionsTest::pagesAndFooterFollowTheTabs()
{
    FForm->show();
    // One row per tab: the page it must show, whether the left footer shows, and whether the
    // social buttons show.
    const struct {
        const char* tab;
        const char* page;
        bool footer;
        bool socialButtons;
    } tabs[] = {{"btnBatchRepairTab", "palBatchRepairTab", true, true},
                {"btnOptionsTab", "palOptionsTab", true, false},
                {"btnAboutTab", "palAboutTab", false, false},
                {"btnRepairTab", "palRepairTab", true, true}};
    for (const auto& tab : tabs) {
        FForm->Find<QPushButton>(tab.tab)->click();
        for (const char* page : {"palRepairTab", "palBatchRepairTab", "palOptionsTab", "palAboutTab"}) {
            // Exactly one page is visible after each click: the one named in the row.
            QCOMPARE(FForm->Find<QWidget>(page)->isVisible(), qstrcmp(page, tab.page) == 0);
        }
        QCOMPARE(FForm->Find<QWidget>("palLeftFooter")->isVisible(), tab.footer);
        QCOMPARE(FForm->Find<QWidget>("btnFacebook")->isVisible(), tab.socialButtons);
    }
    // The chosen options sub-tab is kept: after leaving for About and coming back, the advanced
    // sub-page still shows.
    FForm->Find<QPushButton>("btnOptionsTab")->click();
    FForm->Find<QPushButton>("btnAdvOptionsSubTab")->click();
    QVERIFY(FForm->Find<QWidget>("palAdvOptionsSubTab")->isVisible());
    QVERIFY(!FForm->Find<QWidget>("palOptionsSubTab")->isVisible());
    FForm->Find<QPushButton>("btnAboutTab")->click();
    FForm->Find<QPushButton>("btnOptionsTab")->click();
    QVERIFY(FForm->Find<QWidget>("palAdvOptionsSubTab")->isVisible());
}

void OptionsTest::updateCheckIsDueOnceAfterTheFirstShowing()
{
    // QSignalSpy records each emission of UpdateCheckDue from here on.
    QSignalSpy due(FForm.get(), &TMarlMainForm::UpdateCheckDue);
    FForm->show();
    // Nothing is emitted during show itself; QTRY_COMPARE then runs the event loop until the
    // single emission arrives.
    QCOMPARE(due.count(), 0);  // only once the window is on screen
    QTRY_COMPARE(due.count(), 1);
    FForm->hide();
    FForm->show();
    // Hiding and showing again, followed by 50 ms of event processing, must not emit a second
    // time.
    QTest::qWait(50);
    QCOMPARE(due.count(), 1);
}

QTEST_MAIN(OptionsTest)
#include "OptionsTest.moc"
