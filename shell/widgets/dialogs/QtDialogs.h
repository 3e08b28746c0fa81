// The real dialogs: QMessageBox, QFileDialog and QDesktopServices.
#pragma once

#include "Dialogs.h"

#include <QStringList>

// Holds no state: each method builds its dialog on the stack and returns when the dialog closes,
// so one instance serves every call.
class TQtDialogs final : public TDialogs {
public:
    TMsgAnswer MessageBox(QWidget* owner, const QString& text, TMsgIcon icon, TMsgButtons buttons) override;
    // The first selected file, or empty when cancelled. filterIndex is updated only after an
    // accepted choice.
    QString OpenFileName(QWidget* owner, const QString& folder, const QString& filter, int& filterIndex) override;
    QStringList OpenFileNames(QWidget* owner, const QString& folder, const QString& filter,
                              int& filterIndex) override;
    QString ChooseFolder(QWidget* owner, const QString& title, const QString& startFolder) override;
    void ShowModal(QDialog& dialog) override;
    bool OpenUrl(const QUrl& url) override;
    QString SaveLogFileName(QWidget* owner, const QString& folder, bool& includeSysInfo) override;
};

// "Desc (*.a;*.b)|*.a;*.b|All (*.*)|*.*" as Qt name filters ("Desc (*.a;*.b) (*.a *.b)", ...).
QStringList QtNameFilters(const QString& filter);
