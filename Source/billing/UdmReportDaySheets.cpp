/*
 * Prints three billing reports: the payments of a day sheet, its invoices, and the deposits held
 * at a list of sites. Each report first looks up its configured layout. When that names a report
 * printer file, the registered report printer does the work from a key and the layout's base name.
 * Otherwise the rows are loaded here, laid out as a titled table in a text document and passed to
 * Print. No state is carried from one report to the next.
 */
#include "Source/billing/UdmReportDaySheets.h"

#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uReportConfigGroup.h"
#include "Source/billing/IDaySheetPosting.h"
#include "Source/billing/uDaySheet.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/PrintDocument.h"
#include "vcl/Exceptions.h"
#include "vcl/NumberFormat.h"
#include "contracts/ManagementReportsContract.h"

#include <QFileInfo>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <memory>

namespace {

// Fetched afresh on each call, so a layout setting is read when the report is printed.
TReportConfigGroup* Reports()
{
    return QuorvelConfigManager()->ReportConfigGroup();
}

} // namespace

// AFields serves as both the column headings and the dataset field names, so a heading can't be
// reworded without renaming the query's column. ATotals must repeat names from AFields; a name
// found only in ATotals is ignored.
void TdmReportDaySheets::BuildDocument(QTextDocument& ADocument, const QString& ATitle, TDataSet* ARows,
                                       const QStringList& AFields, const QStringList& ATotals)
{
    ADocument.clear();
    QTextCursor cursor(&ADocument);
    cursor.insertHtml(QStringLiteral("<h2>%1</h2>").arg(ATitle.toHtmlEscaped()));
    cursor.insertBlock();
    const int totalRows = ATotals.isEmpty() ? 0 : 1;
    // The table is sized before it is filled: three records with totals make five rows, heading 0,
    // records 1 to 3 and total 4. RecordCount must therefore match the rows the loop below visits.
    QTextTable* table = cursor.insertTable(ARows->RecordCount() + 1 + totalRows, int(AFields.size()));
    for (int c = 0; c < AFields.size(); ++c)
        table->cellAt(0, c).firstCursorPosition().insertText(AFields[c]);
    QList<Currency> sums(AFields.size());
    int row = 1;
    // Moves the caller's dataset and leaves it at the end.
    for (ARows->First(); !ARows->Eof(); ARows->Next(), ++row)
        for (int c = 0; c < AFields.size(); ++c) {
            const TField* field = ARows->FieldByName(AFields[c]);
            table->cellAt(row, c).firstCursorPosition().insertText(field->DisplayText());
            // A null field still shows its display text but adds nothing to the sum.
            if (ATotals.contains(AFields[c]) && !field->IsNull())
                sums[c] += field->AsCurrency();
        }
    if (!totalRows)
        return;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // After the loop, row is one past the last record, which is the total row. The label takes
    // column 0, so the first field should not be a totalled one.
    table->cellAt(row, 0).firstCursorPosition().insertText(QStringLiteral("Total"), bold);
    for (int c = 0; c < AFields.size(); ++c)
        if (ATotals.contains(AFields[c]))
            table->cellAt(row, c).firstCursorPosition().insertText(CurrToStrF(sums[c], ffCurrency, 2), bold);
}

// Output, when set, receives the finished document in place of the print dialog, and its answer is
// returned.
bool TdmReportDaySheets::Print(const QString& ATitle, TDataSet* ARows, const QStringList& AFields,
                               const QStringList& ATotals)
{
    QTextDocument document;
    BuildDocument(document, ATitle, ARows, AFields, ATotals);
    return Output ? Output(document, ATitle) : PrintDocumentWithDialog(document, ATitle);
}

void TdmReportDaySheets::PrintWithReportPrinter(const QString& AItemID, const QString& AFileName)
{
    try {
        // Only the base name is passed on: "layouts/Sheet.A.rpt" gives "Sheet.A".
        TUIManagerRegistry::Require<IDaySheetReportPrinter>()->PrintItem(
            AItemID, QFileInfo(AFileName.trimmed()).completeBaseName());
    } catch (const Exception& e) {
        throw Exception(QStringLiteral("Unable To Print Report: %1").arg(e.Message()));
    }
}

