/*
 * Redirects settings into Qt's test folders, builds damaged documents for the repair tests, and
 * gives tests a TMainForm whose protected steps they can watch or override. TTestMainForm passes
 * each engine message to onMessage before the base handler. It can replace the free-space answer,
 * and it counts repairs and keeps the last result. LogLines waits for the log view to catch up
 * before reading it.
 */
#include "ShellFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include "LangIni.h"
#include "MarlLoadStr.h"
#include "ProductLoadStr.h"
#include "RepairLogView.h"
#include "RepairPage.h"
#include "SettingsStore.h"

using tessel::testing::Bytes;

QString TestProgramName() { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); }

QString TestSettingsFile(const QString& keyName) { return TSettingsStore::FilePath(keyName); }

void UseTestSettings()
{
    // Turned on before the path below is worked out, so the file removed is the one in the test
    // folders and the user's own settings stay untouched.
    QStandardPaths::setTestModeEnabled(true);
    QFile::remove(TestSettingsFile(TestProgramName()));
}

void LoadEnglishTexts()
{
    // A TLangIni opened on no file, so both loaders fall back to their English texts.
    const TLangIni noFile;
    LoadFrameworkStrings(&noFile);
    LoadProductStrings(&noFile);
}

void TTestMainForm::FormWndProc(std::uint32_t message, std::uintptr_t parameter)
{
    if (onMessage) {
        onMessage(message, parameter);
    }
    TMainForm::FormWndProc(message, parameter);
}

QStringList TTestMainForm::LogLines() const
{
    // What the log view shows once it has added the lines the repair log
    // holds, which it does within its append interval.
    auto* view = Find<TRepairLogView>("txtRepairLog");
    // qWaitFor processes events while it polls, up to its default five seconds. On a timeout the
    // lines shown so far are returned, and the test fails on their content.
    if (!QTest::qWaitFor([view] { return !view->HasPendingLines(); })) {
        qWarning("the log view did not catch up with the repair log");
    }
    return view->toPlainText().split(QLatin1Char('\n'));
}

bool TTestMainForm::IsElapsedTimerRunning() const { return RepairPage().Timer->isActive(); }

bool TTestMainForm::CheckDstFreeSpace(const QString& srcFile, const QString& dstFolder)
{
    // value_or evaluates its argument first, so the base check runs even when an answer is set;
    // only its result is dropped.
    return freeSpaceAnswer.value_or(TMainForm::CheckDstFreeSpace(srcFile, dstFolder));
}

bool TTestMainForm::DoRepair(const QString& srcFile, const QString& dstFolder)
{
    ++doRepairCalls;
    lastDoRepairResult = TMainForm::DoRepair(srcFile, dstFolder);
    return *lastDoRepairResult;
}

Bytes DamagedDocument(size_t junkBytes)
{
    tessel::testing::DocumentSpec document;
    // The size the options assume by default, so that the merged image is
    // found without the destroyed header.
    document.rows = 600;
    document.columns = 800;
    for (uint32_t i = 0; i < 3; ++i) {
        tessel::testing::LayerSpec layer;
        layer.bottom = 16;
        layer.right = 16;
        for (int16_t id = -1; id < 3; ++id) {
            // Channel ids run from -1 to 2, and the seed i * 7 + id + 1 gives each channel its own
            // pattern. For example, layer 1 gets seeds 7 to 10.
            layer.channels.push_back({id, tessel::testing::PatternSamples(16, 16, i * 7 + static_cast<uint32_t>(id + 1))});
        }
        document.layers.push_back(layer);
    }
    Bytes bytes = tessel::testing::BuildDocument(document);
    std::fill(bytes.begin(), bytes.begin() + 26, 0);  // the file header
    for (size_t i = 0; i < junkBytes; ++i) {
        // Computed from the index alone, so the same junkBytes gives the same noise on each call.
        bytes.push_back(static_cast<uint8_t>((i * 2654435761u) >> 13));
    }
    return bytes;
}

QString WriteDamagedDocument(const QTemporaryDir& folder, const QString& name, size_t junkBytes)
{
    const QString path = folder.filePath(name);
    tessel::testing::WriteFile(path.toStdString(), DamagedDocument(junkBytes));
    return path;
}
