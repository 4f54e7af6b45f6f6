/*
 * E-mails a note kept in notes_history, with its files on request, through the server's mail
 * delivery. EmailNote works inside one try block: a missing note, an unusable value or a lost file
 * is raised as an Exception and becomes the failure reply. The helpers read loosely typed flags,
 * pick one setting out of a result set and fetch file bytes from storage_object. The message is
 * filled completely before Validate, and Deliver comes last, so a failure in gathering the parts
 * sends nothing.
 */
#include "AppServer/NoteEmailServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/MailDelivery.h"
#include "AppServer/MailMessage.h"
#include "AppServer/MailerServices.h"
#include "contracts/MailerContract.h"
#include "vcl/Exceptions.h"

#include <QUrl>

namespace {

// Takes a switch as a native value or as text. Null is false; "True", "1" and "-1" are true; "yes"
// is false, because toInt gives 0 for text that is not a number.
bool Flag(const QVariant& AValue)
{
    if (!AValue.isValid() || AValue.isNull())
        return false;
    if (AValue.typeId() == QMetaType::QString) {
        const QString t = AValue.toString().trimmed();
        return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t.toInt() != 0;
    }
    return AValue.toBool();
}

// A blank first row does not hide a filled later one; with no filled row the result is empty,
// which the callers take as not configured.
QString FirstText(const TResultSet& ARows)
{
    for (const QVariantList& row : ARows.Rows)
        if (!row.value(0).toString().trimmed().isEmpty())
            return row.value(0).toString().trimmed();
    return QString();
}

// The stored object a public storage address names ("…/public/<container>/<object>").
QByteArray StoredObject(TServerDatabase& ADatabase, QSqlDatabase& ADb, const QString& AUrl)
{
    const QString path = QUrl(AUrl).path();
    const qsizetype at = path.indexOf(QLatin1String("/public/"));
    // An empty address ends here too, and the caller treats the empty result as a file not found.
    if (at < 0)
        return QByteArray();
    // The 8 is the length of "/public/". From "/public/notes/2024/a.pdf" this leaves
    // "notes/2024/a.pdf": the container is "notes" and the object "2024/a.pdf", since the second
    // section call keeps the later slashes.
    const QString rest = path.mid(at + 8);
    const TResultSet rs = ADatabase.RunNative(
        ADb, QStringLiteral("SELECT object_data FROM storage_object WHERE container_name = ? AND object_name = ?"),
        {rest.section(u'/', 0, 0), rest.section(u'/', 1)});
    return rs.Rows.isEmpty() ? QByteArray() : rs.Rows[0].value(0).toByteArray();
}

QVariant EmailNote(TServiceContext& ctx, const QVariantList& args)
{
    namespace Note = MailerContract::NoteEmail;
    using V = Note::Value;
    using Reply = MailerContract::Reply;
    // The values may come wrapped in one array or as the argument list itself; only a single
    // argument of list type is unwrapped.
    const QVariantList values =
        args.size() == 1 && args[0].typeId() == QMetaType::QVariantList ? At(args, Note::Arg::Values).toList() : args;
    try {
        if (!Complete<V>(values))
            throw Exception(QStringLiteral("EMAIL_NOTE_SERVICE expects nine values"));
        TServerDatabase& db = ctx.Server.Database();
        const QString noteKey = At(values, V::NoteKey).toString();
        // The key must name a stored note, since the same key selects the attachments further
        // down.
        if (db.RunNative(ctx.Db, QStringLiteral("SELECT 1 FROM notes_history WHERE notes_history_pkey = ?"), {noteKey})
                .Rows.isEmpty())
            throw Exception(QStringLiteral("Note \"%1\" not found").arg(noteKey));
        QString from = At(values, V::FromAddress).toString().trimmed();
        // The caller's sender wins and the configured default is read only when it is blank. If
        // both are blank, From stays as TMailMessage made it.
        if (from.isEmpty())
            from = FirstText(db.RunNative(
                ctx.Db, QStringLiteral("SELECT configuration_value FROM configuration WHERE configuration_name = ?"),
                {QStringLiteral("EMAIL_DEFAULT_FROM_EMAIL_ADDRESS")}));
        TMailMessage message;
        if (!from.isEmpty())
            message.From = TMailMessage::ParseMailbox(from);
        message.To = TMailMessage::ParseAddressList(At(values, V::ToAddress).toString());
        // A company without an e-mail address just loses its blind copy; the note still goes out.
        if (Flag(At(values, V::BccRentalCompany))) {
            const QString company = FirstText(
                db.RunNative(ctx.Db, QStringLiteral("SELECT COMPANY_EMAIL_ADDRESS FROM COMPANY_DETAILS"), {}));
            if (!company.isEmpty())
                message.Bcc = TMailMessage::ParseAddressList(company);
        }
        message.Subject = At(values, V::Subject).toString();
        message.Content = At(values, V::Body).toString();
        if (Flag(At(values, V::IncludeAttachments))) {
            const TResultSet files = db.RunNative(
                ctx.Db,
                QStringLiteral(
                    "SELECT FILE_ATTACHMENT_NAME, FILE_ATTACHMENT_BLOB, FILE_ATTACHMENT_URL FROM FILE_ATTACHMENT "
                    "WHERE RELATED_ITEM_ID = ? AND RELATED_ITEM_TYPE = 'NOTE' ORDER BY FILE_ATTACHMENT_NAME"),
                {noteKey});
            for (const QVariantList& file : files.Rows) {
                // Bytes in the attachment row come first and the storage address is tried only
                // when they are empty. A file of zero length therefore counts as not found and
                // stops the whole message.
                QByteArray data = file.value(1).toByteArray();
                if (data.isEmpty())
                    data = StoredObject(db, ctx.Db, file.value(2).toString());
                // A file that cannot be found is not silently left out of the message.
                if (data.isEmpty())
                    throw Exception(QStringLiteral("Attachment \"%1\" not found").arg(file.value(0).toString()));
                message.Attachments.append({TMailMessage::BareFileName(file.value(0).toString()), data});
            }
        }
        message.Validate();
        const QString where = TMailDelivery(ServerMailDelivery(ctx.Server)).Deliver(message);
        qInfo("Note %s e-mailed by user %s, delivered to %s", qPrintable(noteKey), qPrintable(ctx.User),
              qPrintable(where));
        return QVariantList{QLatin1String(MailerContract::StatusOk)};
    } catch (const Exception& e) {
        // Only Exception and its descendants become a reply; anything else thrown passes on to the
        // code that called the service.
        qWarning("Note e-mail of user %s not sent: %s", qPrintable(ctx.User), qPrintable(e.Message()));
        return Packed<Reply>(
            {{Reply::Status, QLatin1String(MailerContract::StatusFailed)}, {Reply::Message, e.Message()}});
    }
}

} // namespace

void RegisterNoteEmailServices(TAppServer& AServer)
{
    AServer.Services().Register(MailerContract::NoteEmail::Call, EmailNote,
                                TServiceRight::AnyOf({QStringLiteral("@daily")}));
}
