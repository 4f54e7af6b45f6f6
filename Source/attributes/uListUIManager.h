#pragma once

#include "Source/uimanagers/uQuorvelUIManager.h"

class TListItemRecord;
class TListRecord;

VCL_DECLARE_EXCEPTION(EListUIManager, EQuorvelUIManager)

// The way into the value-list windows.
class TListUIManager : public TQuorvelUIManagerOf<TListUIManager, EListUIManager>
{
    Q_OBJECT
public:
    explicit TListUIManager(TComponent* AOwner = nullptr) : TQuorvelUIManagerOf(AOwner) {}

    // "Select List" over loaded lists and items; on mrOk the current list is the choice.
    int SelectList(TListRecord* ALists, TListItemRecord* AItems);
};
