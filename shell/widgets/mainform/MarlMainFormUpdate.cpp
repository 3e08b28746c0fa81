// The update check at start-up.
#include "CheckUpdateForm.h"
#include "Dialogs.h"
#include "MarlMainForm.h"
#include "UpdateVersion.h"

#include <QCoreApplication>

void TMarlMainForm::RunUpdateCheck()
{
    TCheckUpdateForm form(this, {FSetting->UpdateServer, FSetting->UpdatePublicKey, GetFileVersion()});
    // The installer was handed on: end, so that it can replace this program.
    connect(&form.WebUpdate(), &TWebUpdate::QuitRequested, this, [this] {
        close();
        QCoreApplication::quit();
    });
    Dialogs().ShowModal(form);
}
