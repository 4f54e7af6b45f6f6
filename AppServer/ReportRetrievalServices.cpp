/*
 * Fills a batch of report rows with PDF bytes. retrieveReports walks the dataset it was sent,
 * takes a row's stored copy through archived or else makes one with render, and writes it into the
 * row's blob. New renderings to be stored are collected and written after the walk, so an
 * exception on a row ends the call with nothing stored.
 */
#include "AppServer/ReportRetrievalServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/ServerReports.h"
#include "AppServer/ServerTransaction.h"
#include "contracts/ReportContract.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "memtable/kbmStreamFormat.h"
#include "vcl/Exceptions.h"

#include <QUuid>

namespace {

// The width of REPORT_ARCHIVE.RELATED_ITEM_ID: a longer id is rendered but not archived.
constexpr int archivedIdWidth = 38;

// A rendering that waits for the transaction after the walk.
struct TArchived
{
    QString Id;
    QString Type;
    QByteArray Pdf;
};

QByteArray archived(TServiceContext& ctx, const QString& AId, const QString& AType)
{
    const TResultSet rows = RunStatement(
        ctx,
        QStringLiteral("SELECT REPORT_DATA FROM REPORT_ARCHIVE WHERE RELATED_ITEM_ID = :id AND REPORT_TYPE = :type"),
        {AId, AType});
    // A stored row without data is passed over, so it counts as no copy and the report is rendered
    // again.
    for (const QVariantList& row : rows.Rows)
        if (!row.value(0).toByteArray().isEmpty())
            return row.value(0).toByteArray();
    return {};
}

QByteArray render(TServiceContext& ctx, const QString& AId, const QString& AType)
{
    // "summary" becomes "summary.fr3", while "summary.FR3" stays as it is. The archive keeps the
    // type as the row gave it, so the two spellings are stored apart.
    const QString layout =
        AType.endsWith(QLatin1String(".fr3"), Qt::CaseInsensitive) ? AType : AType + QStringLiteral(".fr3");
    if (ServerReportFile(ctx.Server, layout).isEmpty())
        throw Exception(QStringLiteral("There is no report \"%1\"").arg(AType));
    TReportInputs inputs;
    const auto set = [&inputs](const QString& AName, const QString& AValue) {
        inputs.SetParameter(AName, AValue);
        inputs.SetVariable(AName, AValue);
    };
    set(QStringLiteral("RELATED_ITEM_ID"), AId);
    // For "A|B" the numbered names are RELATED_ITEM_ID_1 = "A" and RELATED_ITEM_ID_2 = "B". Empty
    // parts are kept, so in "A||B" the "B" is number 3; an id without "|" sets no numbered names.
    const QStringList parts = AId.split(u'|');
    if (parts.size() > 1)
        for (qsizetype i = 0; i < parts.size(); ++i)
            set(QStringLiteral("RELATED_ITEM_ID_%1").arg(i + 1), parts[i]);
    const QByteArray pdf = RenderServerReport(ctx, layout, QString(), inputs);
    // Throwing here keeps an empty rendering out of both the row and the archive.
    if (pdf.isEmpty())
        throw Exception(QStringLiteral("The report \"%1\" of \"%2\" has no pages").arg(AType, AId));
    return pdf;
}

QVariant retrieveReports(TServiceContext& ctx, const QVariantList& args)
{
    // Declared before the batch, which holds its address, so that it is destroyed after it.
    TkbmBinaryStreamFormat format;
    TkbmMemTable batch;
    batch.SetAllDataFormat(&format);
    batch.LoadFromVariant(At(args, ReportContract::RetrieveReports::Arg::Reports));
    if (!batch.Active())
        throw Exception(QStringLiteral("TQuorvelReportRetrievalService expects a batch of reports"));
    // The fields are looked up once; their values follow the batch's current row.
    TField* id = batch.FieldByName(QStringLiteral("RELATED_ITEM_ID"));
    TField* type = batch.FieldByName(QStringLiteral("REPORT_TYPE"));
    TField* blob = batch.FieldByName(QStringLiteral("ARCHIVED_REPORT_BLOB"));
    TField* store = batch.FieldByName(QStringLiteral("STORE_IN_REPOSITORY"));
    QList<TArchived> toArchive;
    for (batch.First(); !batch.Eof(); batch.Next()) {
        const QString itemId = id->AsString();
        const QString reportType = type->AsString();
        QByteArray pdf = archived(ctx, itemId, reportType);
        if (pdf.isEmpty()) {
            pdf = render(ctx, itemId, reportType);
            if (store->AsBoolean()) {
                // An id of 38 characters is archived, one of 39 is not, but its row still gets the
                // PDF.
                if (itemId.size() <= archivedIdWidth)
                    toArchive.append({itemId, reportType, pdf});
                else
                    qWarning("Report \"%s\" of \"%s\" not archived: the id is longer than the archive keeps",
                             qPrintable(reportType), qPrintable(itemId));
            }
        }
        // The row must be in edit state before the blob is set, and Post keeps the change before
        // Next moves on.
        batch.Edit();
        blob->SetAsBytes(pdf);
        batch.Post();
    }
    if (!toArchive.isEmpty()) {
        TServerTransaction transaction(ctx);
        // Two rows with the same id and type are both rendered, because the archive is not written
        // during the walk; the second delete then removes the first copy, so one remains.
        for (const TArchived& a : toArchive) {
            RunStatement(
                ctx, QStringLiteral("DELETE FROM REPORT_ARCHIVE WHERE RELATED_ITEM_ID = :id AND REPORT_TYPE = :type"),
                {a.Id, a.Type});
            // FILE_NAME is at most 255 characters: 251 of the type and the 4 of ".pdf".
            RunStatement(
                ctx,
                QStringLiteral("INSERT INTO REPORT_ARCHIVE (REPORT_ARCHIVE_ID, RELATED_ITEM_ID, REPORT_TYPE, "
                               "FILE_NAME, REPORT_DATA) VALUES (:key, :id, :type, :file, :data)"),
                {QUuid::createUuid().toString(), a.Id, a.Type, a.Type.left(251) + QStringLiteral(".pdf"), a.Pdf});
        }
        transaction.Commit();
    }
    return batch.SaveToVariant();
}

} // namespace

void RegisterReportRetrievalServices(TAppServer& AServer)
{
    AServer.Services().Register(ReportContract::RetrieveReports::Call, retrieveReports, TServiceRight::AnyUser());
}
