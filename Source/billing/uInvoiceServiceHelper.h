#pragma once

#include "Common/uQuorvelServiceHelper.h"
#include "vcl/DateTime.h"

#include <QStringList>

class TkbmCustomMemTable;

// The server's services on whole invoices: cancel, consolidate, mark printed.
class TInvoiceServiceHelper : public TQuorvelServiceHelper
{
    Q_OBJECT
public:
    explicit TInvoiceServiceHelper(TComponent* AOwner = nullptr) : TQuorvelServiceHelper(AOwner) {}

    // The id travels as an SQL string literal; the server unquotes and binds it.
    bool CancelInvoice(const QString& AInvoiceID);
    // Dates of 0 leave that bound open.
    bool ConsolidateInvoices(const QString& AClientID, const QStringList& AInvoiceIDs, TDateTime AInvoiceDate,
                             TDateTime AFromDate, TDateTime AToDate, const QString& ASiteID);
    // Rows of item id, item type and store-in-repository flag.
    void MarkInvoicesPrinted(TkbmCustomMemTable* AMemoryTable);
};