// The query is opened only for the built-in table; a report printer gets just the day sheet
// reference.
void TdmReportDaySheets::PrintPaymentReport(const QString& ADaySheetRef)
{
    const QString layout = Reports()->GetReportInternalDaysheetPayments();
    if (IsReportPrinterFile(layout)) {
        PrintWithReportPrinter(ADaySheetRef, layout);
        return;
    }
    std::unique_ptr<TMWClientQuery> payments(
        QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TdmReportDaySheets.qryPayments")));
    QuorvelDataLayer()->OpenQuery(payments.get(), {ADaySheetRef}, true, 0);
    Print(QStringLiteral("Day Sheet %1 Payments").arg(ADaySheetRef), payments.get(),
          {QStringLiteral("Type"), QStringLiteral("Method of Payment"), QStringLiteral("Receipt No"),
           QStringLiteral("Paid On"), QStringLiteral("Booking No"), QStringLiteral("Rental No"), QStringLiteral("Name"),
           QStringLiteral("Payment")},
          {QStringLiteral("Payment")});
}

void TdmReportDaySheets::PrintInvoiceReport(const QString& ADaySheetRef)
{
    TQuorvelServiceHelper helper;
    namespace Report = ManagementReportsContract::InvoiceReport;
    // The invoices are fetched before the layout is looked at, so an empty day sheet is refused
    // whichever way it would be printed.
    const QVariant reply = helper.Call(Report::Call, Report::Args(ADaySheetRef));
    TkbmMemTable invoices;
    QuorvelDataLayer()->LoadDatasetFromVariant(&invoices, At(reply.toList(), Report::Reply::Invoices));
    if (!invoices.Active() || invoices.IsEmpty())
        throw Exception(QStringLiteral("Day sheet is empty!"));
    const QString layout = Reports()->GetReportInternalDaysheetPartbillSundry();
    if (IsReportPrinterFile(layout)) {
        PrintWithReportPrinter(ADaySheetRef, layout);
        return;
    }
    Print(QStringLiteral("Day Sheet %1 Invoices").arg(ADaySheetRef), &invoices,
          {QStringLiteral("InvoiceNo"), QStringLiteral("InvoiceDate"), QStringLiteral("AccountNo"),
           QStringLiteral("Name"), QStringLiteral("BookingNo"), QStringLiteral("NetTotal"), QStringLiteral("VatAmount"),
           QStringLiteral("GrossTotal")},
          {QStringLiteral("NetTotal"), QStringLiteral("VatAmount"), QStringLiteral("GrossTotal")});
}

void TdmReportDaySheets::PrintHeldDepositReport(const QString& ASiteList)
{
    const QString layout = Reports()->GetReportInternalHeldDeposits();
    if (IsReportPrinterFile(layout)) {
        // Works on a copy, as replace changes the string in place: 'A','B' is passed as ^A^,^B^.
        PrintWithReportPrinter(QString(ASiteList).replace(u'\'', u'^'), layout);
        return;
    }
    std::unique_ptr<TMWClientQuery> deposits(
        QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TdmReportDaySheets.qryHeldDeposits")));
    const QString sites = TDaySheetManager::SiteCondition(QStringLiteral("p.\"Taken at Site\""), ASiteList);
    // An empty condition leaves the query as it stands, with no site filter added.
    if (!sites.isEmpty())
        deposits->SetSQL(TQuorvelDataLayer::AddWhereClause(deposits->SQL(), sites, true));
    QuorvelDataLayer()->OpenQuery(deposits.get(), {}, true, 0);
    Print(QStringLiteral("Held Deposits"), deposits.get(),
          {QStringLiteral("Taken at Site"), QStringLiteral("Status"), QStringLiteral("Booking No"),
           QStringLiteral("Receipt No"), QStringLiteral("Method of Payment"), QStringLiteral("Name"),
           QStringLiteral("Paid On"), QStringLiteral("Payment")},
          {QStringLiteral("Payment")});
}
