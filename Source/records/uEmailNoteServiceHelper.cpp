/*
 * Sends a note by e-mail through a server call. EmailNote packs its arguments into one value list,
 * makes the call and turns the reply into a bool plus an error text. The constructor claims the
 * shared instance that EmailNoteServiceHelper() hands out, and the destructor releases it.
 */
#include "uEmailNoteServiceHelper.h"

#include "contracts/MailerContract.h"

TEmailNoteServiceHelper::TEmailNoteServiceHelper()
{
    Claim(this);
}

TEmailNoteServiceHelper::~TEmailNoteServiceHelper()
{
    Release(this);
}

bool TEmailNoteServiceHelper::EmailNote(const QString& ANoteKey, const QString& AToAddress, QString& AErrorMessage,
                                        bool AIncludeAttachments, bool ABccRentalCompany, bool AOption4, bool AOption6,
                                        const QString& ASubject, const QString& ABody, const QString& AFromAddress)
{
    AErrorMessage.clear();
    namespace Note = MailerContract::NoteEmail;
    using V = Note::Value;
    using Reply = MailerContract::Reply;
    const QVariantList values = Packed<V>({{V::NoteKey, ANoteKey},
                                           {V::ToAddress, AToAddress},
                                           {V::IncludeAttachments, AIncludeAttachments},
                                           {V::BccRentalCompany, ABccRentalCompany},
                                           {V::Option4, AOption4},
                                           {V::Subject, ASubject},
                                           {V::Option6, AOption6},
                                           {V::Body, ABody},
                                           {V::FromAddress, AFromAddress}});
    // QVariant(values) wraps the whole list as a single argument, so the call carries one list and
    // not nine separate arguments.
    const QVariantList reply = Call(Note::Call, Packed<Note::Arg>({{Note::Arg::Values, QVariant(values)}})).toList();
    if (At(reply, Reply::Status).toString().compare(QLatin1String(MailerContract::StatusOk), Qt::CaseInsensitive) == 0)
        return true;
    // From here the result is false and AErrorMessage ends up non-empty, so a caller can show it
    // unchecked. An exception from Call is not caught and reaches the caller instead.
    AErrorMessage = At(reply, Reply::Message).toString();
    // A reply without a reason still says the note was not sent.
    if (AErrorMessage.isEmpty())
        AErrorMessage = QStringLiteral("The note e-mail was not sent");
    return false;
}

TEmailNoteServiceHelper* EmailNoteServiceHelper()
{
    return TEmailNoteServiceHelper::GetInstance();
}
