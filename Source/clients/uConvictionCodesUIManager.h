#pragma once

#include "Source/uimanagers/uQuorvelUIManager.h"

class TConvictionCode;

VCL_DECLARE_EXCEPTION(EConvictionCodesUIManager, EQuorvelUIManager)

// The way into the conviction code windows: the list and the edit window on one row.
class TConvictionCodesUIManager : public TQuorvelUIManagerOf<TConvictionCodesUIManager, EConvictionCodesUIManager>
{
    Q_OBJECT
public:
    explicit TConvictionCodesUIManager(TComponent* AOwner = nullptr) : TQuorvelUIManagerOf(AOwner) {}

    void ShowConvictionCodes();
    void ShowConvictionCode(TConvictionCode* ACode);
};
