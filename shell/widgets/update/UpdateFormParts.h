// Parts the update windows share: the formatted label whose links open in the
// desktop's handler, the information icon, and help on F1.
#pragma once

#include <QDialog>

class QLabel;

QLabel* MakeFormattedLabel(QWidget* parent, const char* name);
QLabel* MakeInformationIcon(QWidget* parent);

// A dialog of the update check: F1 opens the help.
class TUpdateDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
