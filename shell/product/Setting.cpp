/*
 * Extends the framework settings with the product's image-property options. Load and save call the
 * base class first, then read or write the product values under FProductKeyName through
 * TSettingsStore, using one key name per member. The defaults used when reading match the member
 * initialisers. The exception is TempDir, which falls back to DefaultTempDir().
 */
#include "Setting.h"

#include "MarlUtils.h"
#include "ProductConsts.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFileInfo>

// The framework receives the product's URLs together with the application key name.
TSetting::TSetting(const QString& exePath)
    : TMarlSetting(GetRegAppName(exePath), {kProductURL, kSupportURL, kFacebookURL, kFeedbackURL}),
      FProductKeyName(RemoveFileExt(QFileInfo(exePath).fileName()))
{
}

// The program's own folder (/usr/bin, a build folder) holds no documents: the
// open dialog starts in the user's home folder until the user has chosen one.
QString TSetting::GetDefaultOpenDirectory() const { return QDir::homePath() + QLatin1Char('/'); }

void TSetting::LoadSetting()
{
    TMarlSetting::LoadSetting();
    // A read-only store: any key that is missing yields the default given beside it.
    const TSettingsStore store(FProductKeyName);
    OpenFixed = store.ReadBool(QStringLiteral("OpenFixed"), false);
    Channels = store.ReadInteger(QStringLiteral("Channels"), 3);
    Rows = store.ReadInteger(QStringLiteral("Rows"), 600);
    Columns = store.ReadInteger(QStringLiteral("Columns"), 800);
    Depth = store.ReadInteger(QStringLiteral("Depth"), 8);
    Mode = store.ReadInteger(QStringLiteral("Mode"), 3);
    HeuristicRecovery = store.ReadBool(QStringLiteral("HeuristicRecovery"), true);
    ExtendedRecovery = store.ReadBool(QStringLiteral("ExtendedRecovery"), true);
    TempDir = store.ReadString(QStringLiteral("TempDir"), DefaultTempDir());
    BufSize = store.ReadInteger(QStringLiteral("BufSize"), 512);
}

// Every value is written back, including untouched defaults, so the next load finds all keys
// present.
void TSetting::SaveSetting()
{
    TMarlSetting::SaveSetting();
    TSettingsStore store(FProductKeyName);
    store.WriteBool(QStringLiteral("OpenFixed"), OpenFixed);
    store.WriteInteger(QStringLiteral("Channels"), Channels);
    store.WriteInteger(QStringLiteral("Rows"), Rows);
    store.WriteInteger(QStringLiteral("Columns"), Columns);
    store.WriteInteger(QStringLiteral("Depth"), Depth);
    store.WriteInteger(QStringLiteral("Mode"), Mode);
    store.WriteBool(QStringLiteral("HeuristicRecovery"), HeuristicRecovery);
    store.WriteBool(QStringLiteral("ExtendedRecovery"), ExtendedRecovery);
    store.WriteString(QStringLiteral("TempDir"), TempDir);
    store.WriteInteger(QStringLiteral("BufSize"), BufSize);
}
