/*
 * Packs invoice requests into the argument form of the shared contract and sends them through the
 * inherited Call. Cancelling and consolidating hand the server's answer back as a bool, while
 * marking as printed ignores it.
 */
#include "uInvoiceServiceHelper.h"

#include "Common/uQuorvelDataLayer.h"
#include "contracts/InvoiceContract.h"

#include "memtable/kbmMemTable.h"
#include "vcl/StrUtils.h"

bool TInvoiceServiceHelper::CancelInvoice(const QString& AInvoiceID)
{
    return Call(InvoiceContract::CancelInvoice::Call, InvoiceContract::CancelInvoice::Args(QuotedStr(AInvoiceID)))
        .toBool();
}

bool TInvoiceServiceHelper::ConsolidateInvoices(const QString& AClientID, const QStringList& AInvoiceIDs,
                                                TDateTime AInvoiceDate, TDateTime AFromDate, TDateTime AToDate,
                                                const QString& ASiteID)
{
    // The ids travel as one text of quoted values; an empty list sends an empty text.
    QString ids;
    for (const QString& id : AInvoiceIDs)
        TQuorvelDataLayer::AppendQuotedValue(ids, id);
    // Dates go as plain doubles, so an open bound arrives as 0.
    return Call(InvoiceContract::ConsolidateInvoices::Call,
                InvoiceContract::ConsolidateInvoices::Args(AClientID, double(AInvoiceDate), double(AFromDate),
                                                           double(AToDate), ids, ASiteID))
        .toBool();
}

void TInvoiceServiceHelper::MarkInvoicesPrinted(TkbmCustomMemTable* AMemoryTable)
{
    Call(InvoiceContract::MarkInvoicesPrinted::Call,
         InvoiceContract::MarkInvoicesPrinted::Args(SaveToVariant(AMemoryTable)));
}
