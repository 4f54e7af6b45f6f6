/*
 * Handles bookings that pass through central reservations, and the traffic with the broker network
 * about suppliers and booking contacts. Sending, accepting and rejecting each save the booking
 * first and then let TBookingStatusUpdater write the new status, so the status change meets a
 * stored booking. A rejection also records who refused and why, and is given up when the user
 * backs out of the reasons window. Contact changes become data-sync rows through handlers that
 * AppendBookingContact attaches before it opens the contacts. The check-in test here joins the
 * site rule with the state of the interim bills.
 */
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uBookingRows.h"

#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uWexBrokerHTTP.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/uInvoiceScheduledEvent.h"
#include "Source/billing/uSchedule.h"
#include "Source/booking/IBookingScreens.h"
#include "Source/booking/uBooking.h"
#include "Source/booking/uBookingHistory.h"
#include "Source/booking/uBookingStatusUpdater.h"
#include "Source/booking/uCheckInSupport.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "middleware/mwClientQuery.h"

using namespace CheckInSupport;

namespace {

// Gives an empty site when no application object exists, so callers need no null check of their
// own.
QString CurrentSite()
{
    return QuorvelApplicationClass() ? QuorvelApplication()->GetCurrentSiteID() : QString();
}

// Without the global cache the answer is false, so the site is treated as an ordinary location.
bool ThisSiteIsCRes()
{
    TGlobalCC* cache = GlobalCC();
    return cache && cache->ThisSiteIsCRes();
}

} // namespace

// ---------------------------------------------------------------- central reservations

void TCSBOOKING::SendToCentralReservations()
{
    // The save comes before the test, so the booking is stored even when its status is not E and
    // no request goes out.
    SaveBooking();
    if (BookingText(QStringLiteral("CResAssignStatus")).trimmed() == QLatin1String("E"))
        TBookingStatusUpdater::SetStatusCentralPending(this, GetBookingNo(), GetBKVeh());
}

// Changes the field in the open booking and leaves the saving to the caller.
void TCSBOOKING::ResetCResStatusToEntered()
{
    CheckBookingOpen();
    TQuorvelDataLayer::SetFieldValue(qryBooking(), QStringLiteral("CResAssignStatus"), QStringLiteral("E"), false);
}

// A booking with no channel that is not for a retail client becomes accepted. One with a channel,
// or with the retail flag set, is cleared instead.
void TCSBOOKING::AcceptCResBooking()
{
    SaveBooking();
    if (BookingText(QStringLiteral("CHANNEL")).trimmed().isEmpty() && !BookingFlag(QStringLiteral("RetailClient")))
        TBookingStatusUpdater::SetStatusBookingCResAccepted(this, GetBookingNo(), GetBKVeh(), true);
    else
        TBookingStatusUpdater::SetStatusBookingCResCleared(this, GetBookingNo(), GetBKVeh());
}

// The reason is asked for before any status changes: AddCResAction throws when the user cancels,
// and the booking then keeps its status and gets no history entry. Without a channel the booking
// becomes centrally rejected, with one it becomes a rejected enquiry.
void TCSBOOKING::RejectCResBooking()
{
    SaveBooking();
    const QString bookingNo = GetBookingNo();
    AddCResAction(0, bookingNo, qryBooking()->FieldByName(QStringLiteral("CResAssignOrriginalTime"))->AsDateTime());
    if (BookingText(QStringLiteral("CHANNEL")).trimmed().isEmpty())
        TBookingStatusUpdater::SetStatusCentralRejected(this, bookingNo, GetBKVeh());
    else
        TBookingStatusUpdater::SetStatusEnquiryRejected(this, bookingNo, GetBKVeh());
    TBookingHistoryManager::GetInstance()->AddHistory(bookingNo, QStringLiteral("BOOKING_REJECTED"));
    SaveBooking();
}

