// What the shell tests share: settings that never touch the user's, a fresh
// main window whose protected steps a test can watch, and damaged documents.
#pragma once

#include "MainForm.h"
#include "PsdBuilder.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <optional>

// Puts settings and language lookups into Qt's test folders and removes the
// settings files this test program writes.
void UseTestSettings();
// Fills every text slot with its English default.
void LoadEnglishTexts();
// The settings file of this test program under `keyName`'s rules ("<name>.conf").
QString TestSettingsFile(const QString& keyName);
// The name under which this test program keeps its settings.
QString TestProgramName();

class TTestMainForm : public TMainForm {
public:
    using TMainForm::TMainForm;

    // Runs for every engine message the window receives, before it is handled.
    std::function<void(std::uint32_t message, std::uintptr_t parameter)> onMessage;
    // When set, replaces the free-space answer.
    std::optional<bool> freeSpaceAnswer;
    std::optional<bool> lastDoRepairResult;
    int doRepairCalls = 0;

    void FormWndProc(std::uint32_t message, std::uintptr_t parameter) override;
    // A test that watches messages acts at a given one, so the engine waits for each.
    bool WatchesEachMessage() const override { return static_cast<bool>(onMessage); }
    // The real update check, which the tests' windows skip at start-up.
    void RunRealUpdateCheck() { TMainForm::RunUpdateCheck(); }
    int updateChecks = 0;

    QStringList LogLines() const;
    bool IsElapsedTimerRunning() const;
    template <typename Control>
    Control* Find(const char* name) const
    {
        return findChild<Control*>(QString::fromLatin1(name));
    }

    using TMarlMainForm::AppendLog;
    using TMarlMainForm::AddFileToList;
    using TMarlMainForm::FSystemSources;
    using TMarlMainForm::btnRepairClick;
    using TMarlMainForm::btnRepairFilesClick;

protected:
    // Counted only: no test reaches a server by showing a window.
    void RunUpdateCheck() override { ++updateChecks; }
    bool CheckDstFreeSpace(const QString& srcFile, const QString& dstFolder) override;
    bool DoRepair(const QString& srcFile, const QString& dstFolder) override;
};

// A three-layer 800 x 600 RGB document whose header is zeroed (so only the layers and
// the merged image can be found), followed by `junkBytes` bytes of noise.
tessel::testing::Bytes DamagedDocument(size_t junkBytes = 0);
// Writes it into `folder` as `name` and returns the path.
QString WriteDamagedDocument(const QTemporaryDir& folder, const QString& name, size_t junkBytes = 0);
