// The check runs on the user-interface thread: every transfer is asynchronous
// and the check waits for it in a local event loop, so the windows stay live.
#include "WebUpdate.h"

#include "Dialogs.h"
#include "DownloadForm.h"
#include "DownloadPolicy.h"
#include "InstallerCheck.h"
#include "MarlStrings.h"
#include "MarlUtils.h"
#include "NewVersionForm.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryFile>

namespace {

// The text of a downloaded file, or nothing when it cannot be fetched.
std::optional<QByteArray> FetchSmallFile(TWebUpdate& update, const QUrl& url)
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/tmpXXXXXX"));
    if (!file.open()) {
        return std::nullopt;
    }
    file.close();
    if (!update.DownloadFile(url, file.fileName(), kSmallDownloadCap) || !file.open()) {
        return std::nullopt;
    }
    return file.readAll();
}

// ".deb" of ".../tessel_4.1_amd64.deb"; empty when the file name has no extension.
QString AddressFileExtension(const QUrl& url)
{
    const QString name = url.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot) : QString();
}

}  // namespace

TWebUpdate::TWebUpdate(QWidget* owner, TUpdateConfig config) : FOwner(owner), FConfig(std::move(config)) {}

void TWebUpdate::CheckUpdate()
{
    const std::optional<QByteArray> text = FetchSmallFile(*this, QUrl(UpdateInfoUrl(FConfig.server)));
    if (!text || FCancelled) {
        return;
    }
    const TUpdateInfo info = ReadUpdateInfo(*text);
    if (IsNewVersionAvailable(info) && ShowNewVersion(info)) {
        DownloadAndInstall(info);
    }
}

void TWebUpdate::Cancel()
{
    FCancelled = true;
    if (FCurrent) {
        FCurrent->Abort();
    }
}

bool TWebUpdate::DownloadFile(const QUrl& url, const QString& fileName, qint64 maxBytes)
{
    TFileDownload download(url, fileName, {maxBytes, FConfig.stallTimeoutMs});
    FCurrent = &download;
    QEventLoop loop;
    connect(&download, &TFileDownload::Finished, &loop, &QEventLoop::quit);
    download.Start();
    if (!download.IsFinished()) {
        loop.exec();
    }
    FCurrent = nullptr;
    return download.IsSuccess() && !FCancelled;
}

bool TWebUpdate::DownloadFileWithProgress(const QUrl& url, const QString& fileName)
{
    TDownloadForm form(FOwner, url, fileName, {-1, FConfig.stallTimeoutMs});
    Dialogs().ShowModal(form);
    return form.IsSuccess();
}

bool TWebUpdate::IsNewVersionAvailable(const TUpdateInfo& info) const
{
    return ::IsNewVersionAvailable(info, FConfig.ownVersion);
}

QString TWebUpdate::DownloadWhatsNew(const TUpdateInfo& info)
{
    if (info.whatsNewUrl.isEmpty()) {
        return {};
    }
    return QString::fromUtf8(FetchSmallFile(*this, QUrl(info.whatsNewUrl)).value_or(QByteArray()));
}

bool TWebUpdate::ShowNewVersion(const TUpdateInfo& info)
{
    TNewVersionForm form(FOwner, info.newVersion);
    form.SetWhatsNew(DownloadWhatsNew(info));
    if (FCancelled) {
        return false;
    }
    Dialogs().ShowModal(form);
    return form.result() == QDialog::Accepted;
}

void TWebUpdate::DownloadAndInstall(const TUpdateInfo& info)
{
    const QUrl url(info.installerUrl);
    const QString target = GetUniqueTempFileName(AddressFileExtension(url));
    // The installer is handed on only when its signature verifies under our
    // key and it is newer than this program; anything else counts as a failed download.
    const bool verified = !info.installerUrl.isEmpty() && IsAllowedDownloadUrl(url) &&
                          DownloadFileWithProgress(url, target) && IsVerifiedInstaller(target, info, FConfig);
    if (!verified) {
        QFile::remove(target);
        Dialogs().MessageBox(FOwner, SDownloadFailed, TMsgIcon::Error, TMsgButtons::Ok);
        return;
    }
    if (Dialogs().MessageBox(FOwner, SDownloadSuccessfully, TMsgIcon::Information, TMsgButtons::YesNo) !=
        TMsgAnswer::Yes) {
        return;  // the verified installer stays in the temporary folder
    }
    if (Dialogs().OpenUrl(QUrl::fromLocalFile(target))) {
        emit QuitRequested();
    } else {
        Dialogs().MessageBox(FOwner, SLaunchEXEError, TMsgIcon::Error, TMsgButtons::Ok);
    }
}
