/*
 * Parses the update information: each field is the trimmed value of its key, or empty when the key
 * is missing.
 */
#include "UpdateInfo.h"

#include "LangIni.h"
#include "UpdateVersion.h"

TUpdateInfo ReadUpdateInfo(const QByteArray& text)
{
    const TLangIni ini = TLangIni::FromText(text);
    const auto value = [&ini](const char* section, const char* key) {
        return ini.ReadString(QString::fromLatin1(section), QString::fromLatin1(key), QString()).trimmed();
    };
    return {value("update", "newversion"), value("update", "file"), value("update", "signature"),
            value("whatsnew", "file")};
}

QString UpdateInfoUrl(const QString& server)
{
    QString base = server.trimmed();
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return base + QStringLiteral("/update/tessel/tessel.inf");
}

bool IsNewVersionAvailable(const TUpdateInfo& info, std::uint64_t ownVersion)
{
    return !info.newVersion.isEmpty() && IsNewerVersion(ParseVersion(info.newVersion), ownVersion);
}
