#include "AppServer/ReportArchiveServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/PdfDocument.h"
#include "AppServer/RecordSites.h"
#include "AppServer/ServerTransaction.h"
#include "AppServer/ServiceArgs.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QUuid>

namespace {

QString money(const QVariant& AValue)
{
    const double value = AValue.metaType() == QMetaType::fromType<Currency>() ? AValue.value<Currency>().ToDouble() : AValue.toDouble();
    return QString::number(value, 'f', 2);
}

QString date(const QVariant& AValue)
{
    if (AValue.metaType() == QMetaType::fromType<TDateTime>()) return AValue.value<TDateTime>().ToQDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    if (AValue.canConvert<QDateTime>() && AValue.toDateTime().isValid()) return AValue.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    return AValue.toString();
}

// The invoice as a printed page; empty when there is no such invoice.
QByteArray RenderInvoice(TServiceContext& ctx, const QString& AInvoiceID)
{
    const TResultSet header = RunStatement(ctx,
                                  QStringLiteral("SELECT \"InvoiceNo\", \"Type\", \"InvoiceDate\", \"ClientNo\", \"Site_ID\", \"NetTotal\", "
                                                 "\"VATAmount\", \"GrossTotal\" FROM \"Invoice Header\" WHERE INVOICE_ID = :id"),
                                  {AInvoiceID});
    if (header.Rows.isEmpty()) return {};
    const QVariantList& h = header.Rows.first();
    TPdfDocument pdf;
    pdf.AddLine(QStringLiteral("Invoice %1").arg(h[0].toString().trimmed().isEmpty() ? QStringLiteral("(not numbered)") : h[0].toString()));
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
    const TResultSet lines = RunStatement(ctx,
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
    const QString keyField = TextArg(args, 0);
    const QString id = TextArg(args, 1);
    const QString reportFile = TextArg(args, 2);
    const QString fileName = TextArg(args, 5);
    if (keyField.compare(QLatin1String("RELATED_ITEM_ID"), Qt::CaseInsensitive) != 0)
        return QVariantList{QStringLiteral("Unknown report key \"%1\"").arg(keyField), QByteArray()};
    if (id.isEmpty() || reportFile.isEmpty()) return QVariantList{QStringLiteral("RelatedItemID and ReportType are required"), QByteArray()};
    const QByteArray pdf = RenderInvoice(ctx, id);
    if (pdf.isEmpty()) return QVariantList{QStringLiteral("Unable to find invoice \"%1\"").arg(id), QByteArray()};
    TServerTransaction transaction(ctx);
    RunStatement(ctx, QStringLiteral("DELETE FROM REPORT_ARCHIVE WHERE RELATED_ITEM_ID = :id AND REPORT_TYPE = :type"), {id, reportFile});
    RunStatement(ctx,
        QStringLiteral("INSERT INTO REPORT_ARCHIVE (REPORT_ARCHIVE_ID, RELATED_ITEM_ID, REPORT_TYPE, FILE_NAME, REPORT_DATA) "
                       "VALUES (:key, :id, :type, :file, :data)"),
        {QUuid::createUuid().toString(), id, reportFile, fileName, pdf});
    transaction.Commit();
    return QVariantList{QString(), pdf};
}

QVariant deleteReports(TServiceContext& ctx, const QVariantList& args)
{
    QList<QPair<QString, QString>> pairs;
    for (const QVariant& item : args.value(0).toList()) {
        const QVariantList pair = item.toList();
        if (pair.size() != 2) return 1;
        pairs.append({pair[0].toString(), pair[1].toString()});
    }
    // The whole batch is refused when one of its invoices is another site's.
    for (const auto& [id, type] : pairs)
        TRecordSites::RequireInvoice(ctx, id);
    TServerTransaction transaction(ctx);
    for (const auto& [id, type] : pairs)
        RunStatement(ctx, QStringLiteral("DELETE FROM REPORT_ARCHIVE WHERE RELATED_ITEM_ID = :id AND REPORT_TYPE = :type"), {id, type});
    transaction.Commit();
    return 0;
}

}  // namespace

void RegisterReportArchiveServices(TAppServer& AServer)
{
    TServiceRegistry& services = AServer.Services();
    services.Register(QStringLiteral("TQuorvelReportGenerationService"), QString(), generateReport, TServiceRight::AnyUser());
    services.Register(QStringLiteral("DELETE_REPORT_BY_RELATED_ITEM_ID_AND_TYPE_SERVICE"), QString(), deleteReports, TServiceRight::AnyOf({QStringLiteral("@invoicing")}));
}

QByteArray RenderInvoiceReport(TServiceContext& ctx, const QString& AInvoiceID)
{
    return RenderInvoice(ctx, AInvoiceID);
}
