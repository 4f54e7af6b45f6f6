#pragma once

#include <QString>

// The consolidated-invoicing windows of the invoicing screens, registered by them.
class IConsolidatedInvoicingWindows
{
public:
    virtual ~IConsolidatedInvoicingWindows() = default;
    // "Consolidated Invoice Detail" of one client.
    virtual void ShowConsolidatedInvoiceDetail(const QString& AClientNo) = 0;
    // "Consolidated Invoice Schedules": the schedules that are due.
    virtual void ShowConsolidatedInvoiceSchedules() = 0;
};
