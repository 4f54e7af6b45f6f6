/*
 * Runs a day sheet through the configured posting manager, which fills the caller's counts of
 * posted and failed invoices and payments.
 */
#include "AccountingInterface/uDaySheetPosting.h"

#include "AccountingInterface/qmPostingManager.h"

bool TDaySheetPosting::PostDaySheet(TDaySheet* ADaySheet, QProgressBar* AProgress, TCounts& ACounts)
{
    return ConfiguredPostingManager()->PostDaySheet(ADaySheet, AProgress, ACounts.InvoicesPosted,
                                                    ACounts.InvoicesFailed, ACounts.PaymentsPosted,
                                                    ACounts.PaymentsFailed);
}
