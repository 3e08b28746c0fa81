// Which addresses the update check may fetch: HTTPS (with the certificate
// checks of the TLS library) everywhere, plain HTTP only on this machine.
#pragma once

#include <QUrl>

// Whether `url` may be fetched: https with a host, or http to a loopback
// address (127.0.0.0/8, ::1, localhost).
bool IsAllowedDownloadUrl(const QUrl& url);
// Whether a redirect from `from` to `to` may be followed: `to` is allowed and
// at least as safe (never from https down to http).
bool IsAllowedRedirect(const QUrl& from, const QUrl& to);
