#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uServiceHelperSingleton.h"

class TQuorvelEmail;

VCL_DECLARE_EXCEPTION(ESendEmailServiceHelper, EQuorvelServiceHelper)

// The one client-side way to send e-mail: through the server's mailer service
// ("QUORVEL_MAILER_SERVICE", "QUORVEL_EMAIL").
class TSendEmailServiceHelper : public TQuorvelServiceHelper,
                                public TServiceHelperSingleton<TSendEmailServiceHelper, ESendEmailServiceHelper>
{
    Q_OBJECT
public:
    TSendEmailServiceHelper();
    ~TSendEmailServiceHelper() override;

    // True when the server answers "OK"; otherwise AError holds its message or the failure's.
    // Never raises.
    bool SendEmailRecord(TQuorvelEmail* AEmail, QString& AError);
    // A plain-text e-mail; "File does not exist: <name>" for a missing attachment, before
    // anything is sent. The flag is not used; AFurtherFileName is kept with the record only.
    // When it fails, AError (if given) holds the mailer's reason, as SendEmailRecord gives it.
    bool SendEmail(const QString& AFrom, const QString& ATo, const QString& ASubject, const QString& AContent,
                   bool AFlag, const QString& AAttachmentFileName, const QString& ACC, const QString& ABCC,
                   const QString& AFurtherFileName, const QString& ASourceType, QString* AError = nullptr);

    // A booking's e-mail rendered by the server from the named templates ("SendWebBookingEmail").
    struct TBookingEmail
    {
        QString BookingNo, Recipient, BodyText, SiteId, Sender, SubjectTemplate, BodyTemplate;
        bool Accepted = true;
        bool BlindCopy = false;
        bool WebBooking = false;
    };
    // True when the server answers "OK"; AMessage holds the server's message either way.
    bool SendWebBookingEmail(const TBookingEmail& AEmail, QString& AMessage);
};

TSendEmailServiceHelper* SendEmailServiceHelper();
