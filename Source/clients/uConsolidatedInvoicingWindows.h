#pragma once

#include "Source/clients/IConsolidatedInvoicingWindows.h"

// The consolidated-invoicing windows: the clients list and one client's detail.
class TConsolidatedInvoicingWindows : public IConsolidatedInvoicingWindows
{
public:
    static TConsolidatedInvoicingWindows* GetInstance();
    void ShowConsolidatedInvoiceDetail(const QString& AClientNo) override;
    void ShowConsolidatedInvoiceSchedules() override;
};
