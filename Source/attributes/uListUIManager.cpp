/*
 * Shows the list selection window modally and returns its result code.
 */
#include "Source/attributes/uListUIManager.h"

#include "Source/attributes/UfrmListItem.h"

int TListUIManager::SelectList(TListRecord* ALists, TListItemRecord* AItems)
{
    TfrmListItem window(ALists, AItems);
    return window.ShowModal();
}
