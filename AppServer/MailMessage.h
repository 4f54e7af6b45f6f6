#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A mailbox of an address header: the address and its display name.
struct TMailbox
{
    QString Name;
    QString Address;
};

struct TMailAttachment
{
    QString Name; // shown to the recipient; any folder is dropped
    QByteArray Data;
};

// One e-mail as the mailer service receives it, written out as an RFC 5322 / MIME message.
class TMailMessage
{
public:
    TMailbox From;
    QList<TMailbox> To;
    QList<TMailbox> Cc;
    QList<TMailbox> Bcc;
    QString Subject;
    QString Content;
    bool Html = false;
    QList<TMailAttachment> Attachments;

    // Addresses separated by "," or ";", each "address" or "Name <address>". Raises
    // Exception "Invalid e-mail address: %s" for one that could change the message's
    // headers or the relay's commands.
    static QList<TMailbox> ParseAddressList(const QString& AText);
    static TMailbox ParseMailbox(const QString& AText);
    // A mailbox from a display name and an address held apart (stored company details, a
    // sender's name); raises as ParseMailbox for an address or a name with a line break.
    static TMailbox MakeMailbox(const QString& AName, const QString& AAddress);
    static bool IsValidAddress(const QString& AAddress);
    static bool IsValidName(const QString& AName);
    // A text as a file name: characters that a Windows or POSIX file name cannot hold become "_".
    static QString FileNameFrom(const QString& AText);

    // Every envelope recipient: To, Cc and Bcc.
    QStringList Recipients() const;
    // Exception when there is no sender or no recipient, or a mailbox is not one address.
    void Validate() const;
    // CR LF lines; with AWithBcc the blind copies are kept in a Bcc header (for a stored copy).
    QByteArray Compose(bool AWithBcc = false) const;

    // A header text as one line, RFC 2047 encoded when it is not plain ASCII.
    static QByteArray EncodeHeaderText(const QString& AText);
    // The file name part of a name that may carry a Windows or POSIX folder.
    static QString BareFileName(const QString& AName);
};
