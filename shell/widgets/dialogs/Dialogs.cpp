/*
 * Keeps the dialogs in use behind one function-local pointer, which starts at a static TQtDialogs.
 * Each TDialogsOverride swaps its own dialogs in and puts back the pointer it found, so overrides
 * have to end in the reverse order of their creation.
 */
#include "Dialogs.h"

#include "QtDialogs.h"

namespace {

TDialogs*& Current()
{
    static TQtDialogs real;
    static TDialogs* current = &real;
    return current;
}

}  // namespace

TDialogs& Dialogs() { return *Current(); }

void Inform(QWidget* owner, const QString& text)
{
    Dialogs().MessageBox(owner, text, TMsgIcon::Information, TMsgButtons::Ok);
}

void ShowError(QWidget* owner, const QString& text) { Dialogs().MessageBox(owner, text, TMsgIcon::Error, TMsgButtons::Ok); }

TDialogsOverride::TDialogsOverride(TDialogs& dialogs) : FPrevious(Current()) { Current() = &dialogs; }

TDialogsOverride::~TDialogsOverride() { Current() = FPrevious; }
