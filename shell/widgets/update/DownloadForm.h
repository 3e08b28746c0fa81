// The download of the installer with its progress and an Abort button. The
// download starts once the window is on screen and the window closes when it
// ends; IsSuccess tells how it ended.
#pragma once

#include "FileDownload.h"
#include "UpdateFormParts.h"

class QLabel;
class QPushButton;

class TDownloadForm : public TUpdateDialog {
    Q_OBJECT
public:
    TDownloadForm(QWidget* owner, const QUrl& url, const QString& fileName, const TDownloadLimits& limits);

    bool IsSuccess() const { return FIsSuccess; }
    // Shows the progress text; returns false once the user chose to abort.
    bool UpdateProgress(qint64 progress);

    QLabel* labMsg = nullptr;
    QPushButton* btnAbort = nullptr;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Escape and the window's close button ask as Abort does.
    void reject() override;

private:
    void btnAbortClick();
    void DownloadFinished(bool success);

    TFileDownload FDownload;
    QString FURL;
    bool FAbort = false;
    bool FIsSuccess = false;
    bool FStarted = false;
};
