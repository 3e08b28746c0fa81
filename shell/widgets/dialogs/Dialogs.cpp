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

TDialogsOverride::TDialogsOverride(TDialogs& dialogs) : FPrevious(Current()) { Current() = &dialogs; }

TDialogsOverride::~TDialogsOverride() { Current() = FPrevious; }
