/*
 * Serves the client's request to send an e-mail. The handler unpacks the two dataset streams into
 * a TMailMessage, gives it to TMailDelivery and packs a status and a reason. An Exception raised
 * while reading, checking or delivering becomes a failed reply instead of leaving the handler.
 * Where mail goes is settled once, at registration.
 */
#include "AppServer/MailerServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/MailDelivery.h"
#include "AppServer/MailMessage.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "vcl/Exceptions.h"
#include "vcl/Variants.h"
#include "contracts/MailerContract.h"

#include <QFileInfo>

namespace {

// A column the sender's table lacks reads as empty.
QVariant Column(TDataSet& ATable, const char* AName)
{
    TField* f = ATable.FindField(QString::fromLatin1(AName));
    return f ? f->Value() : QVariant();
}

QString Text(TDataSet& ATable, const char* AName)
{
    const QVariant v = Column(ATable, AName);
    // Null and empty values both read as an empty text, so callers need one test for a missing
    // column and a missing value.
    return VarIsNull(v) || VarIsEmpty(v) ? QString() : v.toString();
}

// The format must be set before the stream is loaded. The table is given its address, so the
// format has to outlive the table; ReadMessage declares it first for that reason.
void LoadTable(TkbmMemTable& ATable, TkbmBinaryStreamFormat& AFormat, const QVariant& AValue)
{
    ATable.SetAllDataFormat(&AFormat);
    ATable.LoadFromVariant(AValue);
}

TMailMessage ReadMessage(const QVariantList& AArgs)
{
    using Arg = MailerContract::Email::Arg;
    if (!Complete<Arg>(AArgs))
        throw Exception(QStringLiteral("QUORVEL_EMAIL expects the e-mail and its attachments"));
    TkbmBinaryStreamFormat format;
    TkbmMemTable email;
    LoadTable(email, format, At(AArgs, Arg::Email));
    // The message fields come from the first row alone, so a table with no row or with several is
    // refused rather than partly read.
    if (!email.Active() || email.RecordCount() != 1)
        throw Exception(QStringLiteral("QUORVEL_EMAIL expects an e-mail table of one row"));
    email.First();
    TMailMessage m;
    // A blank sender is left unset, so that Validate reports a missing sender; MakeMailbox would
    // report an invalid address instead.
    if (!Text(email, "FROM").trimmed().isEmpty())
        m.From = TMailMessage::MakeMailbox(Text(email, "FROM_NAME"), Text(email, "FROM"));
    m.To = TMailMessage::ParseAddressList(Text(email, "TO"));
    m.Cc = TMailMessage::ParseAddressList(Text(email, "CC"));
    m.Bcc = TMailMessage::ParseAddressList(Text(email, "BCC"));
    m.Subject = Text(email, "SUBJECT");
    m.Content = Text(email, "CONTENT");
    m.Html = Column(email, "HTML").toBool();

    // An e-mail without attachments may send an empty table or none at all.
    TkbmMemTable attachments;
    LoadTable(attachments, format, At(AArgs, Arg::Attachments));
    if (attachments.Active()) {
        for (attachments.First(); !attachments.Eof(); attachments.Next()) {
            TField* blob = attachments.FindField(QStringLiteral("BLOB"));
            // The folder of the client's path is dropped here already. A table without a BLOB
            // column gives an attachment with no data.
            m.Attachments.append(
                {TMailMessage::BareFileName(Text(attachments, "NAME")), blob ? blob->AsBytes() : QByteArray()});
        }
    }
    return m;
}

} // namespace

TMailDeliveryOptions ServerMailDelivery(TAppServer& AServer)
{
    const TAppServerOptions& o = AServer.Options();
    TMailDeliveryOptions delivery;
    delivery.SmtpUrl = o.SmtpUrl;
    delivery.SmtpUser = o.SmtpUser;
    delivery.SmtpPasswordFile = o.SmtpPasswordFile;
    delivery.Outbox = o.MailOutbox;
    // Without a relay, a SQLite installation keeps its mail beside its database.
    if (delivery.SmtpUrl.isEmpty() && delivery.Outbox.isEmpty()
        && AServer.Database().Url().Backend == TSqlBackend::SQLite)
        delivery.Outbox = QFileInfo(AServer.Database().Url().Path).absolutePath() + QStringLiteral("/outbox");
    return delivery;
}

void RegisterMailerServices(TAppServer& AServer)
{
    // Copied into the handler below, so later changes to the server's options do not reach it. The
    // password file is still read at each relay log-on.
    const TMailDeliveryOptions delivery = ServerMailDelivery(AServer);

    AServer.Services().Register(
        MailerContract::Email::Call,
        [delivery](TServiceContext& ctx, const QVariantList& args) -> QVariant {
            try {
                const TMailMessage message = ReadMessage(args);
                const QString where = TMailDelivery(delivery).Deliver(message);
                // The log gets the number of recipients, not their addresses. The count includes
                // blind copies.
                qInfo("E-mail of user %s to %lld recipient(s) delivered to %s", qPrintable(ctx.User),
                      qlonglong(message.Recipients().size()), qPrintable(where));
                return Packed<MailerContract::Reply>(
                    {{MailerContract::Reply::Status, QLatin1String(MailerContract::StatusOk)},
                     {MailerContract::Reply::Message, QString()}});
            } catch (const Exception& e) {
                // The same reason goes to the log and to the client, so the text of an Exception
                // raised on this path is seen by the user.
                qWarning("E-mail of user %s not sent: %s", qPrintable(ctx.User), qPrintable(e.Message()));
                return Packed<MailerContract::Reply>(
                    {{MailerContract::Reply::Status, QLatin1String(MailerContract::StatusFailed)},
                     {MailerContract::Reply::Message, e.Message()}});
            }
        },
        TServiceRight::AnyUser());
}
