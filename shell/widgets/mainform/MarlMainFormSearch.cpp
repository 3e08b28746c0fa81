// The two ways into the file search window: the search button beside the
// source-file box picks one file to repair.
#include "Dialogs.h"
#include "DragEdit.h"
#include "MarlMainForm.h"
#include "RepairPage.h"
#include "SearchForm.h"

void TMarlMainForm::btnSrcSearchClick()
{
    FSearchForm->SetMultiSelect(false);
    FSearchForm->SetResultFlag(0);
    Dialogs().ShowModal(*FSearchForm);
    const QStringList chosen = FSearchForm->SelectedPaths();
    if (FSearchForm->ResultFlag() != 0 && !chosen.isEmpty()) {
        FRepairPage->txtSrcFile->setText(chosen.first());
    }
}
