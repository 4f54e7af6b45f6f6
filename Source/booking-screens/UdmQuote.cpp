/*
 * Sends a booking's e-mail in one pass through SendBookingEmail: it authorises a user, loads the
 * quote details, lets the user edit the prepared request in the template dialog, has the server
 * send it and files a note on the booking. Each step depends on the one before, and a refusal ends
 * the pass with a message, except when the dialog is cancelled, which ends it silently. The kind
 * of e-mail, general or web booking accepted or rejected, decides the sender, the template types
 * and the template keys.
 */
#include "Source/booking-screens/UdmQuote.h"

#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uEmailClientConfigGroup.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/uQVExceptions.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uSharedConfig.h"
#include "Common/uWebBookingsConfigGroup.h"
#include "Common/uSendEmailServiceHelper.h"
#include "Source/booking-screens/ITemplateEmailDialog.h"
#include "Source/clients/uHireCompanySender.h"
#include "Source/records/uNote.h"
#include "Source/records/uNotesManager.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/FieldAccess.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "vcl/Variants.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

namespace {

// Creates the named query, opens it with its single parameter and hands ownership to the caller.
std::unique_ptr<TMWClientQuery> Opened(const QString& AQuery, const QString& AParam)
{
    std::unique_ptr<TMWClientQuery> query(QuorvelDataLayer()->CreateQuery(nullptr, AQuery));
    QuorvelDataLayer()->OpenQuery(query.get(), {AParam}, true, 0);
    return query;
}

} // namespace

// The user lookup is a replaceable public function; this default asks the rights module for the
// "Send Quote Email" right. No rights module and no authorised user both give an empty id, which
// SendBookingEmail treats as a refusal.
TdmQuote::TdmQuote()
    : AuthorisedUserId([] {
          TdmSecurity* security = GetSecurity();
          const TIntf<IUser> user =
              security ? security->GetAuthorisedUser(QStringLiteral("Send Quote Email")) : TIntf<IUser>();
          return user ? user->GetId() : QString();
      })
{}
TdmQuote::~TdmQuote() = default;

QString TdmQuote::GetClientEmail(const QString& AClientNo)
{
    // The opened row is kept in the member so that SetClientEmail can write to it without reading
    // the same client again.
    m_clientEmail = Opened(QStringLiteral("TdmQuote.ClientEmail"), AClientNo);
    return FieldText(m_clientEmail.get(), "EMail").trimmed();
}

void TdmQuote::SetClientEmail(const QString& AClientNo, const QString& AAddress)
{
    // The kept row is reused only when it belongs to this client. After GetClientEmail for client
    // 100, storing an address for client 200 opens a new row, so the address cannot land on client
    // 100.
    if (!m_clientEmail || FieldText(m_clientEmail.get(), "Client No").trimmed() != AClientNo.trimmed())
        m_clientEmail = Opened(QStringLiteral("TdmQuote.ClientEmail"), AClientNo);
    if (m_clientEmail->IsEmpty())
        throw EQVException(QStringLiteral("Client %1 not found").arg(AClientNo));
    m_clientEmail->Edit();
    m_clientEmail->FieldByName(QStringLiteral("EMail"))->SetAsString(AAddress);
    m_clientEmail->Post();
    QuorvelDataLayer()->ResolveDatasets({m_clientEmail.get()});
}

QString TdmQuote::SenderAddress(bool AWebBooking)
{
    if (!AWebBooking)
        return HireCompanySenderAddress();
    QString address;
    TGlobalCC* cache = GlobalCC();
    TkbmMemTable* sites = cache ? cache->mtSite : nullptr;
    // The site's own address needs the setting switched on and an open site cache that has the
    // address field. If one of these is missing, or the address is blank, the configured web
    // booking sender is used.
    if (QuorvelConfigManager()->BookingConfigGroup()->GetEmailFromSiteEmailAddress() && sites && sites->Active()
        && sites->FindField(QStringLiteral("EMAIL_ADDRESS")))
        address = VarToStr(sites->Lookup(QStringLiteral("Site ID"), QuorvelApplication()->GetCurrentSiteID(),
                                         QStringLiteral("EMAIL_ADDRESS")))
                      .trimmed();
    return address.isEmpty()
               ? QuorvelAppClientConfigManager()->EmailClientConfigGroup()->GetEmailWebBookingsFromEmailAddress()
               : address;
}

void TdmQuote::TemplateTypes(bool AAccepted, bool AWebBooking, QString& ASubject, QString& ABody)
{
    // Acceptance matters only for web bookings. An accepted one gives ACCEPT_WEB_BOOKING for the
    // body and ACCEPT_WEB_BOOKING_SUBJECT for the subject; a general booking gives GENERAL_BOOKING
    // whatever AAccepted says.
    ABody = !AWebBooking ? QStringLiteral("GENERAL_BOOKING")
            : AAccepted  ? QStringLiteral("ACCEPT_WEB_BOOKING")
                         : QStringLiteral("REJECT_WEB_BOOKING");
    ASubject = ABody + QStringLiteral("_SUBJECT");
}

