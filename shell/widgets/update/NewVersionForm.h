// The offer of a newer version: what is new, and whether to upgrade (Yes:
// Accepted, No: Rejected).
#pragma once

#include "UpdateFormParts.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TNewVersionForm : public TUpdateDialog {
    Q_OBJECT
public:
    // `newVersion` as the information gives it; "," is shown as ".".
    TNewVersionForm(QWidget* owner, const QString& newVersion);

    // Fills the what's-new box; with no text, says that none is available.
    void SetWhatsNew(const QString& text);

    QLabel* labNewVersionPrompt = nullptr;
    QPlainTextEdit* txtWhatsNew = nullptr;
    QLabel* labUpgradePrompt = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnNo = nullptr;
};
