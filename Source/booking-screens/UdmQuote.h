#pragma once

#include <QString>

#include <functional>
#include <memory>

class TMWClientQuery;

// E-mails a booking's quote (or a web booking's acceptance or rejection) to its client: an
// authorised user, the client's address, the sender and templates, the template e-mail
// dialog, the server's rendering and sending, and a note on the booking.
class TdmQuote
{
public:
    TdmQuote();
    ~TdmQuote();

    // Empty when the client has none.
    QString GetClientEmail(const QString& AClientNo);
    void SetClientEmail(const QString& AClientNo, const QString& AAddress);
    // True when the e-mail was sent; every refusal is shown and answers false.
    bool SendBookingEmail(const QString& ABookingNo, bool AAccepted, bool AWebBooking);

    // The sender: the signed-in site's address when EMAIL_FROM_SITE_EMAIL_ADDRESS is on and the
    // site has one, else the setting of the kind of e-mail.
    static QString SenderAddress(bool AWebBooking);
    // The template types of the kind of e-mail.
    static void TemplateTypes(bool AAccepted, bool AWebBooking, QString& ASubject, QString& ABody);
    // The configured template keys of the kind of e-mail; '' stands for the type's default text.
    static void Templates(bool AAccepted, bool AWebBooking, QString& ASubject, QString& ABody);

    // The id of the user who sends: the remembered re-entered user while valid, else one asked
    // for (the rights module's); empty when none is authorised.
    std::function<QString()> AuthorisedUserId;

private:
    std::unique_ptr<TMWClientQuery> m_details;
    std::unique_ptr<TMWClientQuery> m_clientEmail;
};
