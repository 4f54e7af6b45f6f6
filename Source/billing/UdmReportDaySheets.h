#pragma once

#include <QString>
#include <functional>

class QTextDocument;
class TDataSet;

// The day sheet reports: the payments and the invoices of a sheet and the deposits still held
// at sites. A report setting naming a ".fr3" layout sends the report to the reports
// subsystem's printer instead of the built-in layout.
class TdmReportDaySheets
{
public:
    void PrintPaymentReport(const QString& ADaySheetRef);
    // "Day sheet is empty!" when the sheet has no invoice.
    void PrintInvoiceReport(const QString& ADaySheetRef);
    void PrintHeldDepositReport(const QString& ASiteList);
    // "Unable To Print Report: %s" for any failure of the printer.
    void PrintWithReportPrinter(const QString& AItemID, const QString& AFileName);

    // Where a built-in report goes; the print dialog unless replaced. False when the user cancels.
    std::function<bool(QTextDocument&, const QString& ATitle)> Output;

    // The report as a document: a title and one table of the dataset's columns; a last row
    // "Total" sums the money columns named in ATotals.
    static void BuildDocument(QTextDocument& ADocument, const QString& ATitle, TDataSet* ARows,
                              const QStringList& AFields, const QStringList& ATotals = {});

private:
    static bool IsReportPrinterFile(const QString& AFileName)
    {
        return AFileName.trimmed().endsWith(QLatin1String(".fr3"), Qt::CaseInsensitive);
    }
    bool Print(const QString& ATitle, TDataSet* ARows, const QStringList& AFields, const QStringList& ATotals);
};
