#include "uInvoiceServiceHelper.h"

#include "Common/uQuorvelDataLayer.h"

#include "memtable/kbmMemTable.h"
#include "vcl/StrUtils.h"

bool TInvoiceServiceHelper::CancelInvoice(const QString& AInvoiceID)
{
    return Call(QStringLiteral("CancelInvoice"), QString(), QString(), {QuotedStr(AInvoiceID)}).toBool();
}

bool TInvoiceServiceHelper::ConsolidateInvoices(const QString& AClientID, const QStringList& AInvoiceIDs,
                                                TDateTime AInvoiceDate, TDateTime AFromDate, TDateTime AToDate,
                                                const QString& ASiteID)
{
    QString ids;
    for (const QString& id : AInvoiceIDs)
        TQuorvelDataLayer::AppendQuotedValue(ids, id);
    return Call(QStringLiteral("ConsolidateInvoices"), QString(), QString(),
                {AClientID, double(AInvoiceDate), double(AFromDate), double(AToDate), ids, ASiteID})
        .toBool();
}

void TInvoiceServiceHelper::MarkInvoicesPrinted(TkbmCustomMemTable* AMemoryTable)
{
    Call(QStringLiteral("MarkInvoicesPrinted"), QString(), QString(), {SaveToVariant(AMemoryTable)});
}
