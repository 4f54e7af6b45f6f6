#pragma once

#include "Source/tariffs/INominalCodesUIManager.h"
#include "Source/uimanagers/uQuorvelUIManager.h"

VCL_DECLARE_EXCEPTION(ENominalCodesUIManager, EQuorvelUIManager)

// Opens the nominal code editor for the postings window and the chargeable items.
class TNominalCodesUIManager : public TQuorvelUIManagerOf<TNominalCodesUIManager, ENominalCodesUIManager>,
                               public INominalCodesUIManager
{
    Q_OBJECT
public:
    explicit TNominalCodesUIManager(TComponent* AOwner = nullptr) : TQuorvelUIManagerOf(AOwner) {}

    void ShowNominalCodes() override;
};

TNominalCodesUIManager* NominalCodesUIManager();
