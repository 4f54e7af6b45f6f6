#include "uEmailNoteServiceHelper.h"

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
    const QVariantList values{ANoteKey, AToAddress, AIncludeAttachments, ABccRentalCompany, AOption4, ASubject, AOption6, ABody,
                              AFromAddress};
    const QVariantList reply = Call(QStringLiteral("EMAIL_NOTE_SERVICE"), QString(), QString(), {QVariant(values)}).toList();
    if (reply.value(0).toString().toLower() == QLatin1String("ok"))
        return true;
    AErrorMessage = reply.value(1).toString();
    // A reply without a reason still says the note was not sent.
    if (AErrorMessage.isEmpty())
        AErrorMessage = QStringLiteral("The note e-mail was not sent");
    return false;
}

TEmailNoteServiceHelper* EmailNoteServiceHelper()
{
    return TEmailNoteServiceHelper::GetInstance();
}
