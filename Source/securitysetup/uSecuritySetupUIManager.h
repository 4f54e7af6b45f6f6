#pragma once

#include "Source/uimanagers/uQuorvelUIManager.h"

VCL_DECLARE_EXCEPTION(ESecuritySetupUIManager, EQVException)

// How the rest of the program opens the security setup.
class TSecuritySetupUIManager : public TQuorvelUIManagerOf<TSecuritySetupUIManager, ESecuritySetupUIManager>
{
    Q_OBJECT
public:
    explicit TSecuritySetupUIManager(TComponent* AOwner = nullptr) : TQuorvelUIManagerOf(AOwner) {}

    // The rights check of the security setup item first (its refusal's message is raised);
    // then the setup window on a new data module through the form manager. True when the
    // window closed with "Done".
    bool ShowSecuritySetup();

    // Registers the setup window with the form manager for its data module class.
    static void RegisterForms();
};
