/*
 * Answers the booking e-mail call in one pass: the arguments are read by their position in the
 * contract, subject and body are composed, sender and recipients are settled, and the finished
 * message is handed to the mail delivery. The booking number drives one composer that serves both
 * texts, while two flags choose the template type. Sender and blind copy addresses may come from
 * the database through the caller's connection. An Exception thrown on the way is turned into a
 * reply with the failed status, so the client reads the reason from the reply.
 */
#include "AppServer/QuoteEmailServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/EmailTemplateComposer.h"
#include "AppServer/MailDelivery.h"
#include "AppServer/MailMessage.h"
#include "AppServer/MailerServices.h"
#include "contracts/MailerContract.h"
#include "vcl/Exceptions.h"

namespace {

// Accepts a real boolean or number as well as text. As text, " TRUE " and "2" count as set, while
// "0", "yes" and an empty text do not, because toInt gives 0 for what it cannot read.
bool Flag(const QVariant& AValue)
{
    if (AValue.typeId() == QMetaType::QString) {
        const QString t = AValue.toString().trimmed();
        return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t.toInt() != 0;
    }
    return AValue.toBool();
}

// No row, a NULL and a blank value all come back as an empty text, so callers need just one
// isEmpty test.
QString FirstText(const TResultSet& ARows)
{
    return ARows.Rows.isEmpty() ? QString() : ARows.Rows[0].value(0).toString().trimmed();
}

// The template type of the e-mail the client asks for.
QString BodyType(bool AWebBooking, bool AAccepted)
{
    return !AWebBooking ? QStringLiteral("GENERAL_BOOKING")
           : AAccepted  ? QStringLiteral("ACCEPT_WEB_BOOKING")
                        : QStringLiteral("REJECT_WEB_BOOKING");
}

QVariant SendWebBookingEmail(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = MailerContract::WebBookingEmail::Arg;
    using Reply = MailerContract::Reply;
    try {
        if (args.size() != CountOf<Arg>())
            throw Exception(QStringLiteral("SendWebBookingEmail expects %1 values").arg(CountOf<Arg>()));
        TServerDatabase& db = ctx.Server.Database();
        const QString bookingNo = At(args, Arg::BookingNo).toString().trimmed();
        TEmailTemplateComposer composer(ctx, bookingNo);
        const QString bodyType = BodyType(Flag(At(args, Arg::WebBooking)), Flag(At(args, Arg::Accepted)));
        // The subject's template type is the body's plus a suffix: a web booking that is not
        // accepted uses REJECT_WEB_BOOKING_SUBJECT here and REJECT_WEB_BOOKING for the body.
        const QString subject = composer.Compose(At(args, Arg::SubjectTemplate).toString(),
                                                 bodyType + QStringLiteral("_SUBJECT"));
        const QString body = composer.Compose(At(args, Arg::BodyTemplate).toString(), bodyType);
        const QString typed = At(args, Arg::BodyText).toString().trimmed();
        QString from = At(args, Arg::Sender).toString().trimmed();
        // A sender given by the client wins; the configured address, chosen by the web booking
        // flag, is looked up just for a blank one.
        if (from.isEmpty())
            from = FirstText(db.RunNative(
                ctx.Db, QStringLiteral("SELECT configuration_value FROM configuration WHERE configuration_name = ?"),
                {Flag(At(args, Arg::WebBooking)) ? QStringLiteral("EMAIL_WEB_BOOKINGS_FROM_EMAIL_ADDRESS")
                                                 : QStringLiteral("EMAIL_DEFAULT_FROM_EMAIL_ADDRESS")}));
        TMailMessage message;
        if (from.isEmpty())
            throw Exception(QStringLiteral("No sender address is set up"));
        message.From = TMailMessage::ParseMailbox(from);
        message.To = TMailMessage::ParseAddressList(At(args, Arg::Recipient).toString());
        if (Flag(At(args, Arg::BlindCopy))) {
            const QString company = FirstText(
                db.RunNative(ctx.Db, QStringLiteral("SELECT COMPANY_EMAIL_ADDRESS FROM COMPANY_DETAILS"), {}));
            if (!company.isEmpty())
                message.Bcc = TMailMessage::ParseAddressList(company);
        }
        // Collapses line breaks and runs of blanks to single spaces, so that a template with
        // several lines still yields a one-line subject header.
        message.Subject = subject.simplified();
        // The user's own text goes above the composed body with an empty line between; without it
        // the body starts at once.
        message.Content = (typed.isEmpty() ? QString() : typed + QStringLiteral("\r\n\r\n")) + body;
        message.Validate();
        const QString where = TMailDelivery(ServerMailDelivery(ctx.Server)).Deliver(message);
        qInfo("Booking %s e-mailed by user %s, delivered to %s", qPrintable(bookingNo), qPrintable(ctx.User),
              qPrintable(where));
        return Packed<Reply>({{Reply::Status, QLatin1String(MailerContract::StatusOk)},
                              {Reply::Message, QStringLiteral("Subject: ") + message.Subject}});
    } catch (const Exception& e) {
        // The reason goes to the log as well as into the reply, since the caller sees a normal
        // return and not an exception.
        qWarning("Booking e-mail of user %s not sent: %s", qPrintable(ctx.User), qPrintable(e.Message()));
        return Packed<Reply>(
            {{Reply::Status, QLatin1String(MailerContract::StatusFailed)}, {Reply::Message, e.Message()}});
    }
}

} // namespace

void RegisterQuoteEmailServices(TAppServer& AServer)
{
    AServer.Services().Register(MailerContract::WebBookingEmail::Call, SendWebBookingEmail,
                                TServiceRight::AnyOf({QStringLiteral("@bookings")}));
}
