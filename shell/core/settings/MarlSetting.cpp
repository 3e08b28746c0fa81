/*
 * Loads and stores the framework's settings through a TSettingsStore opened on the key named at
 * construction. LoadSetting reads each field with a default: the subclass's
 * GetDefaultOpenDirectory, the system temporary folder, the user's default language, the link
 * addresses given to the constructor, and the built-in update server and key. SaveSetting writes
 * the same fields back except the update server and public key, which are read here but never
 * written.
 */
#include "MarlSetting.h"

#include "AppLang.h"
#include "SettingsStore.h"

#include <QDir>

TMarlSetting::TMarlSetting(QString regAppName, TLinkAddresses defaultLinks)
    : FRegAppName(std::move(regAppName)), FDefaultLinks(std::move(defaultLinks))
{
}

QString TMarlSetting::DefaultTempDir()
{
    // canonicalPath is empty when the folder cannot be resolved; the result is then empty rather
    // than a bare "/".
    const QString folder = QDir(QDir::tempPath()).canonicalPath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/');
}

void TMarlSetting::LoadSetting()
{
    const TSettingsStore store(FRegAppName);
    OpenDirectory = store.ReadString(QStringLiteral("OpenDirectory"), GetDefaultOpenDirectory());
    OpenFilterIndex = store.ReadInteger(QStringLiteral("OpenFilterIndex"), 1);
    SaveFilterIndex = store.ReadInteger(QStringLiteral("SaveFilterIndex"), 1);
    OpenFixed = store.ReadBool(QStringLiteral("OpenFixed"), false);
    TempDir = store.ReadString(QStringLiteral("TempDir"), DefaultTempDir());
    BufSize = store.ReadInteger(QStringLiteral("BufSize"), 512);
    AutoUpdate = store.ReadBool(QStringLiteral("AutoUpdate"), true);
    Language = store.ReadString(QStringLiteral("Language"), TAppLang::GetUserDefaultLangStr());
    ProductURL = store.ReadString(QStringLiteral("ProductURL"), FDefaultLinks.product);
    SupportURL = store.ReadString(QStringLiteral("SupportURL"), FDefaultLinks.support);
    FacebookURL = store.ReadString(QStringLiteral("FacebookURL"), FDefaultLinks.facebook);
    FeedbackURL = store.ReadString(QStringLiteral("FeedbackURL"), FDefaultLinks.feedback);
    // These defaults are fixed when the program is built; a stored value overrides them.
    UpdateServer = store.ReadString(QStringLiteral("UpdateServer"), QStringLiteral(TESSEL_UPDATE_SERVER));
    UpdatePublicKey = store.ReadString(QStringLiteral("UpdatePublicKey"), QStringLiteral(TESSEL_UPDATE_PUBLIC_KEY));
}

void TMarlSetting::SaveSetting()
{
    // A local store: QSettings writes what was set here when it is destroyed at the end of the
    // function.
    TSettingsStore store(FRegAppName);
    store.WriteString(QStringLiteral("OpenDirectory"), OpenDirectory);
    store.WriteInteger(QStringLiteral("OpenFilterIndex"), OpenFilterIndex);
    store.WriteInteger(QStringLiteral("SaveFilterIndex"), SaveFilterIndex);
    store.WriteBool(QStringLiteral("OpenFixed"), OpenFixed);
    store.WriteString(QStringLiteral("TempDir"), TempDir);
    store.WriteInteger(QStringLiteral("BufSize"), BufSize);
    store.WriteBool(QStringLiteral("AutoUpdate"), AutoUpdate);
    store.WriteString(QStringLiteral("Language"), Language);
    store.WriteString(QStringLiteral("ProductURL"), ProductURL);
    store.WriteString(QStringLiteral("SupportURL"), SupportURL);
    store.WriteString(QStringLiteral("FacebookURL"), FacebookURL);
    store.WriteString(QStringLiteral("FeedbackURL"), FeedbackURL);
}
