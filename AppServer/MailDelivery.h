#pragma once

#include <QString>

class TMailMessage;

// Where the mailer service's messages go: an SMTP relay when one is configured, otherwise
// an outbox folder where each message is written as one .eml file.
struct TMailDeliveryOptions
{
    QString SmtpUrl; // smtp://host:port (STARTTLS when offered) or smtps://host:port
    QString SmtpUser;
    QString SmtpPasswordFile; // the relay's password, read when a message is sent
    QString Outbox;
    int TimeoutMs = 15000; // below the clients' request time-out
};

class TMailDelivery
{
public:
    explicit TMailDelivery(const TMailDeliveryOptions& AOptions) : m_options(AOptions) {}

    // Sends or stores the message; raises Exception with the reason when it cannot. The
    // result names where it went (the relay's host, or the outbox file).
    QString Deliver(const TMailMessage& AMessage) const;

    const TMailDeliveryOptions& Options() const { return m_options; }

private:
    QString SendToRelay(const TMailMessage& AMessage) const;
    QString WriteToOutbox(const TMailMessage& AMessage) const;

    TMailDeliveryOptions m_options;
};
