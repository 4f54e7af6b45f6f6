#include "AppServer/QuoteEmailServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/MailDelivery.h"
#include "AppServer/MailMessage.h"
#include "AppServer/MailerServices.h"
#include "contracts/MailerContract.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QRegularExpression>

namespace {

bool Flag(const QVariant& AValue)
{
    if (AValue.typeId() == QMetaType::QString) {
        const QString t = AValue.toString().trimmed();
        return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t.toInt() != 0;
    }
    return AValue.toBool();
}

QString FirstText(const TResultSet& ARows)
{
    return ARows.Rows.isEmpty() ? QString() : ARows.Rows[0].value(0).toString().trimmed();
}

// "{{Column}}" of the booking's row, by column name ignoring case; unknown tags stay as typed.
QString Render(const QString& AText, const TResultSet& ARow)
{
    static const QRegularExpression tag(QStringLiteral("\\{\\{([^{}]+)\\}\\}"));
    QString out;
    qsizetype at = 0;
    for (auto it = tag.globalMatch(AText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += AText.mid(at, m.capturedStart() - at);
        QString value = m.captured(0);
        for (int c = 0; c < ARow.Columns.size(); ++c)
            if (ARow.Columns[c].Name.compare(m.captured(1).trimmed(), Qt::CaseInsensitive) == 0) {
                const QVariant v = ARow.Rows.value(0).value(c);
                if (v.metaType() == QMetaType::fromType<TDateTime>())
                    value = v.value<TDateTime>().ToQDate().toString(QStringLiteral("dd/MM/yyyy"));
                else if (v.metaType() == QMetaType::fromType<Currency>())
                    value = QString::number(v.value<Currency>().ToDouble(), 'f', 2);
                else if (v.typeId() == QMetaType::QDateTime)
                    value = v.toDateTime().toString(QStringLiteral("dd/MM/yyyy"));
                else
                    value = v.toString().trimmed();
            }
        out += value;
        at = m.capturedEnd();
    }
    return out + AText.mid(at);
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
        const TResultSet booking = db.RunNative(
            ctx.Db,
            QStringLiteral(
                "SELECT b.\"Booking No\", b.\"Rental No\", b.\"Required CO Date\", b.\"Required CO Time\", "
                "b.\"Required CI Date\", "
                "b.\"Required CI Time\", b.\"Required Group\", b.\"Gross Total\", b.\"Order Ref\", c.\"Title\", "
                "c.\"Name\", c.\"Name2\", "
                "s.\"Site Name\", s.\"Telephone No\" FROM \"Booking\" b LEFT JOIN \"Client\" c ON c.\"Client No\" = "
                "b.\"Client No\" "
                "LEFT JOIN \"Site Details\" s ON s.\"Site ID\" = b.\"InvoiceSite\" WHERE b.\"Booking No\" = ?"),
            {bookingNo});
        if (booking.Rows.isEmpty())
            throw Exception(QStringLiteral("Booking \"%1\" not found").arg(bookingNo));
        const auto templateText = [&](const QString& AName) {
            return FirstText(db.RunNative(
                ctx.Db, QStringLiteral("SELECT TEXT_TEMPLATE_TEXT FROM TEXT_TEMPLATE WHERE TEXT_TEMPLATE_NAME = ?"),
                {AName.trimmed()}));
        };
        QString subject = templateText(At(args, Arg::SubjectTemplate).toString());
        QString body = templateText(At(args, Arg::BodyTemplate).toString());
        if (subject.isEmpty())
            subject = QStringLiteral("Booking {{Booking No}}");
        if (body.isEmpty())
            body = QStringLiteral(
                "Booking {{Booking No}}\nFrom {{Required CO Date}} {{Required CO Time}} to {{Required CI Date}} "
                "{{Required CI Time}}\nGroup {{Required Group}}\nTotal {{Gross Total}}\n");
        const QString typed = At(args, Arg::BodyText).toString().trimmed();
        QString from = At(args, Arg::Sender).toString().trimmed();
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
        message.Subject = Render(subject, booking).simplified();
        message.Content = (typed.isEmpty() ? QString() : typed + QStringLiteral("\n\n")) + Render(body, booking);
        message.Validate();
        const QString where = TMailDelivery(ServerMailDelivery(ctx.Server)).Deliver(message);
        qInfo("Booking %s e-mailed by user %s, delivered to %s", qPrintable(bookingNo), qPrintable(ctx.User),
              qPrintable(where));
        return Packed<Reply>({{Reply::Status, QLatin1String(MailerContract::StatusOk)},
                              {Reply::Message, QStringLiteral("Subject: ") + message.Subject}});
    } catch (const Exception& e) {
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
