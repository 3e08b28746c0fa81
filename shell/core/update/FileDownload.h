// One download of an address into a file, streamed as it arrives: only
// addresses the download policy allows (redirects included), never from a
// cache, with a cap on its size and a time-out when no data arrives. A
// download that fails or is aborted leaves no file behind.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

struct TDownloadLimits {
    qint64 maxBytes = -1;        // -1: no cap
    int stallTimeoutMs = 30000;  // the transfer fails when no data arrives for this long
};

// The cap of the small files the update check reads (information, what's new).
inline constexpr qint64 kSmallDownloadCap = 1024 * 1024;

class TFileDownload : public QObject {
    Q_OBJECT
public:
    TFileDownload(QUrl url, QString fileName, TDownloadLimits limits, QObject* parent = nullptr);
    // A download still running is aborted and its file removed.
    ~TFileDownload() override;

    // Starts the transfer; Finished follows, at once when the address is refused.
    void Start();
    // Stops the transfer; it finishes as failed.
    void Abort();

    bool IsFinished() const { return FFinished; }
    bool IsSuccess() const { return FSuccess; }
    qint64 BytesReceived() const { return FReceived; }

signals:
    void Progress(qint64 bytesReceived);
    void Finished(bool success);

private:
    void ReadAvailable();
    void ReplyFinished();
    void Finish(bool success);

    QUrl FUrl;
    QString FFileName;
    TDownloadLimits FLimits;
    QNetworkAccessManager* FManager = nullptr;
    QNetworkReply* FReply = nullptr;
    QFile* FFile = nullptr;
    qint64 FReceived = 0;
    bool FFailed = false;
    bool FFinished = false;
    bool FSuccess = false;
};
