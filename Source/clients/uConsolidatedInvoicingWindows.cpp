/*
 * Shows the consolidated-invoicing windows through one shared instance, made on the first
 * GetInstance call; each form is a temporary that lives only until its Execute returns.
 */
#include "Source/clients/uConsolidatedInvoicingWindows.h"

#include "Source/clients/fConsolidatedInvoicing.h"
#include "Source/clients/fConsolidatedInvoicingList.h"

TConsolidatedInvoicingWindows* TConsolidatedInvoicingWindows::GetInstance()
{
    static TConsolidatedInvoicingWindows instance;
    return &instance;
}

void TConsolidatedInvoicingWindows::ShowConsolidatedInvoiceDetail(const QString& AClientNo)
{
    TfrmConsolidatedInvoicing(AClientNo).Execute();
}

void TConsolidatedInvoicingWindows::ShowConsolidatedInvoiceSchedules()
{
    TfrmConsolidatedInvoicingList().Execute();
}
