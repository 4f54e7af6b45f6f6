/*
 * Parses and checks mail addresses and writes a message out as MIME text with CR LF lines. Address
 * texts pass through ParseAddressList or MakeMailbox into ParseMailbox, which refuses what could
 * be read as a second header or command. Validate repeats the check on the filled mailboxes and
 * belongs before Compose, which does not check them itself. Compose builds the headers first, then
 * the body alone or a multipart with the attachments, with the contents in base64.
 */
#include "AppServer/MailMessage.h"

#include "vcl/Exceptions.h"

#include <QDateTime>
#include <QUuid>

namespace {

bool IsPlainAscii(const QString& AText)
{
    for (QChar c : AText)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

// A header value never spans lines: control characters become blanks.
QString OneLine(const QString& AText)
{
    QString s = AText;
    for (QChar& c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    return s;
}

// Cuts the base64 text into lines of 76 characters, which is the MIME limit and stands for 57
// bytes of data. 100 characters give lines of 76 and 24. The last line ends in CR LF too, so a
// boundary can follow directly; empty data gives no line at all.
QByteArray Base64Lines(const QByteArray& AData)
{
    const QByteArray b64 = AData.toBase64();
    QByteArray out;
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        out += b64.mid(i, 76);
        out += "\r\n";
    }
    return out;
}

// The name is always quoted or encoded, so that none of its commas, colons or brackets
// reads as another mailbox.
QByteArray MailboxHeader(const TMailbox& AMailbox)
{
    const QString plain = OneLine(AMailbox.Name);
    if (plain.trimmed().isEmpty())
        return AMailbox.Address.toLatin1();
    if (IsPlainAscii(plain)) {
        QString quoted = plain;
        // Backslashes are doubled first; the other way round, the ones put before the quotes would
        // be doubled as well.
        quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        return '"' + quoted.toLatin1() + "\" <" + AMailbox.Address.toLatin1() + '>';
    }
    // The address on a line of its own keeps the encoded words' line within its limit.
    return TMailMessage::EncodeHeaderText(plain) + "\r\n <" + AMailbox.Address.toLatin1() + '>';
}

QByteArray MailboxListHeader(const QList<TMailbox>& AList)
{
    QByteArrayList parts;
    for (const TMailbox& m : AList)
        parts << MailboxHeader(m);
    // The blank after the line break marks a continuation line; without it the next mailbox would
    // be read as a new header.
    return parts.join(",\r\n ");
}

QByteArray AttachmentNameParameters(const QString& AName)
{
    // The name ends up between quotes in a header, so control characters, quotes and backslashes
    // are replaced before it is used.
    QString name = TMailMessage::BareFileName(AName);
    for (QChar& c : name)
        if (c.unicode() < 0x20 || c == u'"' || c == u'\\' || c.unicode() == 0x7F)
            c = u'_';
    if (name.isEmpty())
        name = QStringLiteral("attachment");
    if (IsPlainAscii(name))
        return "; filename=\"" + name.toLatin1() + '"';
    // The extended form of the parameter carries its character set and percent-encodes the UTF-8
    // bytes, so a non-ASCII name still travels as ASCII.
    return "; filename*=UTF-8''" + name.toUtf8().toPercentEncoding();
}

} // namespace

TMailbox TMailMessage::ParseMailbox(const QString& AText)
{
    const QString text = AText.trimmed();
    auto refuse = [&text] { return Exception(QStringLiteral("Invalid e-mail address: %1").arg(OneLine(text))); };
    // A line break or a second bracket would put another command or header in the name.
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            throw refuse();
    TMailbox box;
    const qsizetype open = text.lastIndexOf(u'<');
    if (open >= 0 && text.endsWith(u'>')) {
        box.Address = text.mid(open + 1, text.size() - open - 2).trimmed();
        QString name = text.left(open).trimmed();
        if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
            name = name.mid(1, name.size() - 2);
        if (name.contains(u'<') || name.contains(u'>'))
            throw refuse();
        box.Name = name;
    } else {
        box.Address = text;
    }
    if (!IsValidAddress(box.Address))
        throw refuse();
    return box;
}

TMailbox TMailMessage::MakeMailbox(const QString& AName, const QString& AAddress)
{
    // The address may itself be of the form "Name <address>"; its name stays when AName is blank
    // and is replaced otherwise. An empty address raises.
    TMailbox box = ParseMailbox(AAddress);
    const QString name = AName.trimmed();
    if (!name.isEmpty()) {
        if (!IsValidName(name))
            throw Exception(QStringLiteral("Invalid e-mail address: %1 <%2>").arg(OneLine(name), box.Address));
        box.Name = name;
    }
    return box;
}

bool TMailMessage::IsValidAddress(const QString& AAddress)
{
    // Needs exactly one "@" with something on both sides: "a@b" passes, "a@" and "a@b@c" do not.
    // The characters refused below are those that separate or enclose mailboxes in a header or an
    // SMTP command.
    const qsizetype at = AAddress.indexOf(u'@');
    if (at <= 0 || at >= AAddress.size() - 1 || AAddress.indexOf(u'@', at + 1) >= 0 || !IsPlainAscii(AAddress))
        return false;
    for (QChar c : AAddress)
        if (c == u' ' || c == u'<' || c == u'>' || c == u',' || c == u';' || c == u'"' || c == u'\\' || c == u'('
            || c == u')' || c == u':')
            return false;
    return true;
}

bool TMailMessage::IsValidName(const QString& AName)
{
    // A tab is folded to a blank; any other control character could end the header.
    for (QChar c : AName)
        if ((c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F)
            return false;
    return true;
}

QString TMailMessage::FileNameFrom(const QString& AText)
{
    QString name = AText;
    for (QChar& c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = u'_';
    return name;
}

QList<TMailbox> TMailMessage::ParseAddressList(const QString& AText)
{
    QList<TMailbox> list;
    QString item;
    bool quoted = false;
    auto flush = [&] {
        // Blank entries are skipped, so doubled or trailing separators do no harm.
        if (!item.trimmed().isEmpty())
            list << ParseMailbox(item);
        item.clear();
    };
    for (QChar c : AText) {
        if (c == u'"')
            quoted = !quoted;
        if (!quoted && (c == u',' || c == u';'))
            flush();
        else
            item += c;
    }
    flush();
    return list;
}

QStringList TMailMessage::Recipients() const
{
    QStringList r;
    // Duplicates are kept: an address in both To and Cc is listed twice.
    for (const QList<TMailbox>* list : {&To, &Cc, &Bcc})
        for (const TMailbox& m : *list)
            r << m.Address;
    return r;
}

void TMailMessage::Validate() const
{
    if (From.Address.isEmpty())
        throw Exception(QStringLiteral("The e-mail has no sender"));
    if (Recipients().isEmpty())
        throw Exception(QStringLiteral("The e-mail has no recipient"));
    // Whatever filled the mailboxes, nothing that is not one address reaches the relay.
    for (const TMailbox& m : QList<TMailbox>{From} + To + Cc + Bcc)
        if (!IsValidAddress(m.Address) || !IsValidName(m.Name))
            throw Exception(QStringLiteral("Invalid e-mail address: %1 <%2>").arg(OneLine(m.Name), OneLine(m.Address)));
}

QByteArray TMailMessage::EncodeHeaderText(const QString& AText)
{
    const QString text = OneLine(AText);
    if (IsPlainAscii(text))
        return text.toLatin1();
    // Encoded words of at most 39 bytes each, split between characters: with "Subject: " in
    // front a line stays within the 76 characters allowed to lines holding encoded words.
    QByteArrayList words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is taken as one character, since half of it has no UTF-8 form of its
        // own.
        qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, n).toUtf8();
        // 39 bytes become 52 base64 characters and 64 with the 12 of the wrapping; "Subject: "
        // makes 73. A two-byte character after 38 bytes starts the next word, as a character must
        // not be split between words.
        if (chunk.size() + bytes.size() > 39) {
            words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
            chunk.clear();
        }
        chunk += bytes;
        i += n - 1;
    }
    if (!chunk.isEmpty())
        words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
    // Readers drop the white space between adjacent encoded words, so the folding adds no blank to
    // the text.
    return words.join("\r\n ");
}

QString TMailMessage::BareFileName(const QString& AName)
{
    // The later of the two kinds of slash counts. Without one the index is -1 and the whole name
    // is returned; a name that ends in a slash gives an empty text.
    const qsizetype slash = qMax(AName.lastIndexOf(u'/'), AName.lastIndexOf(u'\\'));
    return AName.mid(slash + 1);
}

QByteArray TMailMessage::Compose(bool AWithBcc) const
{
    QByteArray m;
    m += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    m += "From: " + MailboxHeader(From) + "\r\n";
    if (!To.isEmpty())
        m += "To: " + MailboxListHeader(To) + "\r\n";
    if (!Cc.isEmpty())
        m += "Cc: " + MailboxListHeader(Cc) + "\r\n";
    if (AWithBcc && !Bcc.isEmpty())
        m += "Bcc: " + MailboxListHeader(Bcc) + "\r\n";
    m += "Subject: " + EncodeHeaderText(Subject) + "\r\n";
    m += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@quorvel-server>\r\n";
    m += "MIME-Version: 1.0\r\n";
    const QByteArray bodyType = Html ? "text/html; charset=UTF-8" : "text/plain; charset=UTF-8";
    // Base64 keeps long lines, single dots and non-ASCII text of the content from clashing with
    // the mail protocol.
    const QByteArray body = Base64Lines(Content.toUtf8());
    if (Attachments.isEmpty()) {
        m += "Content-Type: " + bodyType + "\r\nContent-Transfer-Encoding: base64\r\n\r\n" + body;
        return m;
    }
    // "_" is not in the base64 alphabet, so the boundary cannot occur within an encoded part. Its
    // "=" is the reason for the quotes around it in the header.
    const QByteArray boundary = "=_qv_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    m += "--" + boundary + "\r\nContent-Type: " + bodyType + "\r\nContent-Transfer-Encoding: base64\r\n\r\n" + body;
    for (const TMailAttachment& a : Attachments) {
        const QByteArray params = AttachmentNameParameters(a.Name);
        m += "--" + boundary + "\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment" + params
             + "\r\nContent-Transfer-Encoding: base64\r\n\r\n" + Base64Lines(a.Data);
    }
    // The two closing dashes mark the end of the multipart; without them a reader may take the
    // message as cut short.
    m += "--" + boundary + "--\r\n";
    return m;
}
