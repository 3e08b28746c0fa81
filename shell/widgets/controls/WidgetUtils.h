// Small operations the shell's windows share: captions of check boxes, text
// widths, opening links and files, and a question series that remembers
// "to all" answers.
#pragma once

#include <QString>

class QCheckBox;
class QWidget;
class TDialogs;

// "<caption as set, accelerator marks included>: Yes" or ": No".
QString CheckBoxStateText(const QCheckBox& checkBox);
// Width in pixels of `text` in the widget's font.
int GetTextWidth(const QString& text, const QWidget& widget);
// Opens a web address (http, https, mailto) or a local file or folder with the
// desktop's default handler. Other kinds of address are refused. Returns
// whether the desktop took it.
bool ShellOpen(const QString& target);

// One question of a series. Returns whether to go on with this item; sets
// `cancelled` when the user ends the whole series. "Yes to All" and "No to
// All" are kept in `yesToAll` and `noToAll` and answer later questions
// without asking. Without dialogs, every question is answered yes.
bool ConfirmForAll(TDialogs* dialogs, QWidget* owner, const QString& text, bool& yesToAll, bool& cancelled,
                   bool& noToAll);
