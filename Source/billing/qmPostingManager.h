#pragma once

#include "Common/uQVExceptions.h"

#include <memory>

VCL_DECLARE_EXCEPTION(EqmPostingManager, EQVException)

class TInvoicePostingController;

// The posting manager: the controllers of the loaded posting configuration and the dry-run
// flag copied into the invoice controller each time it is fetched.
class TqmPostingManager
{
public:
    static TqmPostingManager* GetInstance();
    static void FreeInstance();

    bool DryRun = false;

    // EqmPostingManager "Posting Configuration has not been initialized." without one.
    TInvoicePostingController* GetInvoicePostingController();
    // The controller of the loaded configuration; the manager owns it.
    void SetInvoicePostingController(std::unique_ptr<TInvoicePostingController> AController);

private:
    std::unique_ptr<TInvoicePostingController> m_invoiceController;
};

TqmPostingManager* PostingManager();
