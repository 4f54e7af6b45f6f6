/*
 * Mails invoices in batches: a client streams in a memory table of invoices, and the registered
 * handler answers with the same table, marked, plus a text of failures. The handler loads the
 * table, reads one sender from the company details, passes over the rows once to check site access
 * and a second time to send. For each row SendInvoice picks a report layout, renders the PDF,
 * delivers the message and then records the success in the invoice header and log. It reports back
 * by text: empty means sent, and otherwise the text is the reason, which covers errors from
 * rendering and mailing, so the next row still gets its turn.
 */
#include "AppServer/InvoiceEmailServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/RecordSites.h"
#include "AppServer/MailDelivery.h"
#include "AppServer/MailMessage.h"
#include "AppServer/MailerServices.h"
#include "AppServer/ReportArchiveServices.h"
#include "contracts/ReportContract.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "memtable/kbmStreamFormat.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QUuid>

namespace {

// A missing column, a null and blanks all come back as the empty text, so callers test isEmpty()
// alone and optional columns such as CC_EMAIL may be absent from the client's table.
QString Text(TDataSet& ATable, const char* AName)
{
    TField* f = ATable.FindField(QString::fromLatin1(AName));
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// The row's layout, else the one the settings name for e-mailed invoices.
QString InvoiceLayout(TServiceContext& ctx, TDataSet& ARow)
{
    if (!Text(ARow, "REPORT_NAME").isEmpty())
        return Text(ARow, "REPORT_NAME");
    // This statement goes through RunNative, which takes "?" placeholders, while the RunStatement
    // calls below use named ones such as ":id".
    const TResultSet rs = ctx.Server.Database().RunNative(
        ctx.Db, QStringLiteral("SELECT configuration_value FROM configuration WHERE configuration_name = ?"),
        {QStringLiteral("REPORT_INTERNAL_INVOICE_ORIGINAL_EMAIL")});
    const QString stored = rs.Rows.isEmpty() ? QString() : rs.Rows.first().first().toString().trimmed();
    // A setting that is missing, null or blank falls through to the built-in layout, so the
    // renderer is handed a non-empty name in each case.
    return stored.isEmpty() ? QStringLiteral("invoice\\original.fr3") : stored;
}

// Sends one row's invoice; the reason it was not sent otherwise.
QString SendInvoice(TServiceContext& ctx, const TMailDeliveryOptions& ADelivery, const TMailbox& ACompany,
                    TDataSet& ARow)
{
    const QString id = Text(ARow, "INVOICE_ID");
    // An invoice without a number is named by its id in the subject, the attachment name and the
    // failure texts.
    const QString number = Text(ARow, "INVOICE_NO").isEmpty() ? id : Text(ARow, "INVOICE_NO");
    if (Text(ARow, "EMAIL").isEmpty())
        return QStringLiteral("Invoice %1: no e-mail address").arg(number);
    QByteArray pdf;
    try {
        // Rendering has its own try block ahead of the mail, so an invoice that can't be rendered
        // is reported before a message exists.
        pdf = RenderInvoiceReport(ctx, id, InvoiceLayout(ctx, ARow));
    } catch (const Exception& e) {
        return QStringLiteral("Invoice %1: %2").arg(number, e.Message());
    }
    if (pdf.isEmpty())
        return QStringLiteral("Invoice %1: not found").arg(number);
    try {
        TMailMessage m;
        // The stored company details are parsed like any other address: a refused one fails the invoice.
        if (!ACompany.Address.trimmed().isEmpty())
            m.From = TMailMessage::MakeMailbox(ACompany.Name, ACompany.Address);
        // Parsed inside the try block, so an Exception raised for a malformed address turns into
        // this invoice's failure text and the batch goes on.
        m.To = TMailMessage::ParseAddressList(Text(ARow, "EMAIL"));
        m.Cc = TMailMessage::ParseAddressList(Text(ARow, "CC_EMAIL"));
        m.Subject = QStringLiteral("Invoice %1").arg(number);
        m.Content = QStringLiteral("Please find attached invoice %1.").arg(number);
        m.Attachments.append({TMailMessage::FileNameFrom(QStringLiteral("Invoice %1.pdf").arg(number)), pdf});
        // Delivery comes before the two statements below: when it raises, the header stays
        // unmarked and no log row is written.
        TMailDelivery(ADelivery).Deliver(m);
    } catch (const Exception& e) {
        return QStringLiteral("Invoice %1: %2").arg(number, e.Message());
    }
    // Taken once so that EMAILED_TS in the header and LOG_TS in the log row carry the same moment.
    const double now = Now().Value();
    RunStatement(ctx,
                 QStringLiteral("update \"Invoice Header\" set EMAILED = -1, EMAILED_TS = :ts where INVOICE_ID = :id"),
                 {now, id});
    RunStatement(
        ctx,
        QStringLiteral(
            "insert into INVOICE_LOG (ID, INVOICE_ID, LOG_TS, LOG_TYPE, NOTES) values (:id, :inv, :ts, 1, :n)"),
        {QUuid::createUuid().toString(QUuid::WithoutBraces), id, now,
         QStringLiteral("E-mailed to %1").arg(Text(ARow, "EMAIL"))});
    return QString();
}

} // namespace

void RegisterInvoiceEmailServices(TAppServer& AServer)
{
    // Read once at registration and copied into the lambda, which outlives this function; calls
    // therefore share the options as they stood then.
    const TMailDeliveryOptions delivery = ServerMailDelivery(AServer);
    AServer.Services().Register(
        ReportContract::EmailInvoiceReports::Call,
        [delivery](TServiceContext& ctx, const QVariantList& args) -> QVariant {
            if (args.isEmpty())
                throw Exception(QStringLiteral("EMAIL_INVOICE_REPORTS expects the invoices to e-mail"));
            // Declared before the table, which keeps using it through SetAllDataFormat, so that it
            // is destroyed after the table.
            TkbmBinaryStreamFormat format;
            TkbmMemTable table;
            table.SetAllDataFormat(&format);
            table.LoadFromVariant(At(args, ReportContract::EmailInvoiceReports::Arg::Invoices));
            const TResultSet company = RunStatement(
                ctx,
                QStringLiteral(
                    "select COMPANY_NAME, COMPANY_EMAIL_ADDRESS from COMPANY_DETAILS order by COMPANY_DETAILS_PKEY"),
                {});
            // Stays empty when there is no company row, and SendInvoice then leaves the message's
            // From unset. With several rows, the lowest COMPANY_DETAILS_PKEY supplies the sender.
            TMailbox from;
            if (!company.Rows.isEmpty()) {
                from.Name = company.Rows.first().value(0).toString();
                from.Address = company.Rows.first().value(1).toString();
            }
            // Another site's invoice refuses the whole batch before anything is sent.
            if (table.Active())
                for (table.First(); !table.Eof(); table.Next())
                    TRecordSites::RequireInvoice(ctx, Text(table, "INVOICE_ID"));
            QStringList failures;
            if (table.Active())
                for (table.First(); !table.Eof(); table.Next()) {
                    const QString failure = SendInvoice(ctx, delivery, from, table);
                    // The outcome is written back into the client's own row, true for an empty
                    // failure text, and the edited table is what the reply returns.
                    table.Edit();
                    table.FieldByName(QStringLiteral("EMAILED"))->SetValue(failure.isEmpty());
                    table.Post();
                    if (!failure.isEmpty())
                        failures << failure;
                }
            using Reply = ReportContract::EmailInvoiceReports::Reply;
            return Packed<Reply>(
                {{Reply::Failures, failures.join(QStringLiteral("\r\n"))}, {Reply::Invoices, table.SaveToVariant()}});
        },
        TServiceRight::AnyOf({QStringLiteral("@invoicing")}));
}
