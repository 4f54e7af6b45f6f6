/*
 * Renders invoices to PDF and keeps a stored copy per related item and report file in
 * REPORT_ARCHIVE. generateReport checks its arguments, renders through RenderInvoice and then
 * opens a transaction that replaces the stored copy. deleteReports checks the form and the site of
 * the whole batch before its transaction deletes anything. The first answers refused input and
 * layout errors with a message in its reply, the second with a number. RenderInvoiceReport gives
 * other server code the same rendering without touching the archive.
 */
#include "AppServer/ReportArchiveServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/RecordSites.h"
#include "AppServer/ServerReports.h"
#include "AppServer/ServerTransaction.h"
#include "AppServer/ServiceArgs.h"
#include "contracts/ReportContract.h"
#include "report/ReportLayout.h"

#include <QUuid>

namespace {

// The invoice laid out by ALayout; empty when there is no such invoice.
QByteArray RenderInvoice(TServiceContext& ctx, const QString& AInvoiceID, const QString& ALayout)
{
    const TResultSet found = RunStatement(
        ctx, QStringLiteral("SELECT COUNT(*) FROM \"Invoice Header\" WHERE INVOICE_ID = :id"), {AInvoiceID});
    // No layout is run for an id that is not there; generateReport turns the empty result into its
    // "Unable to find invoice" message.
    if (found.Rows.isEmpty() || NumberOf(found.Rows.first().first()) == 0)
        return {};
    TReportInputs inputs;
    inputs.SetParameter(QStringLiteral("RELATED_ITEM_ID"), AInvoiceID);
    return RenderServerReport(ctx, ALayout, QString(), inputs);
}

QVariant generateReport(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = ReportContract::GenerateReport::Arg;
    const QString keyField = TextArg(args, Position(Arg::KeyFieldName));
    const QString id = TextArg(args, Position(Arg::RelatedItemId));
    const QString reportFile = TextArg(args, Position(Arg::ReportFile));
    const QString fileName = TextArg(args, Position(Arg::ExportFileName));
    const auto reply = [](const QString& AError, const QByteArray& AReport) {
        using Reply = ReportContract::GenerateReport::Reply;
        return QVariant(Packed<Reply>({{Reply::Error, AError}, {Reply::Report, AReport}}));
    };
    // The comparison ignores case, so "related_item_id" passes; another field is refused before
    // the database is asked.
    if (keyField.compare(QLatin1String("RELATED_ITEM_ID"), Qt::CaseInsensitive) != 0)
        return reply(QStringLiteral("Unknown report key \"%1\"").arg(keyField), QByteArray());
    if (id.isEmpty() || reportFile.isEmpty())
        return reply(QStringLiteral("RelatedItemID and ReportType are required"), QByteArray());
    QByteArray pdf;
    try {
        // Rendering comes before the transaction, so a failed or empty rendering leaves the older
        // copy in place. EReport becomes a message in the reply; other exceptions leave the
        // function.
        pdf = RenderInvoice(ctx, id, reportFile);
    } catch (const EReport& e) {
        return reply(e.Message(), QByteArray());
    }
    if (pdf.isEmpty())
        return reply(QStringLiteral("Unable to find invoice \"%1\"").arg(id), QByteArray());
    TServerTransaction transaction(ctx);
    // The insert below has a fresh key, so without this delete a second run would add another row
    // for the same id and report file.
    RunStatement(ctx, QStringLiteral("DELETE FROM REPORT_ARCHIVE WHERE RELATED_ITEM_ID = :id AND REPORT_TYPE = :type"),
                 {id, reportFile});
    RunStatement(
        ctx,
        QStringLiteral(
            "INSERT INTO REPORT_ARCHIVE (REPORT_ARCHIVE_ID, RELATED_ITEM_ID, REPORT_TYPE, FILE_NAME, REPORT_DATA) "
            "VALUES (:key, :id, :type, :file, :data)"),
        {QUuid::createUuid().toString(), id, reportFile, fileName, pdf});
    transaction.Commit();
    return reply(QString(), pdf);
}

QVariant deleteReports(TServiceContext& ctx, const QVariantList& args)
{
    QList<QPair<QString, QString>> pairs;
    namespace Delete = ReportContract::DeleteReports;
    for (const QVariant& item : At(args, Delete::Arg::Pairs).toList()) {
        const QVariantList pair = item.toList();
        // Pairs before a malformed one have merely been collected at this point, so answering 1
        // leaves the archive as it was. An empty list passes through the loops without work and
        // answers Done.
        if (pair.size() != CountOf<Delete::Pair>())
            return 1;
        pairs.append({At(pair, Delete::Pair::RelatedItemId).toString(), At(pair, Delete::Pair::ReportType).toString()});
    }
    // The whole batch is refused when one of its invoices is another site's.
    for (const auto& [id, type] : pairs)
        TRecordSites::RequireInvoice(ctx, id);
    TServerTransaction transaction(ctx);
    // A pair without a stored copy deletes no row and is no error.
    for (const auto& [id, type] : pairs)
        RunStatement(ctx,
                     QStringLiteral("DELETE FROM REPORT_ARCHIVE WHERE RELATED_ITEM_ID = :id AND REPORT_TYPE = :type"),
                     {id, type});
    transaction.Commit();
    return Delete::Done;
}

} // namespace

void RegisterReportArchiveServices(TAppServer& AServer)
{
    TServiceRegistry& services = AServer.Services();
    services.Register(ReportContract::GenerateReport::Call, generateReport, TServiceRight::AnyUser());
    services.Register(ReportContract::DeleteReports::Call, deleteReports,
                      TServiceRight::AnyOf({QStringLiteral("@invoicing")}));
}

QByteArray RenderInvoiceReport(TServiceContext& ctx, const QString& AInvoiceID, const QString& ALayout)
{
    return RenderInvoice(ctx, AInvoiceID, ALayout);
}
