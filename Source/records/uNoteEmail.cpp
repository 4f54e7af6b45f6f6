/*
 * Takes a note from address lookup to sent e-mail. EmailNote proposes a recipient from the note's
 * entity, lets the user edit the message, asks about attachments, sends through
 * EmailNoteServiceHelper() and, if wanted, stores the address. QuerySuffix picks both the lookup
 * and the update query, so the two cover the same entity kinds.
 */
#include "uNoteEmail.h"

#include "UfrmChooseEMail.h"
#include "uEmailNoteServiceHelper.h"
#include "uNote.h"
#include "uNotesManager.h"

#include "ClientCommon/uEmailClientConfigGroup.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/clients/uFileAttachment.h"
#include "Source/clients/uHireCompanySender.h"
#include "Source/controls/uQuorvelMessage.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

#include <memory>

TNoteEmail* TNoteEmail::GetInstance()
{
    static TNoteEmail instance;
    return &instance;
}

QString TNoteEmail::QuerySuffix(int AEntityKind)
{
    switch (AEntityKind) {
    case nekBooking: return QStringLiteral("Booking");
    case nekClient: return QStringLiteral("Client");
    // Credits share the invoice queries: nekCredit leads to
    // "TNotes_dmCustom.FindNoteEntityClientEmailAddress.Invoice". Vehicles and unknown kinds get
    // an empty suffix, which both callers take as having no address.
    case nekInvoice:
    case nekCredit: return QStringLiteral("Invoice");
    default: return QString();
    }
}

void TNoteEmail::FindNoteEntityEmailAddress(int AEntityKind, const QString& AEntityKey, bool& ACanStore,
                                            QString& AAddress)
{
    // Cleared up front, so the address stays empty when the kind has no query, no row is found or
    // the column is missing.
    AAddress.clear();
    const QString suffix = QuerySuffix(AEntityKind);
    ACanStore = !suffix.isEmpty();
    if (!ACanStore)
        return;
    std::unique_ptr<TMWClientQuery> query(QuorvelDataLayer()->CreateQuery(
        nullptr, QStringLiteral("TNotes_dmCustom.FindNoteEntityClientEmailAddress.") + suffix));
    QuorvelDataLayer()->OpenQuery(query.get(), {AEntityKey}, true, 0);
    if (!query->IsEmpty())
        if (TField* field = query->FindField(QStringLiteral("EMail")))
            AAddress = field->AsString();
}

void TNoteEmail::UpdateNoteEntityEmailAddress(int AEntityKind, const QString& AAddress, const QString& AEntityKey)
{
    const QString suffix = QuerySuffix(AEntityKind);
    if (suffix.isEmpty())
        return;
    std::unique_ptr<TMWClientQuery> query(QuorvelDataLayer()->CreateQuery(
        nullptr, QStringLiteral("TNotes_dmCustom.UpdateNoteEntityClientEmailAddress.") + suffix));
    // The values carry no names here, so their order matters: address first, then entity key.
    QuorvelDataLayer()->ExecQuery(query.get(), {AAddress, AEntityKey}, true, 0);
}

void TNoteEmail::EmailNote(TNote* ANote)
{
    // Without a loaded note it returns silently.
    if (!ANote || !ANote->IsActive() || ANote->IsEmpty())
        return;
    const QString noteKey = ANote->GetFieldAsString(ANote->GetKeyFieldName());
    const int kind = ANote->GetEntityKind();
    const QString entityKey = ANote->GetEntityKey();
    bool canStore = false;
    QString to;
    FindNoteEntityEmailAddress(kind, entityKey, canStore, to);
    QString body;
    TNotesManager::GetInstance()->GetNoteEmailText(noteKey, body);
    TEmailClientConfigGroup* email = QuorvelAppClientConfigManager()->EmailClientConfigGroup();
    QString subject = email->GetNoteDefaultSubject();
    QString from = HireCompanySenderAddress();
    bool bcc = email->GetEmailBCCRentalCompany();
    bool store = false;
    // The dialog starts from the values gathered above, and the user's choices are used from the
    // same variables afterwards. False ends the process before anything is sent or stored.
    if (!TfrmChooseEMail::Execute(from, to, store, subject, body, bcc, canStore, true, true))
        return;
    bool attachments = false;
    // The question is asked just for notes that have attachments; otherwise the flag stays false.
    if (FileAttachmentManager()->ItemHasAttachments(noteKey, QStringLiteral("NOTE")))
        attachments = TQuorvelMessage::MessageDlg(QStringLiteral("Would you like to include attachments in email?"),
                                                  mtConfirmation, {mbYes, mbNo})
                      == mrYes;
    QString error;
    // The two literal true values are AOption4 and AOption6.
    if (!EmailNoteServiceHelper()->EmailNote(noteKey, to, error, attachments, bcc, true, true, subject, body, from)) {
        TQuorvelMessage::MessageDlg(error, mtError, {mbOK});
        return;
    }
    // Only an address a message reached is kept on the record.
    if (store)
        UpdateNoteEntityEmailAddress(kind, to, entityKey);
    TQuorvelMessage::MessageDlg(QStringLiteral("EMail sent to ") + to, mtConfirmation, {mbOK});
}
