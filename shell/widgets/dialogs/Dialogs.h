// Every dialog the flows show, and the desktop's "open", go through this one
// interface, so that tests can replace them with scripted answers.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class QDialog;
class QWidget;

enum class TMsgIcon { Information, Warning, Error, Confirmation };
// YesNoDefaultNo: Yes and No with No as the default button, for questions
// whose Yes cannot be undone, so that a stray Enter does not answer them.
enum class TMsgButtons { Ok, YesNo, YesNoDefaultNo, YesNoCancelAll };
enum class TMsgAnswer { Ok, Yes, No, Cancel, YesToAll, NoToAll };

class TDialogs {
public:
    virtual ~TDialogs() = default;

    // Shows `text` as plain text and returns the button chosen.
    virtual TMsgAnswer MessageBox(QWidget* owner, const QString& text, TMsgIcon icon, TMsgButtons buttons) = 0;
    // The file chosen in an open dialog, empty when cancelled. `filter` holds
    // description and mask pairs separated by "|"; `filterIndex` (1-based)
    // selects the entry shown first and returns the entry chosen.
    virtual QString OpenFileName(QWidget* owner, const QString& folder, const QString& filter,
                                 int& filterIndex) = 0;
    // The same dialog with several files to choose: the files in the order
    // the dialog gives them, empty when cancelled.
    virtual QStringList OpenFileNames(QWidget* owner, const QString& folder, const QString& filter,
                                      int& filterIndex) = 0;
    // The folder chosen, empty when cancelled.
    virtual QString ChooseFolder(QWidget* owner, const QString& title, const QString& startFolder) = 0;
    // Runs `dialog` modally until it closes.
    virtual void ShowModal(QDialog& dialog) = 0;
    // Opens a web address or a local file or folder with the desktop's default handler.
    virtual bool OpenUrl(const QUrl& url) = 0;
    // Where to save the repair log, empty when cancelled. `includeSysInfo` is
    // the dialog's "Include System Information" box: shown as given, and
    // returned as the user left it.
    virtual QString SaveLogFileName(QWidget* owner, const QString& folder, bool& includeSysInfo) = 0;
};

// The dialogs in use: the real ones unless a TDialogsOverride is alive.
TDialogs& Dialogs();

// An information box with an OK button, through Dialogs().
void Inform(QWidget* owner, const QString& text);
// An error box with an OK button, through Dialogs().
void ShowError(QWidget* owner, const QString& text);

// Puts `dialogs` in use for its own lifetime.
class TDialogsOverride {
public:
    explicit TDialogsOverride(TDialogs& dialogs);
    ~TDialogsOverride();
    TDialogsOverride(const TDialogsOverride&) = delete;
    TDialogsOverride& operator=(const TDialogsOverride&) = delete;

private:
    TDialogs* FPrevious;
};
