#pragma once

#include "contracts/ServiceContract.h"

// The server's report services, each a service of its own (empty version and function).
namespace ReportContract {

// A report of a record rendered as PDF: [error text, the PDF], the error empty on success.
namespace GenerateReport {
inline constexpr TServiceFunction Call{"TQuorvelReportGenerationService", ""};
enum class Arg { KeyFieldName, RelatedItemId, ReportFile, Flag1, Flag2, ExportFileName, Count };
enum class Reply { Error, Report, Count };
} // namespace GenerateReport

// The archived reports of a batch (a report-retrieval dataset stream: RELATED_ITEM_ID,
// REPORT_TYPE, ARCHIVED_REPORT_BLOB, PRINTED, STORE_IN_REPOSITORY): the stream again, each
// row's ARCHIVED_REPORT_BLOB holding its prepared pages (PDF); a document not archived yet is
// rendered from its layout, and archived when its STORE_IN_REPOSITORY is set.
namespace RetrieveReports {
inline constexpr TServiceFunction Call{"TQuorvelReportRetrievalService", ""};
enum class Arg { Reports, Count };
inline QVariantList Args(const QVariant& AReports)
{
    return Packed<Arg>({{Arg::Reports, AReports}});
}
} // namespace RetrieveReports

// The archived reports of (related item, report type) pairs deleted in one transaction; 0 when
// done, 1 for a pair that is not one.
namespace DeleteReports {
inline constexpr TServiceFunction Call{"DELETE_REPORT_BY_RELATED_ITEM_ID_AND_TYPE_SERVICE", ""};
enum class Arg { Pairs, Count };
enum class Pair { RelatedItemId, ReportType, Count };
inline constexpr int Done = 0;
} // namespace DeleteReports

// The invoices of a dataset stream e-mailed with their reports: [the failures, one a line;
// the stream again with each row's EMAILED set].
namespace EmailInvoiceReports {
inline constexpr TServiceFunction Call{"EMAIL_INVOICE_REPORTS", ""};
enum class Arg { Invoices, Count };
enum class Reply { Failures, Invoices, Count };
inline QVariantList Args(const QVariant& AInvoices)
{
    return Packed<Arg>({{Arg::Invoices, AInvoices}});
}
} // namespace EmailInvoiceReports

} // namespace ReportContract
