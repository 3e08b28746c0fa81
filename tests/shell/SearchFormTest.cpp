// The file search window offscreen, with scripted dialogs: the enabling rules,
// the size, time and attribute rules as the window builds them, results,
// stopping and closing during a search, choosing results, and its callers.
#include "FileSearch.h"
#include "ScriptedDialogs.h"
#include "SearchForm.h"
#include "ShellFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// Exact English texts that the form passes to MessageBox; they match only because initTestCase
// loads the English texts.
const QString kCancelled = QStringLiteral("Search is cancelled by the user!");
const QString kConfirmClose = QStringLiteral("Cancel the current search and close the search window?");

// Creates or truncates the file and sets its length to size. QVERIFY in this helper records a
// failure but returns only from the helper, not from the calling test.
void WriteBytes(const QString& path, qint64 size)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.resize(size);
}

// Builds a result with only folder and name set, so tests can emit FilesFound by hand without
// files on disk.
TFoundFile Found(const QString& folder, const QString& name)
{
    TFoundFile file;
    file.folder = folder;
    file.name = name;
    return file;
}

}  // namespace

// Every test gets a fresh temporary folder, scripted dialogs, dialogs override and search form
// from init. Tests drive the form by clicking its public controls and read results from its list
// model and from the recorded dialog texts.
class SearchFormTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void createdIdle();
    void enablingRules_data();
    void enablingRules();
    void advancedOptionsToggle();
    void sizeRules_data();
    void sizeRules();
    void createdInZeroDays();
    void attributes_data();
    void attributes();
    void fileReportedTwiceIsListedOnce();
    void stopShowsTheCancelMessage();
    void closingDuringASearchShowsNothing_data();
    void closingDuringASearchShowsNothing();
    void addSelectedDuringASearchAsksFirst();
    void addSelectedNeedsASelection();
    void multipleSelection();
    void chosenFolder();
    void addSelectedStandsBeforeTheNextButton();
    void resultsStayUntilTheNextSearch();
    void repairPageCallerFillsTheSourceBox();
    void batchCallerAddsInListOrder();

private:
    TSearchForm& Form() { return *FForm; }
    // Types the folder, runs a search to its end and returns the paths listed.
    QStringList Search(const QString& folder);

    // Created in this order by init and reset in reverse order by cleanup.
    std::unique_ptr<QTemporaryDir> FFolder;
    std::unique_ptr<TScriptedDialogs> FDialogs;
    std::unique_ptr<TDialogsOverride> FUse;
    std::unique_ptr<TSearchForm> FForm;
};

// Runs once before all tests; the English texts are needed because the tests compare exact
// captions and messages.
void SearchFormTest::initTestCase()
{
    UseTestSettings();
    LoadEnglishTexts();
}

// The override over the new scripted dialogs is built before the form, so it is already in place
// for everything the form does.
void SearchFormTest::init()
{
    FFolder = std::make_unique<QTemporaryDir>();
    FDialogs = std::make_unique<TScriptedDialogs>();
    FUse = std::make_unique<TDialogsOverride>(*FDialogs);
    FForm = std::make_unique<TSearchForm>();
}

// Reverse order of init: the form goes first, while the override and the temporary folder still
// exist.
void SearchFormTest::cleanup()
{
    FForm.reset();
    FUse.reset();
    FDialogs.reset();
    FFolder.reset();
}

QStringList SearchFormTest::Search(const QString& folder)
{
    Form().cmbDirectory->setEditText(folder);
    Form().btnSearch->click();
    if (!QTest::qWaitFor([this] { return !Form().InSearch(); }, 10000)) {
        return {QStringLiteral("search did not end")};
    }
    QStringList paths;
    const QAbstractItemModel* list = Form().fl->model();
    // Joins column 1 (folder) and column 0 (name) with a slash: folder /tmp/x and name a.psd give
    // /tmp/x/a.psd. Sorting afterwards makes the result independent of the list's order.
    for (int row = 0; row < list->rowCount(); ++row) {
        paths << list->index(row, 1).data().toString() + QLatin1Char('/') + list->index(row, 0).data().toString();
    }
    paths.sort();
    return paths;
}

