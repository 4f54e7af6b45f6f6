#pragma once

#include "contracts/ServiceContract.h"

// The server's e-mail services (empty version): one e-mail of the client's tables, a booking's
// e-mail from its templates, and a note.
namespace MailerContract {

inline constexpr char StatusOk[] = "OK";
inline constexpr char StatusFailed[] = "ERROR";
// Every e-mail service answers [status, message].
enum class Reply { Status, Message, Count };

// The e-mail table's row and its attachment table, each a dataset stream.
namespace Email {
inline constexpr TServiceFunction Call{"QUORVEL_MAILER_SERVICE", "QUORVEL_EMAIL"};
enum class Arg { Email, Attachments, Count };
inline QVariantList Args(const QVariant& AEmail, const QVariant& AAttachments)
{
    return Packed<Arg>({{Arg::Email, AEmail}, {Arg::Attachments, AAttachments}});
}
} // namespace Email

// "SendWebBookingEmail" (empty version and function): a booking's quote or confirmation
// e-mailed from its templates; every argument is sent. The message names the subject sent.
namespace WebBookingEmail {
inline constexpr TServiceFunction Call{"SendWebBookingEmail", ""};
enum class Arg {
    BookingNo,
    Accepted,
    Unused,
    Recipient,
    BodyText,
    BlindCopy,
    SiteId,
    WebBooking,
    Sender,
    SubjectTemplate,
    BodyTemplate,
    EntityKey,
    EntityType,
    Count
};
} // namespace WebBookingEmail

// "EMAIL_NOTE_SERVICE" (empty version and function): a note e-mailed, its attachments too
// when asked; the values travel as one list, the only argument. [StatusOk] when sent.
namespace NoteEmail {
inline constexpr TServiceFunction Call{"EMAIL_NOTE_SERVICE", ""};
enum class Arg { Values, Count };
enum class Value {
    NoteKey,
    ToAddress,
    IncludeAttachments,
    BccRentalCompany,
    Option4,
    Subject,
    Option6,
    Body,
    FromAddress,
    Count
};
} // namespace NoteEmail

} // namespace MailerContract
