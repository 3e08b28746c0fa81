// The two ways into the file search window: the search button beside the
// source-file box picks one file to repair, Search Files on the Batch Repair
// page adds any number of files to the batch list.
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

void TMarlMainForm::btnSearchFilesClick()
{
    FSearchForm->SetMultiSelect(true);
    FSearchForm->SetResultFlag(0);
    Dialogs().ShowModal(*FSearchForm);
    if (FSearchForm->ResultFlag() != 0) {
        for (const QString& path : FSearchForm->SelectedPaths()) {
            AddFileToList(path);
        }
    }
}
