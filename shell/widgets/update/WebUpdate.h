// The update check: fetch the update information, offer a newer version with
// what is new, download the installer with progress, verify its signature
// and hand it to the desktop. Every question and window goes through Dialogs().
#pragma once

#include "FileDownload.h"
#include "UpdateConfig.h"
#include "UpdateInfo.h"

#include <QObject>
#include <QPointer>

class QWidget;

class TWebUpdate : public QObject {
    Q_OBJECT
public:
    TWebUpdate(QWidget* owner, TUpdateConfig config);

    // The whole check. Nothing is shown unless a newer version is offered.
    void CheckUpdate();
    // Stops the check: a download without a window is aborted and nothing more is shown.
    void Cancel();

    // Downloads without a window while events go on; true on success. A
    // failed download leaves no file.
    bool DownloadFile(const QUrl& url, const QString& fileName, qint64 maxBytes);
    // Downloads in the download window (progress, Abort); true on success.
    bool DownloadFileWithProgress(const QUrl& url, const QString& fileName);

    // The steps of CheckUpdate.
    bool IsNewVersionAvailable(const TUpdateInfo& info) const;
    // The text of the what's-new file the information names; empty when there is none.
    QString DownloadWhatsNew(const TUpdateInfo& info);
    // Shows the offer; true when the user answered Yes.
    bool ShowNewVersion(const TUpdateInfo& info);
    // Downloads, verifies and hands on the installer, or says why not.
    void DownloadAndInstall(const TUpdateInfo& info);

signals:
    // The installer was handed on: the program should end so that it can be replaced.
    void QuitRequested();

private:
    QWidget* FOwner;
    TUpdateConfig FConfig;
    QPointer<TFileDownload> FCurrent;
    bool FCancelled = false;
};
