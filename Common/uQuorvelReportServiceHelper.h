#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelServiceHelper.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

VCL_DECLARE_EXCEPTION(EQuorvelReportServiceHelper, EQuorvelServiceHelper)

// The report server's work on stored reports: a report generated (and kept) for a record,
// and the stored reports of records deleted.
class TQuorvelReportServiceHelper : public TQuorvelServiceHelper
{
    Q_OBJECT
public:
    using TQuorvelServiceHelper::TQuorvelServiceHelper;

    // Service "TQuorvelReportRetrievalService" with a batch of the report-retrieval kind: the
    // batch comes back with each row's ARCHIVED_REPORT_BLOB filled. "AReportsMemTable cannot be
    // nil" without a table.
    void RetrieveReports(class TkbmCustomMemTable* AReportsMemTable);
    // Service "TQuorvelReportGenerationService": [key field, related item id, report file,
    // the two flags, export file name] -> [message, report stream]. EQuorvelReportServiceHelper
    // "RelatedItemID cannot be empty" / "ReportType cannot be empty" before any call.
    QString GenerateReport(const QString& AKeyFieldName, const QString& ARelatedItemID, const QString& AReportFile,
                           bool AFlag1, bool AFlag2, const QString& AExportFileName, QByteArray* AReport = nullptr);
    // Service "DELETE_REPORT_BY_RELATED_ITEM_ID_AND_TYPE_SERVICE" with the pairs (related item
    // id, report file); true when the reply is 0.
    bool DeleteReports(const QList<QPair<QString, QString>>& APairs);
    // Service "EMAIL_INVOICE_REPORTS" with the invoices-to-e-mail table: the table comes back
    // with EMAILED of each row set. The failures' message, empty when every invoice was sent.
    QString EmailInvoiceReports(class TkbmCustomMemTable* AInvoices);
};
