// The window shown while the update check runs. Once it is on screen it runs
// the check and closes itself; Close stops the check.
#pragma once

#include "UpdateFormParts.h"
#include "WebUpdate.h"

class QLabel;
class QPushButton;

class TCheckUpdateForm : public TUpdateDialog {
    Q_OBJECT
public:
    TCheckUpdateForm(QWidget* owner, const TUpdateConfig& config);

    TWebUpdate& WebUpdate() { return FWebUpdate; }

    QLabel* labMsg = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    TWebUpdate FWebUpdate;
    bool FStarted = false;
    bool FChecking = false;
};
