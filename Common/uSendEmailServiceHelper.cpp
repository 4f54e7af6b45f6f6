/*
 * Sends mail by handing records or arguments to the server's mailer and comparing the status of
 * the reply with the OK value. SendEmail builds a record from plain values and passes it to
 * SendEmailRecord of the shared instance, while SendWebBookingEmail makes its own call. The two
 * paths differ on failure: SendEmailRecord turns exceptions into an error text, the booking call
 * lets them through.
 */
#include "Common/uSendEmailServiceHelper.h"

#include "Common/qmUtils.h"
#include "Common/uQuorvelEmail.h"
#include "contracts/MailerContract.h"
#include "memtable/kbmMemTable.h"

TSendEmailServiceHelper::TSendEmailServiceHelper()
{
    // Raises when an instance is already claimed; the destructor does not run then, so the first
    // one stays registered.
    Claim(this);
}

TSendEmailServiceHelper::~TSendEmailServiceHelper()
{
    Release(this);
}

bool TSendEmailServiceHelper::SendEmailRecord(TQuorvelEmail* AEmail, QString& AError)
{
    // Cleared first, so a success never leaves an older error behind.
    AError.clear();
    try {
        // Inside the try, so a failure to post is reported as an unsent mail; it comes before the
        // tables are saved to variants, which then include the pending edits.
        AEmail->PostPending();
        using Reply = MailerContract::Reply;
        const QVariantList reply = Call(MailerContract::Email::Call,
                                        MailerContract::Email::Args(AEmail->Table()->SaveToVariant(),
                                                                    AEmail->Attachment()->Table()->SaveToVariant()))
                                       .toList();
        if (At(reply, Reply::Status).toString() == QLatin1String(MailerContract::StatusOk))
            return true;
        AError = At(reply, Reply::Message).toString();
        return false;
    } catch (const std::exception& e) {
        AError = ExceptionMessage(e);
        return false;
    }
}

bool TSendEmailServiceHelper::SendEmail(const QString& AFrom, const QString& ATo, const QString& ASubject,
                                        const QString& AContent, bool, const QString& AAttachmentFileName,
                                        const QString& ACC, const QString& ABCC, const QString& AFurtherFileName,
                                        const QString& ASourceType, QString* AError)
{
    TQuorvelEmail email;
    email.SetFrom(AFrom);
    email.SetTo(ATo);
    email.SetSubject(ASubject);
    email.SetCC(ACC);
    email.SetBCC(ABCC);
    email.SetPlainContent(AContent);
    // Attaching happens outside SendEmailRecord's try, so a missing file raises to the caller
    // instead of returning false.
    if (!AAttachmentFileName.isEmpty())
        email.AddAttachment(AAttachmentFileName);
    if (!AFurtherFileName.isEmpty())
        email.AddAttachmentFileName(AFurtherFileName);
    email.SetSourceType(ASourceType);
    QString error;
    const bool sent = SendEmailServiceHelper()->SendEmailRecord(&email, error);
    // Written on success as well, when it is empty.
    if (AError)
        *AError = error;
    return sent;
}

bool TSendEmailServiceHelper::SendWebBookingEmail(const TBookingEmail& AEmail, QString& AMessage)
{
    using Arg = MailerContract::WebBookingEmail::Arg;
    using Reply = MailerContract::Reply;
    // Each value is paired with its argument name. The booking number goes in twice, as the
    // booking and as the key of the "BOOKING" entity.
    const QVariantList args = Packed<Arg>({{Arg::BookingNo, AEmail.BookingNo},
                                           {Arg::Accepted, AEmail.Accepted},
                                           {Arg::Unused, QString()},
                                           {Arg::Recipient, AEmail.Recipient},
                                           {Arg::BodyText, AEmail.BodyText},
                                           {Arg::BlindCopy, AEmail.BlindCopy},
                                           {Arg::SiteId, AEmail.SiteId},
                                           {Arg::WebBooking, AEmail.WebBooking},
                                           {Arg::Sender, AEmail.Sender},
                                           {Arg::SubjectTemplate, AEmail.SubjectTemplate},
                                           {Arg::BodyTemplate, AEmail.BodyTemplate},
                                           {Arg::EntityKey, AEmail.BookingNo},
                                           {Arg::EntityType, QStringLiteral("BOOKING")}});
    // There is no try here, so a failed call raises and AMessage keeps what the caller had in it.
    const QVariantList reply = Call(MailerContract::WebBookingEmail::Call, args).toList();
    AMessage = At(reply, Reply::Message).toString();
    return At(reply, Reply::Status).toString() == QLatin1String(MailerContract::StatusOk);
}

TSendEmailServiceHelper* SendEmailServiceHelper()
{
    return TSendEmailServiceHelper::GetInstance();
}
