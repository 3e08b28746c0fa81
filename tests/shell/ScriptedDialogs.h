// Dialogs for tests: records what the flows show and answers from a script.
#pragma once

#include "Dialogs.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

class TScriptedDialogs final : public TDialogs {
public:
    struct Message {
        QString text;
        TMsgIcon icon;
        TMsgButtons buttons;
    };

    // Answers given to questions in order; when none is left, questions get No.
    QList<TMsgAnswer> answers;
    // Runs while a message box is "open", before it is answered.
    std::function<void(const Message&)> onMessage;
    // Runs while a modal dialog is "open".
    std::function<void(QDialog&)> onModal;
    QString fileToOpen;    // the open dialog's choice; empty: cancelled
    QStringList filesToOpen;  // the choice where several files may be chosen; empty: cancelled
    int filterChosen = 0;  // the filter entry chosen there; 0 keeps the one offered
    QString folderToChoose;
    bool openSucceeds = true;
    QString saveLogFile;                 // the save-log dialog's choice; empty: cancelled
    std::optional<bool> includeSysInfo;  // how the user leaves its check box; unset: as offered

    QList<Message> messages;
    QStringList modalTitles;
    QList<QUrl> openedUrls;
    QString openDialogFolder;
    int openDialogFilterIndex = 0;
    QList<bool> sysInfoOffered;  // the check box's state at each opening of the save-log dialog

    TMsgAnswer MessageBox(QWidget* owner, const QString& text, TMsgIcon icon, TMsgButtons buttons) override;
    QString OpenFileName(QWidget* owner, const QString& folder, const QString& filter, int& filterIndex) override;
    QStringList OpenFileNames(QWidget* owner, const QString& folder, const QString& filter,
                              int& filterIndex) override;
    QString ChooseFolder(QWidget* owner, const QString& title, const QString& startFolder) override;
    void ShowModal(QDialog& dialog) override;
    bool OpenUrl(const QUrl& url) override;
    QString SaveLogFileName(QWidget* owner, const QString& folder, bool& includeSysInfo) override;

    QStringList Texts() const;
};
