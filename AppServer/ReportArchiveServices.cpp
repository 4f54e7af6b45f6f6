#include "AppServer/ReportArchiveServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/PdfDocument.h"
#include "AppServer/RecordSites.h"
#include "AppServer/ServerTransaction.h"
#include "AppServer/ServiceArgs.h"
#include "contracts/ReportContract.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QUuid>

namespace {

QString money(const QVariant& AValue)
{
    const double value =
        AValue.metaType() == QMetaType::fromType<Currency>() ? AValue.value<Currency>().ToDouble() : AValue.toDouble();
    return QString::number(value, 'f', 2);
}

QString date(const QVariant& AValue)
{
    if (AValue.metaType() == QMetaType::fromType<TDateTime>())
        return AValue.value<TDateTime>().ToQDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    if (AValue.canConvert<QDateTime>() && AValue.toDateTime().isValid())
        return AValue.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    return AValue.toString();
}

// The invoice as a printed page; empty when there is no such invoice.
QByteArray RenderInvoice(TServiceContext& ctx, const QString& AInvoiceID)
{
    const TResultSet header = RunStatement(
        ctx,
        QStringLiteral("SELECT \"InvoiceNo\", \"Type\", \"InvoiceDate\", \"ClientNo\", \"Site_ID\", \"NetTotal\", "
                       "\"VATAmount\", \"GrossTotal\" FROM \"Invoice Header\" WHERE INVOICE_ID = :id"),
        {AInvoiceID});
    if (header.Rows.isEmpty())
        return {};
    const QVariantList& h = header.Rows.first();
    TPdfDocument pdf;
    pdf.AddLine(QStringLiteral("Invoice %1")
                    .arg(h[0].toString().trimmed().isEmpty() ? QStringLiteral("(not numbered)") : h[0].toString()));
    pdf.AddLine(QStringLiteral("Date:    %1").arg(date(h[2])));
    pdf.AddLine(QStringLiteral("Client:  %1").arg(h[3].toString()));
    pdf.AddLine(QStringLiteral("Site:    %1").arg(h[4].toString()));
    pdf.AddLine(QString());
    pdf.AddLine(QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(QStringLiteral("Description"), -32)
                    .arg(QStringLiteral("Items"), 6)
                    .arg(QStringLiteral("Net"), 10)
                    .arg(QStringLiteral("VAT"), 10)
                    .arg(QStringLiteral("Gross"), 10));
    const TResultSet lines = RunStatement(
        ctx,
        QStringLiteral("SELECT \"Description\", \"NoOfItems\", \"NetTotal\", \"VatAmount\", \"GrossTotal\" "
                       "FROM \"Invoice Item\" WHERE \"InvoiceNo\" = :id ORDER BY \"InvoiceItem\""),
        {AInvoiceID});
    for (const QVariantList& l : lines.Rows)
        pdf.AddLine(QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(l[0].toString().left(32), -32)
                        .arg(l[1].toDouble(), 6)
                        .arg(money(l[2]), 10)
                        .arg(money(l[3]), 10)
                        .arg(money(l[4]), 10));
    pdf.AddLine(QString());
    pdf.AddLine(QStringLiteral("%1 %2").arg(QStringLiteral("Net total"), -49).arg(money(h[5]), 10));
    pdf.AddLine(QStringLiteral("%1 %2").arg(QStringLiteral("VAT"), -49).arg(money(h[6]), 10));
    pdf.AddLine(QStringLiteral("%1 %2").arg(QStringLiteral("Gross total"), -49).arg(money(h[7]), 10));
    return pdf.ToPdf();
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
    if (keyField.compare(QLatin1String("RELATED_ITEM_ID"), Qt::CaseInsensitive) != 0)
        return reply(QStringLiteral("Unknown report key \"%1\"").arg(keyField), QByteArray());
    if (id.isEmpty() || reportFile.isEmpty())
        return reply(QStringLiteral("RelatedItemID and ReportType are required"), QByteArray());
    const QByteArray pdf = RenderInvoice(ctx, id);
    if (pdf.isEmpty())
        return reply(QStringLiteral("Unable to find invoice \"%1\"").arg(id), QByteArray());
    TServerTransaction transaction(ctx);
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
        if (pair.size() != CountOf<Delete::Pair>())
            return 1;
        pairs.append({At(pair, Delete::Pair::RelatedItemId).toString(), At(pair, Delete::Pair::ReportType).toString()});
    }
    // The whole batch is refused when one of its invoices is another site's.
    for (const auto& [id, type] : pairs)
        TRecordSites::RequireInvoice(ctx, id);
    TServerTransaction transaction(ctx);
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

QByteArray RenderInvoiceReport(TServiceContext& ctx, const QString& AInvoiceID)
{
    return RenderInvoice(ctx, AInvoiceID);
}
