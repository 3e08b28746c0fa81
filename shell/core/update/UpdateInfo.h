// The update information file (INI): what is offered, where to fetch it, and
// its signature; and where the file itself is fetched from.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

struct TUpdateInfo {
    QString newVersion;    // [update] newversion
    QString installerUrl;  // [update] file
    QString signature;     // [update] signature: base64 Ed25519 signature of the installer
    QString whatsNewUrl;   // [whatsnew] file; optional
};

TUpdateInfo ReadUpdateInfo(const QByteArray& text);
// The address of the update information on `server` ("https://host[:port]").
QString UpdateInfoUrl(const QString& server);
// Whether the information offers a version newer than `ownVersion`; an empty
// "newversion" offers nothing.
bool IsNewVersionAvailable(const TUpdateInfo& info, std::uint64_t ownVersion);