// Checks the state right after construction: fixed sizes, a single default folder entry,
// subfolders on, the advanced panel hidden, zeroed counters, the timer stopped, and six result
// columns.
void SearchFormTest::createdIdle()
{
    QCOMPARE(Form().size(), QSize(965, 595));
    QCOMPARE(Form().minimumSize(), QSize(757, 497));
    QCOMPARE(Form().windowTitle(), QStringLiteral("Search for PSD files to be repaired"));
    QCOMPARE(Form().cmbFileName->currentText(), QStringLiteral("Photoshop image files (*.psd)"));
    QCOMPARE(Form().cmbDirectory->count(), 1);
    QVERIFY(Form().cmbDirectory->currentText().startsWith(QStringLiteral("Local Harddrives (")));
    QCOMPARE(Form().cmbDirectory->currentText(), Form().DefaultDirItem());
    QVERIFY(Form().chkSearchSubDirs->isChecked());
    QCOMPARE(Form().btnSearch->text(), QStringLiteral("&Start Search"));
    QCOMPARE(Form().btnSearch->property("skin").toString(), QStringLiteral("startbutton"));
    QVERIFY(!Form().palAdvOptions->isVisibleTo(&Form()));
    QCOMPARE(Form().labProgress->text(), QStringLiteral("0 file(s) found"));
    QCOMPARE(Form().labConsumedTime->text(), QStringLiteral("0 day(s) 0 hour(s) 0 minute(s) "));
    QVERIFY(!Form().Timer->isActive());
    QCOMPARE(Form().fl->model()->columnCount(), 6);
    QCOMPARE(Form().fl->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Size(bytes)"));
}

void SearchFormTest::enablingRules_data()
{
    // Group check box, then the criterion check boxes inside it, then the
    // expected enabled state of every control of the three groups in this order:
    // min check, min field, max check, max field, 4 attributes, 3 x (time check, days).
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("enabled");
    // With every group off, the checked criteria inside them enable nothing, so the expected list
    // is empty.
    QTest::newRow("all groups off, criteria checked") << "chkFileMinSize chkFileMaxSize chkFileCreatedTime"
                                                      << "";
    QTest::newRow("size group on") << "gbFileSize" << "chkFileMinSize chkFileMaxSize";
    // Each size field follows its own check box: the minimum check enables txtMinSize but not
    // txtMaxSize.
    QTest::newRow("size group on, at least") << "gbFileSize chkFileMinSize"
                                             << "chkFileMinSize txtMinSize chkFileMaxSize";
    QTest::newRow("size group on, both") << "gbFileSize chkFileMinSize chkFileMaxSize"
                                         << "chkFileMinSize txtMinSize chkFileMaxSize txtMaxSize";
    QTest::newRow("attribute group on") << "gbFileAttr"
                                        << "chkFileReadOnlyAttr chkFileHiddenAttr chkFileSystemAttr chkFileArchiveAttr";
    // In the time group, only the checked criterion's days field becomes enabled; the other two
    // days fields stay disabled.
    QTest::newRow("time group on, modified") << "gbFileTime chkFileModifiedTime"
                                             << "chkFileCreatedTime chkFileLastAccessedTime chkFileModifiedTime "
                                                "txtFileModifiedTime";
}

void SearchFormTest::enablingRules()
{
    QFETCH(QString, checked);
    QFETCH(QString, enabled);
    // The advanced panel is opened first; the checks below are set while it is shown.
    Form().btnAdvOptions->click();
    for (const QString& name : checked.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // findChild<QGroupBox*> returns null for a check box name, so the else branch looks the
        // name up as a QCheckBox.
        if (auto* group = Form().findChild<QGroupBox*>(name)) {
            group->setChecked(true);
        } else {
            Form().findChild<QCheckBox*>(name)->setChecked(true);
        }
    }
    // The order matches the order the data rows use, so the joined string compares directly with
    // the expected text.
    const QStringList controls{"chkFileMinSize", "txtMinSize", "chkFileMaxSize", "txtMaxSize",
                               "chkFileReadOnlyAttr", "chkFileHiddenAttr", "chkFileSystemAttr", "chkFileArchiveAttr",
                               "chkFileCreatedTime", "txtFileCreatedTime", "chkFileLastAccessedTime",
                               "txtFileLastAccessedTime", "chkFileModifiedTime", "txtFileModifiedTime"};
    QStringList actual;
    for (const QString& name : controls) {
        if (Form().findChild<QWidget*>(name)->isEnabled()) {
            actual << name;
        }
    }
    QCOMPARE(actual.join(QLatin1Char(' ')), enabled);
}

// Opening the panel grows the window and its minimum height by exactly the panel's height. For
// example, 595 high with a 131 high panel becomes 726; closing restores both values.
void SearchFormTest::advancedOptionsToggle()
{
    const int height = Form().height();
    const int minimum = Form().minimumHeight();
    Form().btnAdvOptions->click();
    QVERIFY(Form().palAdvOptions->isVisibleTo(&Form()));
    QVERIFY(Form().palAdvOptions->isEnabled());
    QCOMPARE(Form().btnAdvOptions->text(), QStringLiteral("&-"));
    const int grown = Form().palAdvOptions->height();
    QVERIFY(grown >= 131);
    QCOMPARE(Form().height(), height + grown);
    QCOMPARE(Form().minimumHeight(), minimum + grown);
    Form().btnAdvOptions->click();
    QVERIFY(!Form().palAdvOptions->isVisibleTo(&Form()));
    QVERIFY(!Form().palAdvOptions->isEnabled());
    QCOMPARE(Form().btnAdvOptions->text(), QStringLiteral("&+"));
    QCOMPARE(Form().height(), height);
    QCOMPARE(Form().minimumHeight(), minimum);
}

void SearchFormTest::sizeRules_data()
{
    // Bounds are in KB and the files are 9, 10 and 11 KB. 10 to 10 keeps only ten.psd; 11 to 10 is
    // refused; with the group off, the same inverted bounds are ignored and all three files are
    // found.
    QTest::addColumn<bool>("group");
    QTest::addColumn<int>("atLeast");
    QTest::addColumn<int>("atMost");
    QTest::addColumn<QStringList>("found");  // empty with a refusal
    QTest::newRow("10 KB to 10 KB") << true << 10 << 10 << QStringList{"ten.psd"};
    QTest::newRow("11 KB to 10 KB refused") << true << 11 << 10 << QStringList{};
    QTest::newRow("group off: no bound") << false << 11 << 10 << QStringList{"eleven.psd", "nine.psd", "ten.psd"};
}

void SearchFormTest::sizeRules()
{
    QFETCH(bool, group);
    QFETCH(int, atLeast);
    QFETCH(int, atMost);
    QFETCH(QStringList, found);
    WriteBytes(FFolder->filePath(QStringLiteral("nine.psd")), 9 * 1024);
    WriteBytes(FFolder->filePath(QStringLiteral("ten.psd")), 10 * 1024);
    WriteBytes(FFolder->filePath(QStringLiteral("eleven.psd")), 11 * 1024);
    Form().btnAdvOptions->click();
    Form().gbFileSize->setChecked(group);
    Form().chkFileMinSize->setChecked(true);
    Form().txtMinSize->setValue(atLeast);
    Form().chkFileMaxSize->setChecked(true);
    Form().txtMaxSize->setValue(atMost);
    // An empty expectation means a refusal: the error is shown during the click itself, so no
    // search is running afterwards and no wait is needed.
    if (found.isEmpty()) {
        Form().cmbDirectory->setEditText(FFolder->path());
        Form().btnSearch->click();
        QVERIFY(!Form().InSearch());
        QCOMPARE(FDialogs->Texts(), QStringList{"For file size, at least value must be less than or equal to at "
                                                "most value! Please correct the values!"});
        QCOMPARE(FDialogs->messages.front().icon, TMsgIcon::Error);
        return;
    }
    QStringList expected;
    for (const QString& name : found) {
        expected << FFolder->filePath(name);
    }
    QCOMPARE(Search(FFolder->path()), expected);
    // The last message is the completion notice, with the same count as the progress label.
    QCOMPARE(FDialogs->Texts().last(), QStringLiteral("Search is completed. %1 file(s) found.").arg(found.size()));
    QCOMPARE(Form().labProgress->text(), QStringLiteral("%1 file(s) found").arg(found.size()));
}

// A file written moments before is not within 0 days of creation but is within 1 day, so the first
// search finds nothing and the second finds it.
void SearchFormTest::createdInZeroDays()
{
    WriteBytes(FFolder->filePath(QStringLiteral("a.psd")), 1);
    Form().btnAdvOptions->click();
    Form().gbFileTime->setChecked(true);
    Form().chkFileCreatedTime->setChecked(true);
    Form().txtFileCreatedTime->setValue(0);
    Form().txtFileModifiedTime->setValue(0);  // set, but not checked: counts for nothing
    QTest::qWait(20);
    QCOMPARE(Search(FFolder->path()), QStringList{});
    Form().txtFileCreatedTime->setValue(1);
    QCOMPARE(Search(FFolder->path()), QStringList{FFolder->filePath(QStringLiteral("a.psd"))});
}

void SearchFormTest::attributes_data()
{
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QStringList>("found");
    // With the group on but no attribute checked there is no constraint, and all three files are
    // found; archive matches none of them here.
    QTest::newRow("group on, none checked") << "" << QStringList{".hidden.psd", "plain.psd", "readonly.psd"};
    QTest::newRow("read-only") << "chkFileReadOnlyAttr" << QStringList{"readonly.psd"};
    QTest::newRow("hidden") << "chkFileHiddenAttr" << QStringList{".hidden.psd"};
    QTest::newRow("archive") << "chkFileArchiveAttr" << QStringList{};
}

void SearchFormTest::attributes()
{
    QFETCH(QString, checked);
    QFETCH(QStringList, found);
    for (const char* name : {"plain.psd", "readonly.psd", ".hidden.psd"}) {
        WriteBytes(FFolder->filePath(QString::fromLatin1(name)), 1);
    }
    // Read-only comes from owner-read permission only. .hidden.psd counts as hidden because of the
    // leading dot, as Qt treats such names on Unix.
    QVERIFY(QFile::setPermissions(FFolder->filePath(QStringLiteral("readonly.psd")), QFile::ReadOwner));
    Form().btnAdvOptions->click();
    Form().gbFileAttr->setChecked(true);
    if (!checked.isEmpty()) {
        Form().findChild<QCheckBox*>(checked)->setChecked(true);
    }
    QStringList expected;
    for (const QString& name : found) {
        expected << FFolder->filePath(name);
    }
    QCOMPARE(Search(FFolder->path()), expected);
}

// FilesFound is emitted by hand on the form's own search object while a real search runs. /x and
// /x/ name the same folder, so a.psd is listed once: two rows and a count of 2.
void SearchFormTest::fileReportedTwiceIsListedOnce()
{
    Form().cmbDirectory->setEditText(FFolder->path());
    Form().btnSearch->click();
    auto* search = Form().findChild<TFileSearch*>();
    emit search->FilesFound({Found(QStringLiteral("/x"), QStringLiteral("a.psd"))});
    emit search->FilesFound({Found(QStringLiteral("/x/"), QStringLiteral("a.psd")),
                             Found(QStringLiteral("/x"), QStringLiteral("b.psd"))});
    QCOMPARE(Form().fl->model()->rowCount(), 2);
    QCOMPARE(Form().labProgress->text(), QStringLiteral("2 file(s) found"));
    // Lets the real search over the empty folder end before cleanup destroys the form.
    QVERIFY(QTest::qWaitFor([this] { return !Form().InSearch(); }, 10000));
}

// Clicking again during a search stops it: the cancel message is shown, the button and skin switch
// back, the timer stops, and the gauge leaves its busy range (maximum 0) for maximum 1.
void SearchFormTest::stopShowsTheCancelMessage()
{
    Form().cmbDirectory->setEditText(FFolder->path());
    Form().btnSearch->click();
    QCOMPARE(Form().btnSearch->text(), QStringLiteral("&Stop Search"));
    QCOMPARE(Form().btnSearch->property("skin").toString(), QStringLiteral("stopbutton"));
    QVERIFY(Form().Timer->isActive());
    QCOMPARE(Form().Gauge->maximum(), 0);  // busy
    Form().btnSearch->click();
    QVERIFY(QTest::qWaitFor([this] { return !Form().InSearch(); }, 10000));
    QCOMPARE(FDialogs->Texts(), QStringList{kCancelled});
    QCOMPARE(Form().btnSearch->text(), QStringLiteral("&Start Search"));
    QVERIFY(!Form().Timer->isActive());
    QCOMPARE(Form().Gauge->maximum(), 1);
    QVERIFY(Form().labCurSearchDir->text().isEmpty());
}

void SearchFormTest::closingDuringASearchShowsNothing_data()
{
    QTest::addColumn<TMsgAnswer>("answer");
    QTest::newRow("yes: closes and cancels") << TMsgAnswer::Yes;
    QTest::newRow("no: keeps searching") << TMsgAnswer::No;
}

// Closing during a search asks first. Yes hides the window and cancels without the cancel message.
// No keeps it open until the search completes and reports 0 files. Either way ResultFlag stays 0.
void SearchFormTest::closingDuringASearchShowsNothing()
{
    QFETCH(TMsgAnswer, answer);
    Form().show();
    Form().cmbDirectory->setEditText(FFolder->path());
    Form().btnSearch->click();
    // Set after the search starts, so the close question is the first to take this answer.
    FDialogs->answers = {answer};
    Form().btnClose->click();
    QCOMPARE(Form().isVisible(), answer == TMsgAnswer::No);
    QVERIFY(QTest::qWaitFor([this] { return !Form().InSearch(); }, 10000));
    if (answer == TMsgAnswer::Yes) {
        QCOMPARE(FDialogs->Texts(), QStringList{kConfirmClose});
    } else {
        QCOMPARE(FDialogs->Texts(), (QStringList{kConfirmClose, "Search is completed. 0 file(s) found."}));
    }
    QCOMPARE(Form().ResultFlag(), 0);
}

// The first Add Selected gets No, so the form stays and keeps searching; the second gets Yes, so
// it closes with ResultFlag 1. Both questions are the close confirmation.
void SearchFormTest::addSelectedDuringASearchAsksFirst()
{
    Form().SetMultiSelect(true);
    Form().show();
    Form().cmbDirectory->setEditText(FFolder->path());
    Form().btnSearch->click();
    emit Form().findChild<TFileSearch*>()->FilesFound({Found(FFolder->path(), QStringLiteral("a.psd"))});
    Form().btnSelectAll->click();
    FDialogs->answers = {TMsgAnswer::No, TMsgAnswer::Yes};
    Form().btnAddSelected->click();
    QCOMPARE(FDialogs->Texts(), QStringList{kConfirmClose});
    QVERIFY(Form().isVisible());
    QCOMPARE(Form().ResultFlag(), 0);  // kept searching: nothing chosen
    Form().btnAddSelected->click();
    QVERIFY(!Form().isVisible());
    QCOMPARE(Form().ResultFlag(), 1);
    QVERIFY(QTest::qWaitFor([this] { return !Form().InSearch(); }, 10000));
    QCOMPARE(FDialogs->Texts(), (QStringList{kConfirmClose, kConfirmClose}));
}

// With nothing selected, Add Selected shows an error and neither closes the window nor sets a
// result.
void SearchFormTest::addSelectedNeedsASelection()
{
    Form().show();
    Form().btnAddSelected->click();
    QCOMPARE(FDialogs->Texts(), QStringList{"Please select the file(s) to be repaired from the search results!"});
    QCOMPARE(FDialogs->messages.front().icon, TMsgIcon::Error);
    QVERIFY(Form().isVisible());
    QCOMPARE(Form().ResultFlag(), 0);
}

// Select All and Unselect All work only in multiple selection. SelectedPaths follows the row order
// shown, and switching to single selection hides both buttons and keeps at most one row selected.
void SearchFormTest::multipleSelection()
{
    for (const char* name : {"a.psd", "b.psd", "c.psd"}) {
        WriteBytes(FFolder->filePath(QString::fromLatin1(name)), 1);
    }
    Form().SetMultiSelect(true);
    QVERIFY(!Form().btnSelectAll->isHidden());
    QCOMPARE(Search(FFolder->path()).size(), 3);
    Form().btnSelectAll->click();
    QCOMPARE(Form().SelectedPaths().size(), 3);
    Form().btnUnselectAll->click();
    QVERIFY(Form().SelectedPaths().isEmpty());

    // Sorted by name, descending: the list order is the order shown.
    Form().fl->sortByColumn(0, Qt::DescendingOrder);
    Form().btnSelectAll->click();
    QCOMPARE(Form().SelectedPaths(), (QStringList{FFolder->filePath("c.psd"), FFolder->filePath("b.psd"),
                                                  FFolder->filePath("a.psd")}));
    Form().SetMultiSelect(false);
    QVERIFY(Form().btnSelectAll->isHidden());
    QVERIFY(Form().btnUnselectAll->isHidden());
    QVERIFY(Form().SelectedPaths().size() <= 1);
}

// Add Selected stands 17 pixels before the next visible button: Select All in multiple selection,
// Close when Select All is hidden.
void SearchFormTest::addSelectedStandsBeforeTheNextButton()
{
    Form().show();
    const auto gapAfterAddSelected = [this](const QWidget* next) {
        // Activating the layout applies the changed visibility to the geometry before positions
        // are read.
        Form().layout()->activate();
        return next->x() - (Form().btnAddSelected->x() + Form().btnAddSelected->width());
    };
    Form().SetMultiSelect(true);
    QCOMPARE(gapAfterAddSelected(Form().btnSelectAll), 17);
    Form().SetMultiSelect(false);
    QCOMPARE(gapAfterAddSelected(Form().btnClose), 17);
}

// A chosen folder becomes the edit text with no list item selected (index -1); an empty choice
// means cancelled and changes nothing.
void SearchFormTest::chosenFolder()
{
    FDialogs->folderToChoose = FFolder->path();
    Form().btnSelectDir->click();
    QCOMPARE(Form().cmbDirectory->currentText(), FFolder->path());
    QCOMPARE(Form().cmbDirectory->currentIndex(), -1);
    FDialogs->folderToChoose.clear();  // cancelled: the folder stays
    Form().btnSelectDir->click();
    QCOMPARE(Form().cmbDirectory->currentText(), FFolder->path());
}

// Results and the count survive closing and InitUI; only ClearSearchResults empties them.
void SearchFormTest::resultsStayUntilTheNextSearch()
{
    WriteBytes(FFolder->filePath(QStringLiteral("a.psd")), 1);
    QCOMPARE(Search(FFolder->path()).size(), 1);
    Form().show();
    Form().btnClose->click();
    QVERIFY(!Form().isVisible());
    Form().InitUI();  // as after a change of language
    QCOMPARE(Form().fl->model()->rowCount(), 1);
    QCOMPARE(Form().labProgress->text(), QStringLiteral("1 file(s) found"));
    Form().ClearSearchResults();
    QCOMPARE(Form().fl->model()->rowCount(), 0);
    QCOMPARE(Form().labProgress->text(), QStringLiteral("0 file(s) found"));
}

void SearchFormTest::repairPageCallerFillsTheSourceBox()
{
    // The fixture's form is dropped; the main window opens its own search form through ShowModal.
    FForm.reset();
    // b.psd is written before a.psd, so the name order differs from the order the files were
    // written.
    WriteBytes(FFolder->filePath(QStringLiteral("b.psd")), 1);
    WriteBytes(FFolder->filePath(QStringLiteral("a.psd")), 1);
    TTestMainForm window;
    window.FormCreate({});
    auto* button = window.Find<QToolButton>("btnSrcSearch");
    QVERIFY(button->isEnabled());
    int opened = 0;
    // The callback runs once per click. The first opening searches, sorts ascending and adds row
    // 1, which is b.psd; the second only closes.
    FDialogs->onModal = [&](QDialog& dialog) {
        ++opened;
        auto& search = static_cast<TSearchForm&>(dialog);
        QVERIFY(search.btnSelectAll->isHidden());  // single selection
        if (opened == 1) {
            search.cmbDirectory->setEditText(FFolder->path());
            search.btnSearch->click();
            QVERIFY(QTest::qWaitFor([&] { return !search.InSearch(); }, 10000));
            search.fl->sortByColumn(0, Qt::AscendingOrder);
            search.fl->selectionModel()->select(search.fl->model()->index(1, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            search.btnAddSelected->click();
        } else {
            QCOMPARE(search.fl->model()->rowCount(), 2);  // the results of the last opening
            search.btnClose->click();
        }
    };
    button->click();
    QCOMPARE(window.Find<QLineEdit>("txtSrcFile")->text(), FFolder->filePath(QStringLiteral("b.psd")));
    // The destination is derived from the chosen source: its folder plus the stem plus
    // _recovered/, so b.psd gives b_recovered/.
    QCOMPARE(window.Find<QLineEdit>("txtDstFile")->text(), FFolder->filePath(QStringLiteral("b_recovered/")));
    window.Find<QLineEdit>("txtSrcFile")->clear();
    button->click();  // closed without choosing
    QCOMPARE(opened, 2);
    // Closing without choosing leaves the cleared box empty.
    QVERIFY(window.Find<QLineEdit>("txtSrcFile")->text().isEmpty());
}

void SearchFormTest::batchCallerAddsInListOrder()
{
    // The fixture's form is dropped again, so the window's own form is the one shown.
    FForm.reset();
    for (const char* name : {"a.psd", "b.psd", "c.psd"}) {
        WriteBytes(FFolder->filePath(QString::fromLatin1(name)), 1);
    }
    TTestMainForm window;
    window.FormCreate({});
    auto* button = window.Find<QPushButton>("btnSearchFiles");
    QVERIFY(button->isEnabled());
    FDialogs->onModal = [&](QDialog& dialog) {
        auto& search = static_cast<TSearchForm&>(dialog);
        QVERIFY(!search.btnSelectAll->isHidden());  // multiple selection
        search.cmbDirectory->setEditText(FFolder->path());
        search.btnSearch->click();
        QVERIFY(QTest::qWaitFor([&] { return !search.InSearch(); }, 10000));
        // The descending sort makes the shown order c, b, a, so the check below proves items are
        // added in the order shown rather than in name order.
        search.fl->sortByColumn(0, Qt::DescendingOrder);
        search.btnSelectAll->click();
        search.btnAddSelected->click();
    };
    button->click();
    auto* list = window.Find<QTreeWidget>("FileList");
    QStringList added;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        added << list->topLevelItem(i)->text(0);
    }
    QCOMPARE(added, (QStringList{FFolder->filePath("c.psd"), FFolder->filePath("b.psd"), FFolder->filePath("a.psd")}));
    // Each added row gets a destination derived from its source, as on the Repair page.
    QCOMPARE(list->topLevelItem(0)->text(1), FFolder->filePath(QStringLiteral("c_recovered/")));

    // Opened from the source-file box: the same results, one selection at most.
    FDialogs->onModal = [&](QDialog& dialog) {
        auto& search = static_cast<TSearchForm&>(dialog);
        QCOMPARE(search.fl->model()->rowCount(), 3);
        QVERIFY(search.btnSelectAll->isHidden());
        QVERIFY(search.SelectedPaths().size() <= 1);
        search.btnClose->click();
    };
    window.Find<QToolButton>("btnSrcSearch")->click();
    // One title is recorded per ShowModal call, one for each of the two callers.
    QCOMPARE(FDialogs->modalTitles.size(), 2);
}

QTEST_MAIN(SearchFormTest)
#include "SearchFormTest.moc"
