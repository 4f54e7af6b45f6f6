#pragma once

// The accounting side's nominal-code editor, registered by that subsystem.
class INominalCodesUIManager
{
public:
    virtual ~INominalCodesUIManager() = default;
    // Shows the nominal code editor modally.
    virtual void ShowNominalCodes() = 0;
};
