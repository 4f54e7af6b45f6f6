/*
 * Settles an object's pending changes by a question to the user, or returns silently when there
 * are none.
 */
#include "Source/tariffs/uContractTypeAskToSave.h"

#include "Common/qmBusinessComponent.h"
#include "memtable/DataSet.h"
#include "ui/Dialogs.h"

void AskToSaveChanges(TqmBusinessComponent* AObject)
{
    // Data-aware controls write their unsaved input into the record here; without this, IsModified
    // could miss the last field typed.
    if (TDataSet* ds = AObject->GetDataset(); ds && ds->Active())
        ds->UpdateRecord();
    if (!AObject->IsModified())
        return;
    if (MessageDlg(QStringLiteral("Do you wish to save the Changes?"), mtConfirmation, mbYesNo) == mrYes)
        AObject->Save();
    else
        AObject->Cancel();
}
