#include "Common/uSendEmailServiceHelper.h"

#include "Common/qmUtils.h"
#include "Common/uMessagingServices.h"
#include "Common/uQuorvelEmail.h"
#include "memtable/kbmMemTable.h"

TSendEmailServiceHelper::TSendEmailServiceHelper()
{
    Claim(this);
}

TSendEmailServiceHelper::~TSendEmailServiceHelper()
{
    Release(this);
}

bool TSendEmailServiceHelper::SendEmailRecord(TQuorvelEmail* AEmail, QString& AError)
{
    AError.clear();
    try {
        AEmail->PostPending();
        const QVariantList reply = Call(QString::fromLatin1(MAILER_SERVICE_NAME), QString(), QStringLiteral("QUORVEL_EMAIL"),
                                        {AEmail->Table()->SaveToVariant(), AEmail->Attachment()->Table()->SaveToVariant()})
                                       .toList();
        if (reply.value(0).toString() == QLatin1String("OK"))
            return true;
        AError = reply.value(1).toString();
        return false;
    } catch (const std::exception& e) {
        AError = ExceptionMessage(e);
        return false;
    }
}

bool TSendEmailServiceHelper::SendEmail(const QString& AFrom, const QString& ATo, const QString& ASubject, const QString& AContent,
                                        bool, const QString& AAttachmentFileName, const QString& ACC, const QString& ABCC,
                                        const QString& AFurtherFileName, const QString& ASourceType)
{
    TQuorvelEmail email;
    email.SetFrom(AFrom);
    email.SetTo(ATo);
    email.SetSubject(ASubject);
    email.SetCC(ACC);
    email.SetBCC(ABCC);
    email.SetPlainContent(AContent);
    if (!AAttachmentFileName.isEmpty())
        email.AddAttachment(AAttachmentFileName);
    if (!AFurtherFileName.isEmpty())
        email.AddAttachmentFileName(AFurtherFileName);
    email.SetSourceType(ASourceType);
    QString error;
    return SendEmailServiceHelper()->SendEmailRecord(&email, error);
}

bool TSendEmailServiceHelper::SendWebBookingEmail(const TBookingEmail& AEmail, QString& AMessage)
{
    const QVariantList args{AEmail.BookingNo,    AEmail.Accepted,  QString(),         AEmail.Recipient, AEmail.BodyText,
                            AEmail.BlindCopy,    AEmail.SiteId,    AEmail.WebBooking, AEmail.Sender,    AEmail.SubjectTemplate,
                            AEmail.BodyTemplate, AEmail.BookingNo, QStringLiteral("BOOKING")};
    const QVariantList reply = Call(QStringLiteral("SendWebBookingEmail"), QString(), QString(), args).toList();
    AMessage = reply.value(1).toString();
    return reply.value(0).toString() == QLatin1String("OK");
}

TSendEmailServiceHelper* SendEmailServiceHelper()
{
    return TSendEmailServiceHelper::GetInstance();
}