void TdmQuote::Templates(bool AAccepted, bool AWebBooking, QString& ASubject, QString& ABody)
{
    if (!AWebBooking) {
        const TSharedConfigGroup* shared = QuorvelConfigManager()->SharedConfigGroup();
        ASubject = shared->GetGeneralBookingEmailSubjectTemplateID();
        ABody = shared->GetGeneralBookingEmailTemplateID();
        return;
    }
    const TWebBookingsConfigGroup* web = QuorvelConfigManager()->WebBookingsConfigGroup();
    ASubject = AAccepted ? web->GetWebBookingsAcceptBookingEmailSubjectTemplateID()
                         : web->GetWebBookingsRejectBookingEmailSubjectTemplateID();
    ABody = AAccepted ? web->GetWebBookingsAcceptBookingEmailTemplateID() : web->GetWebBookingsRejectBookingEmailTemplateID();
}

bool TdmQuote::SendBookingEmail(const QString& ABookingNo, bool AAccepted, bool AWebBooking)
{
    // The user is settled before anything is loaded, and the same id later signs the note.
    const QString userId = AuthorisedUserId();
    if (userId.isEmpty()) {
        MessageDlg(QStringLiteral("Invalid password"), mtError, {mbOK});
        return false;
    }
    m_details = Opened(QStringLiteral("TdmQuote.QuoteDetails"), ABookingNo);
    const QString clientNo = FieldText(m_details.get(), "Client No").trimmed();
    if (clientNo.isEmpty()) {
        MessageDlg(QStringLiteral("Cannot Email. You need to choose a Client first."), mtError, {mbOK});
        return false;
    }
    ITemplateEmailDialog::TRequest request;
    request.Recipient = FieldText(m_details.get(), "EMail").trimmed();
    request.Sender = SenderAddress(AWebBooking);
    TemplateTypes(AAccepted, AWebBooking, request.SubjectType, request.BodyType);
    Templates(AAccepted, AWebBooking, request.SubjectTemplate, request.BodyTemplate);
    request.BlindCopy = QuorvelAppClientConfigManager()->EmailClientConfigGroup()->GetEmailBCCRentalCompany();
    request.StoreEnabled = true;
    // The store option starts ticked when the client has no address, so that one typed in the
    // dialog is kept for next time.
    request.Store = request.Recipient.isEmpty();
    if (!TUIManagerRegistry::Require<ITemplateEmailDialog>()->ShowSendTemplateEmail(request))
        return false;
    request.Recipient = request.Recipient.trimmed();
    // Storing does not depend on sending: the address is written to the client before the e-mail
    // goes to the server, so it stays even if sending fails.
    if (request.Store)
        SetClientEmail(clientNo, request.Recipient);
    if (request.Recipient.isEmpty()) {
        MessageDlg(QStringLiteral("Cannot Email. The Client does not have an Email address."), mtError, {mbOK});
        return false;
    }
    TSendEmailServiceHelper::TBookingEmail email;
    email.BookingNo = ABookingNo;
    email.Accepted = AAccepted;
    email.Recipient = request.Recipient;
    email.BodyText = request.BodyText;
    email.BlindCopy = request.BlindCopy;
    email.SiteId = QuorvelApplication()->GetCurrentSiteID();
    email.WebBooking = AWebBooking;
    email.Sender = request.Sender;
    email.SubjectTemplate = request.SubjectTemplate;
    email.BodyTemplate = request.BodyTemplate;
    // One text serves both outcomes: on failure it is shown to the user, on success it becomes the
    // second line of the note.
    QString message;
    if (!SendEmailServiceHelper()->SendWebBookingEmail(email, message)) {
        MessageDlg(QStringLiteral("There has been an issue sending the email %1").arg(message), mtError, {mbOK});
        return false;
    }
    MessageDlg(QStringLiteral("EMail sent to ") + request.Recipient, mtInformation, {mbOK});
    // The note is written only after the server has reported success, so a failed attempt leaves
    // none. The returned note is owned here and carries the authorised user's id rather than
    // whatever InsertNote gave it.
    std::unique_ptr<TNote> note(TNotesManager::GetInstance()->InsertNote(
        QStringLiteral("EMail sent to ") + request.Recipient + QStringLiteral("\r\n") + message, ABookingNo,
        QStringLiteral("Booking"), email.SiteId, false, QStringLiteral("EMAILQUOTE")));
    note->Edit();
    note->SetUserID(userId);
    note->Post();
    note->Save();
    return true;
}
