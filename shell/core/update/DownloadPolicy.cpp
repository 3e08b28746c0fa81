/*
 * Applies the download rules without any name look-up. A host counts as loopback only as
 * "localhost" in any case or as a literal loopback address, so any other name that points at this
 * machine is still treated as remote.
 */
#include "DownloadPolicy.h"

#include <QHostAddress>

namespace {

bool IsLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

}  // namespace

bool IsAllowedDownloadUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && IsLoopbackHost(url.host()));
}

bool IsAllowedRedirect(const QUrl& from, const QUrl& to)
{
    const bool fromHttps = from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const bool toHttps = to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    return IsAllowedDownloadUrl(to) && (toHttps || !fromHttps);
}
