#include "Common/uQuorvelReportServiceHelper.h"

#include "memtable/kbmMemTable.h"

#include <QVariantList>

QString TQuorvelReportServiceHelper::GenerateReport(const QString& AKeyFieldName, const QString& ARelatedItemID,
                                                    const QString& AReportFile, bool AFlag1, bool AFlag2,
                                                    const QString& AExportFileName, QByteArray* AReport)
{
    if (ARelatedItemID.isEmpty()) throw EQuorvelReportServiceHelper(QStringLiteral("RelatedItemID cannot be empty"));
    if (AReportFile.isEmpty()) throw EQuorvelReportServiceHelper(QStringLiteral("ReportType cannot be empty"));
    const QVariant reply = Call(QStringLiteral("TQuorvelReportGenerationService"), QString(), QString(),
                                {AKeyFieldName, ARelatedItemID, AReportFile, AFlag1, AFlag2, AExportFileName});
    const QVariantList parts = reply.toList();
    if (AReport) *AReport = parts.size() > 1 ? parts.at(1).toByteArray() : QByteArray();
    return parts.isEmpty() ? reply.toString() : parts.at(0).toString();
}

bool TQuorvelReportServiceHelper::DeleteReports(const QList<QPair<QString, QString>>& APairs)
{
    QVariantList pairs;
    for (const auto& pair : APairs) pairs << QVariant(QVariantList{pair.first, pair.second});
    const QVariant reply =
        Call(QStringLiteral("DELETE_REPORT_BY_RELATED_ITEM_ID_AND_TYPE_SERVICE"), QString(), QString(), {QVariant(pairs)});
    bool ok = false;
    const int code = reply.toInt(&ok);
    return ok && code == 0;
}

QString TQuorvelReportServiceHelper::EmailInvoiceReports(TkbmCustomMemTable* AInvoices)
{
    const QVariantList reply =
        Call(QStringLiteral("EMAIL_INVOICE_REPORTS"), QString(), QString(), {SaveToVariant(AInvoices)}).toList();
    if (reply.size() < 2) throw EQuorvelReportServiceHelper(QStringLiteral("The e-mail service sent no answer"));
    LoadFromVariant(AInvoices, reply.at(1));
    return reply.at(0).toString();
}
