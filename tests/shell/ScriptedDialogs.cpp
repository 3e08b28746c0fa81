/*
 * Implements the scripted dialogs: each call first records what the flow showed or offered in the
 * public fields, then answers from the fields a test filled in beforehand. The onMessage and
 * onModal callbacks run inside the call, so a test can act while a box or dialog counts as open.
 * Texts flattens the recorded messages for comparing.
 */
#include "ScriptedDialogs.h"

#include <QDialog>

TMsgAnswer TScriptedDialogs::MessageBox(QWidget*, const QString& text, TMsgIcon icon, TMsgButtons buttons)
{
    messages.append({text, icon, buttons});
    if (onMessage) {
        onMessage(messages.back());
    }
    // A box with only an Ok button takes no scripted answer, so the answers list stays in step
    // with the real questions.
    if (buttons == TMsgButtons::Ok) {
        return TMsgAnswer::Ok;
    }
    return answers.isEmpty() ? TMsgAnswer::No : answers.takeFirst();
}

QString TScriptedDialogs::OpenFileName(QWidget*, const QString& folder, const QString&, int& filterIndex)
{
    openDialogFolder = folder;
    openDialogFilterIndex = filterIndex;
    // The caller's filter index changes only when a file is chosen and a filter entry is scripted;
    // a cancelled dialog leaves it as offered.
    if (!fileToOpen.isEmpty() && filterChosen > 0) {
        filterIndex = filterChosen;
    }
    return fileToOpen;
}

QStringList TScriptedDialogs::OpenFileNames(QWidget*, const QString& folder, const QString&, int& filterIndex)
{
    openDialogFolder = folder;
    openDialogFilterIndex = filterIndex;
    if (!filesToOpen.isEmpty() && filterChosen > 0) {
        filterIndex = filterChosen;
    }
    return filesToOpen;
}

QString TScriptedDialogs::ChooseFolder(QWidget*, const QString&, const QString&) { return folderToChoose; }

void TScriptedDialogs::ShowModal(QDialog& dialog)
{
    modalTitles << dialog.windowTitle();
    if (onModal) {
        onModal(dialog);
    }
}

bool TScriptedDialogs::OpenUrl(const QUrl& url)
{
    openedUrls << url;
    return openSucceeds;
}

QString TScriptedDialogs::SaveLogFileName(QWidget*, const QString&, bool& include)
{
    sysInfoOffered << include;
    // The offered state is recorded before the script may override it.
    include = includeSysInfo.value_or(include);
    return saveLogFile;
}

QStringList TScriptedDialogs::Texts() const
{
    QStringList texts;
    for (const Message& message : messages) {
        texts << message.text;
    }
    return texts;
}
