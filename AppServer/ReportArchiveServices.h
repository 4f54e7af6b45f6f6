#pragma once

#include <QByteArray>
#include <QString>

class TAppServer;
struct TServiceContext;

// The stored copies of generated reports, table REPORT_ARCHIVE, one per related item and report.
// "TQuorvelReportGenerationService" (key field, related item id, report file, two flags, export
//   file name) -> [message, PDF]: with key field "RELATED_ITEM_ID" the invoice of that id is
//   rendered by the layout the report file names (AppServer/reports, RELATED_ITEM_ID its
//   parameter), and the copy for the report file is stored in place of an older one (one
//   transaction). An unknown key field, invoice or layout answers its message and no PDF;
//   nothing is stored.
// "DELETE_REPORT_BY_RELATED_ITEM_ID_AND_TYPE_SERVICE" (list of [related item id, report file])
//   -> 0 when the stored copies of every pair are deleted (one transaction), 1 for a list that
//   is not such pairs, and then nothing is deleted.
void RegisterReportArchiveServices(TAppServer& AServer);

// The invoice as the report service renders it with the layout ALayout (a PDF); empty when
// there is no such invoice. EReport when the layout cannot render it.
QByteArray RenderInvoiceReport(TServiceContext& ctx, const QString& AInvoiceID, const QString& ALayout);
