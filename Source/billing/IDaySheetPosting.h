#pragma once

class QProgressBar;
class TDaySheet;

// What the day sheet posting window needs of the accounts posting: posting the invoices and
// then the payments of the object's current day sheet. Registered in the composition root by
// the posting; until then the window says posting is not available yet.
class IDaySheetPosting
{
public:
    virtual ~IDaySheetPosting() = default;

    struct TCounts
    {
        int PaymentsFailed = 0;
        int PaymentsPosted = 0;
        int InvoicesFailed = 0;
        int InvoicesPosted = 0;
    };
    // The counts reached are in ACounts also when it raises; true when nothing failed.
    virtual bool PostDaySheet(TDaySheet* ADaySheet, QProgressBar* AProgress, TCounts& ACounts) = 0;
};

// The report printer of the reports subsystem for a layout named by a ".fr3" setting: one
// queued item printed with preview and marked printed. Registered in the composition root.
class IDaySheetReportPrinter
{
public:
    virtual ~IDaySheetReportPrinter() = default;
    virtual void PrintItem(const QString& AItemID, const QString& AReportType) = 0;
};
