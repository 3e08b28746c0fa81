/*
 * Start checks the address, opens the target file and truncates it, then sends one GET that
 * bypasses caches. readyRead streams each chunk through ReadAvailable into the file, and finished
 * runs ReplyFinished, which decides success and calls Finish. Finish closes the file, removes it
 * on failure and emits Finished. FFailed marks a failure noticed before the reply ends: it stops
 * further writes and makes ReplyFinished report failure.
 */
#include "FileDownload.h"

#include "DownloadPolicy.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

TFileDownload::TFileDownload(QUrl url, QString fileName, TDownloadLimits limits, QObject* parent)
    : QObject(parent), FUrl(std::move(url)), FFileName(std::move(fileName)), FLimits(limits)
{
}

TFileDownload::~TFileDownload()
{
    if (FReply != nullptr) {
        // Disconnecting first keeps the finished signal that abort raises from calling back into
        // this object while it is being destroyed; Finished is not emitted here.
        FReply->disconnect(this);
        FReply->abort();
    }
    if (!FFinished) {
        FFailed = true;
        FFinished = true;
        if (FFile != nullptr) {
            FFile->close();
        }
        QFile::remove(FFileName);
    }
}

void TFileDownload::Start()
{
    if (!IsAllowedDownloadUrl(FUrl)) {
        Finish(false);
        return;
    }
    FFile = new QFile(FFileName, this);
    if (!FFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Finish(false);
        return;
    }
    FManager = new QNetworkAccessManager(this);
    QNetworkRequest request(FUrl);
    // Always a fresh copy: no cache here, and none on the way.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(FLimits.stallTimeoutMs);
    FReply = FManager->get(request);
    QUrl current = FUrl;
    // `current` is the lambda's own copy and advances on each approved hop, so a relative target
    // resolves against the latest address and each hop is checked against the one before it.
    connect(FReply, &QNetworkReply::redirected, this, [this, current](const QUrl& target) mutable {
        const QUrl resolved = current.resolved(target);
        if (!IsAllowedRedirect(current, resolved)) {
            FFailed = true;
            FReply->abort();
            return;
        }
        current = resolved;
        emit FReply->redirectAllowed();
    });
    connect(FReply, &QNetworkReply::readyRead, this, &TFileDownload::ReadAvailable);
    connect(FReply, &QNetworkReply::finished, this, &TFileDownload::ReplyFinished);
}

void TFileDownload::Abort()
{
    FFailed = true;
    if (FReply != nullptr) {
        FReply->abort();
    } else if (!FFinished) {
        Finish(false);
    }
}

void TFileDownload::ReadAvailable()
{
    if (FFailed) {
        return;
    }
    const int status = FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0 && (status < 200 || status > 299)) {
        return;  // an error page is not the file; ReplyFinished reports the failure
    }
    const QByteArray data = FReply->readAll();
    // With a cap of 1048576, 1000000 bytes received and a 60000-byte chunk, the sum passes the
    // cap, and the download fails before the chunk is written.
    if (FLimits.maxBytes >= 0 && FReceived + data.size() > FLimits.maxBytes) {
        FFailed = true;
        FReply->abort();
        return;
    }
    if (FFile->write(data) != data.size()) {
        FFailed = true;
        FReply->abort();
        return;
    }
    FReceived += data.size();
    emit Progress(FReceived);
}

void TFileDownload::ReplyFinished()
{
    if (FReply->error() == QNetworkReply::NoError && !FFailed) {
        // Drains data still buffered in the reply before its status decides the result.
        ReadAvailable();
    }
    const int status = FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool success = !FFailed && FReply->error() == QNetworkReply::NoError && status >= 200 && status <= 299 &&
                         FFile->flush();
    // deleteLater, since this runs inside the reply's own signal.
    FReply->deleteLater();
    FReply = nullptr;
    Finish(success);
}

void TFileDownload::Finish(bool success)
{
    FFinished = true;
    FSuccess = success;
    if (FFile != nullptr) {
        FFile->close();
    }
    if (!success) {
        QFile::remove(FFileName);
    }
    emit Finished(success);
}
