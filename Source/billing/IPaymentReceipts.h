#pragma once

#include <QList>
#include <QPair>
#include <QString>

class TDataSet;

// What the payments use of the reports: printing a receipt. Registered by the reports in
// the composition root; until then receipts cannot be printed.
class IPaymentReceipts
{
public:
    virtual ~IPaymentReceipts() = default;
    // The report printer: one item (not stored in the repository) of the report type,
    // previewed, with the client's e-mail address, marked printed.
    virtual void PrintReportItem(const QString& AItemId, const QString& AReportType, const QString& AClientEMail) = 0;
    // The report preview of a layout file over named datasets.
    virtual void PreviewReport(const QString& ALayoutFile, const QList<QPair<QString, TDataSet*>>& ADatasets) = 0;
};