// Adds one row that records the answer to an offer. The row is filled before the window opens and
// is posted and sent to the server after the user confirms. AMode is handed to the window
// unchanged.
void TCSBOOKING::AddCResAction(int AMode, const QString& ABookingNo, TDateTime AOfferedAt)
{
    qCresAction()->Close();
    qCresAction()->Open();
    qCresAction()->Append();
    qCresAction()->FieldByName(QStringLiteral("BOOKCRESID"))->SetAsString(GetNextID());
    // A booking never offered (no first offer time) has no offer moment.
    if (AOfferedAt.Value() != 0)
        qCresAction()->FieldByName(QStringLiteral("OFFERED_DT"))->SetAsDateTime(AOfferedAt);
    qCresAction()->FieldByName(QStringLiteral("REPLY_DT"))->SetAsDateTime(Clock());
    qCresAction()->FieldByName(QStringLiteral("BOOKING_NO"))->SetAsString(ABookingNo);
    qCresAction()->FieldByName(QStringLiteral("OFFERED_SITE"))->SetAsString(CurrentSite());
    QString userName;
    bool confirmed = false;
    // An exception from the window must not leave a half-filled row in insert state, so the row is
    // cancelled before the exception goes on to the caller.
    try {
        confirmed = TUIManagerRegistry::Require<IBookingScreens>()->ShowRejectionReasons(this, AMode, userName);
    } catch (...) {
        qCresAction()->Cancel();
        throw;
    }
    if (!confirmed) {
        qCresAction()->Cancel();
        // Thrown rather than returned, because RejectCResBooking has to stop before it sets the
        // rejected status.
        throw EQVException(QStringLiteral("Cancelled rejection"));
    }
    // The window works with the same booking object and may have posted the row already. It is put
    // back into edit state then, since a field cannot be written in browse state.
    if (qCresAction()->State() != dsInsert && qCresAction()->State() != dsEdit)
        qCresAction()->Edit();
    qCresAction()->FieldByName(QStringLiteral("ACTIONED_BY"))->SetAsString(userName);
    qCresAction()->Post();
    TResolveArray row{qCresAction()};
    QuorvelDataLayer()->ResolveDatasetArray(row);
}

// The result is true or an exception, so a caller learns the reason for a refusal from the
// exception text. The two refusals have different types: EQVException for the site rule and
// EBookingManager for open interim bills.
bool TCSBOOKING::CheckCResCheckInAllowed()
{
    CheckBookingOpen();
    if (GetIsCResBooking() && !BookingFlag(QStringLiteral("RetailClient")) && !ThisSiteIsCRes())
        throw EQVException(
            QStringLiteral("This is a Central Res. booking and can only be checked in at a Central Res. location"));
    if (!GetHasScheduledInvoicesAccepted())
        throw EBookingManager(
            QStringLiteral("There are still unaccepted Interim Bills for this booking. These must be Accepted/Rejected "
                           "for Check In to continue."));
    return true;
}

// An empty schedule has nothing to accept and counts as done. Otherwise one event without an
// invoice is enough for false.
bool TCSBOOKING::GetHasScheduledInvoicesAccepted()
{
    TSchedule* schedule = GetBillingSchedule();
    if (schedule->IsEmpty())
        return true;
    TInvoiceScheduledEvent events;
    events.LoadInvoiceScheduledEventsByScheduleID(schedule->GetPkey());
    for (events.First(); !events.Eof(); events.Next())
        if (!events.IsInvoiced())
            return false;
    return true;
}

// ---------------------------------------------------------------- booking contacts and the broker network

