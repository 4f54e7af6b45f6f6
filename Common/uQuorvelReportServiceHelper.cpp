/*
 * Packs each request as its report contract lays down, sends it through the inherited Call and
 * unpacks the reply. Tables travel whole in both directions, and the answer is loaded into the
 * caller's own table. Failures reach the caller in different ways: as an exception, as a returned
 * message or as false.
 */
#include "Common/uQuorvelReportServiceHelper.h"

#include "contracts/ReportContract.h"
#include "memtable/kbmMemTable.h"

#include <QVariantList>

void TQuorvelReportServiceHelper::RetrieveReports(TkbmCustomMemTable* AReportsMemTable)
{
    if (!AReportsMemTable)
        throw EQuorvelReportServiceHelper(QStringLiteral("AReportsMemTable cannot be nil"));
    namespace Retrieve = ReportContract::RetrieveReports;
    const QVariant reply = Call(Retrieve::Call, Retrieve::Args(SaveToVariant(AReportsMemTable)));
    LoadFromVariant(AReportsMemTable, reply);
}

QString TQuorvelReportServiceHelper::GenerateReport(const QString& AKeyFieldName, const QString& ARelatedItemID,
                                                    const QString& AReportFile, bool AFlag1, bool AFlag2,
                                                    const QString& AExportFileName, QByteArray* AReport)
{
    // Both checks come before the call, so a rejected request never reaches the server. The key
    // field name is not checked.
    if (ARelatedItemID.isEmpty())
        throw EQuorvelReportServiceHelper(QStringLiteral("RelatedItemID cannot be empty"));
    if (AReportFile.isEmpty())
        throw EQuorvelReportServiceHelper(QStringLiteral("ReportType cannot be empty"));
    namespace Generate = ReportContract::GenerateReport;
    using Arg = Generate::Arg;
    const QVariant reply = Call(Generate::Call, Packed<Arg>({{Arg::KeyFieldName, AKeyFieldName},
                                                             {Arg::RelatedItemId, ARelatedItemID},
                                                             {Arg::ReportFile, AReportFile},
                                                             {Arg::Flag1, AFlag1},
                                                             {Arg::Flag2, AFlag2},
                                                             {Arg::ExportFileName, AExportFileName}}));
    // A reply that is not a list converts to an empty one; the return below then takes the reply
    // itself as the message.
    const QVariantList parts = reply.toList();
    if (AReport)
        *AReport = At(parts, Generate::Reply::Report).toByteArray();
    return parts.isEmpty() ? reply.toString() : At(parts, Generate::Reply::Error).toString();
}

bool TQuorvelReportServiceHelper::DeleteReports(const QList<QPair<QString, QString>>& APairs)
{
    namespace Delete = ReportContract::DeleteReports;
    // An empty list of pairs still makes the call.
    QVariantList pairs;
    for (const auto& pair : APairs)
        pairs << QVariant(
            Packed<Delete::Pair>({{Delete::Pair::RelatedItemId, pair.first}, {Delete::Pair::ReportType, pair.second}}));
    const QVariant reply = Call(Delete::Call, Packed<Delete::Arg>({{Delete::Arg::Pairs, QVariant(pairs)}}));
    bool ok = false;
    // A reply that is no number also converts to 0, the code for done, so the flag is needed to
    // tell the two apart.
    const int code = reply.toInt(&ok);
    return ok && code == Delete::Done;
}

QString TQuorvelReportServiceHelper::EmailInvoiceReports(TkbmCustomMemTable* AInvoices)
{
    namespace Email = ReportContract::EmailInvoiceReports;
    const QVariantList reply = Call(Email::Call, Email::Args(SaveToVariant(AInvoices))).toList();
    // Checked before loading, so an incomplete answer leaves the caller's table as it was.
    if (!Complete<Email::Reply>(reply))
        throw EQuorvelReportServiceHelper(QStringLiteral("The e-mail service sent no answer"));
    // Loaded whatever the failures text says, so after a partial failure the table still holds the
    // server's answer for its rows.
    LoadFromVariant(AInvoices, At(reply, Email::Reply::Invoices));
    return At(reply, Email::Reply::Failures).toString();
}
