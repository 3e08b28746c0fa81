// The dialog that chooses where the repair log is saved: Qt's own save dialog
// (not the desktop's, which cannot carry extra controls) with the check box
// "Include System Information" below its standard controls.
#pragma once

#include <QFileDialog>

class QCheckBox;

class TSaveLogDialog : public QFileDialog {
    Q_OBJECT
public:
    // Starts in `folder`; suggests the extension "log" and asks before replacing a file.
    TSaveLogDialog(QWidget* owner, const QString& folder);

    bool IncludeSysInfo() const;
    void SetIncludeSysInfo(bool include);

    void done(int result) override;

private:
    QWidget* FPanel = nullptr;
    QCheckBox* FSysInfoCheck = nullptr;
};