void TCSBOOKING::AttachBookingContactHandlers()
{
    // The handlers are set once for each booking object; later calls leave them as they are.
    if (m_contactHandlersAttached)
        return;
    m_contactHandlersAttached = true;
    // A new contact gets its own key and the booking number as soon as it is inserted, so it is
    // tied to the booking before the user types anything.
    qBookingContacts()->AfterInsert = [this](TDataSet* ADataSet) {
        ADataSet->FieldByName(QStringLiteral("BOOKING_CONTACT_ID"))->SetAsString(GetNextID());
        ADataSet->FieldByName(QStringLiteral("BOOKING_NO"))->SetAsString(GetBookingNo());
        NullToZeroInts(ADataSet);
    };
    // The sync key is the booking number and the contact id joined by a bar, for example B100|57.
    // Edits are passed on when this is the broker's system and the booking has a supplier.
    qBookingContacts()->AfterPost = [this](TDataSet* ADataSet) {
        if (BrokerSystem && !GetSupplierId().trimmed().isEmpty())
            AddDataSync(QStringLiteral("BROKER_BOOKING_CONTACT_EDIT"),
                        GetBookingNo() + QLatin1Char('|')
                            + ADataSet->FieldByName(QStringLiteral("BOOKING_CONTACT_ID"))->AsString());
    };
    // The id is kept here because the row is already gone when AfterDelete runs and needs it for
    // the sync key.
    qBookingContacts()->BeforeDelete = [this](TDataSet* ADataSet) {
        m_deletedContactId = ADataSet->FieldByName(QStringLiteral("BOOKING_CONTACT_ID"))->AsString();
    };
    qBookingContacts()->AfterDelete = [this](TDataSet*) {
        if (BrokerSystem)
            AddDataSync(QStringLiteral("BROKER_BOOKING_CONTACT_DELETE"),
                        GetBookingNo() + QLatin1Char('|') + m_deletedContactId);
    };
}

void TCSBOOKING::AppendBookingContact()
{
    // Handlers go on before the append, as AfterInsert is what gives the new row its keys.
    AttachBookingContactHandlers();
    OpenBookingContacts();
    qBookingContacts()->Append();
}

// Queues one change for the broker network. The row is posted to the open dataset and nothing is
// sent from here; CheckInChangedVehicle, for one, relies on the save that follows.
void TCSBOOKING::AddDataSync(const QString& AEntityName, const QString& AEntityKey)
{
    if (!qDataSync()->Active())
        qDataSync()->Open();
    qDataSync()->Append();
    // The server gives the row its key.
    qDataSync()->FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("-1"));
    qDataSync()->FieldByName(QStringLiteral("ENTITY_NAME"))->SetAsString(AEntityName);
    qDataSync()->FieldByName(QStringLiteral("ENTITY_ID"))->SetAsString(AEntityKey);
    qDataSync()->Post();
}

// Asks the broker service to take the booking away from its supplier and clears both supplier
// fields once that has worked. On failure the fields stay as they were and false is returned. With
// ASave false the cleared fields still have to be saved by the caller.
bool TCSBOOKING::RemoveBookingFromSupplier(bool ASave)
{
    CheckBookingOpen();
    const QString supplier = GetSupplierId().trimmed();
    // RemoveFromSupplierCall, when it is set, takes the place of the HTTP call and gets the same
    // two arguments.
    const bool removed = RemoveFromSupplierCall
                             ? RemoveFromSupplierCall(GetBookingNo(), supplier)
                             : TWexBrokerHTTP::GetInstance()->RemoveBookingFromSupplier(GetBookingNo(), supplier);
    if (!removed)
        return false;
    SetSupplierID(QString());
    SetSupplierLocationID(QString());
    if (ASave)
        SaveBooking();
    return true;
}

// An empty id is stored as null, not as an empty string; the location below follows the same rule.
void TCSBOOKING::SetSupplierID(const QString& AValue)
{
    TQuorvelDataLayer::SetFieldValue(qryBooking(), QStringLiteral("SUPPLIER_ID"),
                                     AValue.isEmpty() ? QVariant() : QVariant(AValue), false);
}

void TCSBOOKING::SetSupplierLocationID(const QString& AValue)
{
    TQuorvelDataLayer::SetFieldValue(qryBooking(), QStringLiteral("SUPPLIER_LOCATION_ID"),
                                     AValue.isEmpty() ? QVariant() : QVariant(AValue), false);
}
