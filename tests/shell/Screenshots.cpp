// Takes the README's pictures of the main window offscreen: the Repair page
// during and after a repair, the Batch Repair page during and after a batch,
// the search window, the Options page and the About page, and the window in
// German, Japanese, Arabic (mirrored) and Thai.
// Usage: shell_screenshots OUTPUT_FOLDER
#include "ApplicationStyle.h"
#include "RepairLogView.h"
#include "ScriptedDialogs.h"
#include "SearchForm.h"
#include "ShellFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QDir>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <cstdio>

namespace {

bool Save(QWidget& window, const QString& path)
{
    // The log view adds the latest lines within its append interval; the picture shows them.
    auto* log = window.findChild<TRepairLogView*>();
    if (log != nullptr && !QTest::qWaitFor([log] { return !log->HasPendingLines(); })) {
        std::fprintf(stderr, "the log view did not catch up with the repair log\n");
    }
    const bool saved = window.grab().save(path);
    std::fprintf(stderr, "%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

// The shipped language files, under the name this program looks for.
void InstallLanguageFile(const QString& code)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/Lang");
    const QString target = folder + QLatin1Char('/') + TestProgramName() + QLatin1Char('_') + code + QStringLiteral(".ini");
    QDir().mkpath(folder);
    QFile::remove(target);
    QFile::copy(QStringLiteral(TESSEL_RESOURCES_DIR "/Lang/TesselStudio_") + code + QStringLiteral(".ini"), target);
}

bool SaveInLanguage(TTestMainForm& window, int langId, const QString& code, const QString& path)
{
    InstallLanguageFile(code);
    auto* languages = window.Find<QComboBox>("cmbLang");
    languages->setCurrentIndex(languages->findData(langId));
    window.Find<QPushButton>("btnRepairTab")->click();
    QApplication::processEvents();  // lays the window out for the new captions
    return Save(window, path);
}

// The Batch Repair page while the third of four documents is repaired, and
// after the batch: one document cannot be read by anything, one takes a few seconds.
bool SaveBatch(TTestMainForm& window, const QString& output)
{
    const QString folder = QDir::temp().filePath(QStringLiteral("tessel-batch-example"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QList<std::pair<const char*, tessel::testing::Bytes>> documents = {
        {"holiday.psd", DamagedDocument()},
        {"scan-2019.psd", tessel::testing::Bytes(64 * 1024, 0x11)},
        {"poster-large.psd", DamagedDocument(48u << 20)},
        {"flyer.psd", DamagedDocument(4096)}};
    window.Find<QPushButton>("btnBatchRepairTab")->click();
    for (const auto& [name, bytes] : documents) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        tessel::testing::WriteFile(path.toStdString(), bytes);
        window.AddFileToList(path);
    }
    bool ok = true;
    bool running = false;
    window.onMessage = [&](std::uint32_t message, std::uintptr_t parameter) {
        if (!running && window.doRepairCalls == 3 && message == TESSEL_MSG_PROGRESS &&
            *reinterpret_cast<const std::uint8_t*>(parameter) >= 40) {
            running = true;
            window.FormWndProc(message, parameter);
            QApplication::processEvents();
            ok = Save(window, output + QStringLiteral("/batch-running.png"));
        }
    };
    const int callsBefore = window.doRepairCalls;
    window.doRepairCalls = 0;
    window.Find<QPushButton>("btnRepairFiles")->click();
    window.onMessage = nullptr;
    window.doRepairCalls += callsBefore;
    ok = Save(window, output + QStringLiteral("/batch-finished.png")) && ok;
    QDir(folder).removeRecursively();
    return ok && running;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    InstallApplicationStyle(application);
    UseTestSettings();

    // A three-layer document with a destroyed header, followed by 48 MiB of
    // other data, so that the scan takes a few seconds.
    const QString folder = QDir::temp().filePath(QStringLiteral("tessel-example"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString source = folder + QStringLiteral("/poster.psd");
    tessel::testing::WriteFile(source.toStdString(), DamagedDocument(48u << 20));

    TScriptedDialogs dialogs;
    TDialogsOverride use(dialogs);
    TTestMainForm window;
    window.FormCreate({});
    window.show();
    window.Find<QPushButton>("btnRepairTab")->click();

    bool ok = true;
    bool running = false;
    window.onMessage = [&](std::uint32_t message, std::uintptr_t parameter) {
        if (!running && message == TESSEL_MSG_PROGRESS && *reinterpret_cast<const std::uint8_t*>(parameter) >= 37) {
            running = true;
            window.FormWndProc(message, parameter);  // show this percentage before the picture
            QApplication::processEvents();
            ok = Save(window, output + QStringLiteral("/repair-running.png")) && ok;
        }
    };
    window.Find<QLineEdit>("txtSrcFile")->setText(source);
    window.Find<QPushButton>("btnRepair")->click();
    window.onMessage = nullptr;
    ok = Save(window, output + QStringLiteral("/repair-finished.png")) && ok;
    ok = SaveBatch(window, output) && ok;

    // The search window over the example's folder, narrowed to files of at least 1 KB.
    dialogs.onModal = [&](QDialog& dialog) {
        auto& search = static_cast<TSearchForm&>(dialog);
        search.show();
        search.cmbDirectory->setEditText(folder);
        search.btnAdvOptions->click();
        search.gbFileSize->setChecked(true);
        search.chkFileMinSize->setChecked(true);
        search.txtMinSize->setValue(1);
        search.btnSearch->click();
        while (search.InSearch()) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        search.fl->sortByColumn(0, Qt::AscendingOrder);
        search.fl->selectionModel()->select(search.fl->model()->index(0, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QApplication::processEvents();
        ok = Save(search, output + QStringLiteral("/search-window.png")) && ok;
        search.hide();
    };
    window.Find<QToolButton>("btnSrcSearch")->click();
    dialogs.onModal = nullptr;

    window.Find<QPushButton>("btnOptionsTab")->click();
    ok = Save(window, output + QStringLiteral("/options.png")) && ok;
    window.Find<QPushButton>("btnAboutTab")->click();
    ok = Save(window, output + QStringLiteral("/about.png")) && ok;
    ok = SaveInLanguage(window, 7, QStringLiteral("DEU"), output + QStringLiteral("/main-window-de.png")) && ok;
    ok = SaveInLanguage(window, 1041, QStringLiteral("JPN"), output + QStringLiteral("/main-window-ja.png")) && ok;
    ok = SaveInLanguage(window, 1025, QStringLiteral("ARA"), output + QStringLiteral("/main-window-ar.png")) && ok;
    ok = SaveInLanguage(window, 1054, QStringLiteral("THA"), output + QStringLiteral("/main-window-th.png")) && ok;

    window.FormDestroy();
    QDir(folder).removeRecursively();
    return ok && running ? 0 : 1;
}
