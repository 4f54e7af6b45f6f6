/*
 * Moves the check-in moment of an open booking, later or earlier, and keeps its extension history,
 * vehicle rows, changeovers and price in step. ValidateNewBkCheckIn holds the checks and questions
 * for the user, while ExtendBooking makes the change and rolls the datasets back if a step throws.
 * Mobile requests arrive as JSON and are either applied in one go or prepared unsaved and then
 * finished or undone once the outcome of the mobile job is known. Between those two calls the
 * state to go back to is held in m_pendingExtension.
 */
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uBookingRows.h"

#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uGlobalCC.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/booking/IBookingRequestNotes.h"
#include "Source/booking/IBookingScreens.h"
#include "Source/booking/uBooking.h"
#include "Source/booking/uBookingUIManager.h"
#include "Source/booking/uCheckInSupport.h"
#include "Source/booking/uDatasetSnapshot.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/vehicles/UdmVehicle.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/ScopeExit.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

using namespace CheckInSupport;

namespace {

QString CurrentSite()
{
    // The site is an empty string while no application object exists.
    return QuorvelApplicationClass() ? QuorvelApplication()->GetCurrentSiteID() : QString();
}

// A moment counts days, with the time of day as the fraction: 45000.75 splits into day 45000 here
// and 0.75, which is 18:00, in TimePart.
TDateTime DatePart(TDateTime AMoment)
{
    return TDateTime(std::floor(AMoment.Value()));
}
TDateTime TimePart(TDateTime AMoment)
{
    return TDateTime(AMoment.Value() - std::floor(AMoment.Value()));
}

// Moments compared to the second, so that float noise in the day fractions never decides.
qint64 Seconds(TDateTime AMoment)
{
    // A day has 86400 seconds, so 0.5 becomes 43200; rounding to the nearest second makes
    // 0.4999999999 give 43200 as well.
    return std::llround(AMoment.Value() * 86400.0);
}

const QString OnStopRefusal = QStringLiteral(
    "You have either entered an incorrect password or you do not have sufficient access to override ONSTOP!");

} // namespace

// Returns quietly when the new moment is acceptable and throws EQVException with the text for the
// user when it is not. It changes no booking data, so a caller has to run it before ExtendBooking,
// which does not repeat the check-out, same-moment, on-stop or changeover checks.
void TCSBOOKING::ValidateNewBkCheckIn(TDateTime ANewDate, TDateTime ANewTime)
{
    if (!qryBooking()->Active())
        throw EAssertionFailed(QStringLiteral("ValidateNewBkCheckIn : qryBooking not Active"));
    const TDateTime chargeFrom =
        ParseTimeOrDefault(BookingText(QStringLiteral("Required CO Time")), GetRequiredCODate());
    // The date argument gives only its day and the time argument only its fraction, so a stray
    // time in ANewDate or a stray day in ANewTime has no effect.
    const TDateTime moment(DatePart(ANewDate).Value() + TimePart(ANewTime).Value());
    if (Seconds(moment) < Seconds(chargeFrom))
        throw EQVException(
            QStringLiteral("The new Check In Date/Time cannot be less than the Booking Check Out Date/Time"));
    const TDateTime old = ParseTimeOrDefault(BookingText(QStringLiteral("Required CI Time")), GetRequiredCIDate());
    if (Seconds(moment) == Seconds(old))
        throw EQVException(QStringLiteral("The new Check In Date/Time is the same as the current one."));
    CheckMaximumLength(chargeFrom, moment);

    // Insurance cover and the on-stop state matter only when the hire gets longer; an earlier
    // check-in skips both.
    if (Seconds(moment) > Seconds(old)) {
        if (BookingFlag(QStringLiteral("Use_Client_INS")))
            CheckClientInsuranceCover(ReadIntSetting("MIN_LENGTH_OF_COI_EXTENSION", -1), old, moment);
        if (GetClientOnStop()) {
            MessageDlg(QStringLiteral("This client is on stop and a security check is needed!"), mtWarning, {mbOK});
            if (!HasOnStopOverrideRight(QStringLiteral("frmBooking.ON_STOP")))
                throw EQVException(OnStopRefusal);
        }
    }

    // Only an earlier check-in can leave a planned changeover behind the end of the hire. With a
    // changeover at 14:00 and a new check-in at 12:00 the same day the two clash; a changeover at
    // exactly 12:00 does not.
    if (Seconds(moment) < Seconds(old) && GetHasPlannedChangeover()) {
        bool clash = false;
        // The loop stops at the first clash but has moved the cursor, so the first vehicle row is
        // selected again before the question is asked.
        for (qryBookVehicle()->First(); !qryBookVehicle()->Eof() && !clash; qryBookVehicle()->Next())
            clash = GetIsPlannedChangeoverRow() && Seconds(GetRowPickupDateTime()) > Seconds(moment);
        GotoFirstBookVehicle();
        // Yes merely lets the validation pass. The changeovers themselves are deleted later, by
        // DeletePlannedChangeoversAfter within ExtendBooking.
        if (clash
            && MessageDlg(QStringLiteral("The new Check In Date/Time clashes with a planned changeover.  This "
                                         "changeover will be deleted.  Do you "
                                         "wish to continue?"),
                          mtConfirmation, mbYesNo)
                   != mrYes)
            throw EQVException(QStringLiteral("Cancelling out of Extension due to clash with planned changeovers."));
    }
}

// CheckOnStopOverrideRight, when set, decides alone and the security module is not asked. With
// neither of them present, or when the check throws a standard exception, the answer is false and
// the extension is refused.
bool TCSBOOKING::HasOnStopOverrideRight(const QString& AItem)
{
    try {
        if (CheckOnStopOverrideRight)
            return CheckOnStopOverrideRight(AItem);
        if (TdmSecurity* security = GetSecurity()) {
            const QString site = CurrentSite();
            return security->CheckSecurityItem(
                AItem, site, QStringLiteral("ON STOP"), QStringLiteral("Booking/Rental :"), GetBookingNo(), site, false,
                false, false, QStringLiteral("Booking/OnStop"), QStringLiteral("Override On Stop"));
        }
    } catch (const std::exception&) {}
    return false;
}

// Handles shortening as well as extending. The open, credit and conflict checks run first, before
// the snapshot is taken. With ASave false the changed datasets stay in memory, and the caller must
// save or restore them, as PrepareMobileExtension and FinishMobileExtension do.
void TCSBOOKING::ExtendBooking(const QString& ANotes, TDateTime ANewChargeTo, bool ASave)
{
    CheckBookingOpen();
    CheckCreditLimit(true, true, ANewChargeTo);

    GotoFirstBookVehicle();
    const QString registration = GetRowRegistrationNo().trimmed();
    // Read while the first vehicle row is current: the cursor moves further down, yet the conflict
    // checks and the mileage estimate both need this pickup.
    const TDateTime pickup = GetRowPickupDateTime();
    // The whole new moment is checked: a booking of the vehicle later that same day conflicts too.
    if (!registration.isEmpty()) {
        if (ReadBoolSetting("BookingCombinedCheckOutValidation", true)) {
            TBookingUIManager::GetInstance()->CheckConflictingBookings(GetBookingNo(), registration, pickup,
                                                                       ANewChargeTo, m_vehicle, true);
        } else {
            CheckConflictingBookings(pickup, ANewChargeTo);
            m_vehicle->CheckVehicleWarnings(registration, ANewChargeTo,
                                            qryBookVehicle()->FieldByName(QStringLiteral("PUDate"))->AsDateTime());
        }
    }

    // Taken before the check-in fields are overwritten, because the extension row, the test for a
    // shorter hire and RecalcQuote all need the previous end.
    const TDateTime old = GetChargeToDateTime();
    // A later step that fails takes the whole extension back: nothing unpriced is saved later.
    TDatasetSnapshot before(
        {qryBooking(), qryBookVehicle(), qryBKExtension(), qryCHRGLINE(), MTQTHDR(), mtChargeLine(), qDataSync()});
    // Declared after the snapshot, so it is destroyed first and can still restore from it when an
    // exception leaves the method.
    auto undo = ScopeExit([&] { before.Restore(); });
    AddBookingExtensionRow(ANotes, old, ANewChargeTo);
    const QString extensionNo = qryBKExtension()->FieldByName(QStringLiteral("ExtensionNo"))->AsString();

    // Changeovers past the new end go before the return is written, so that the last vehicle row
    // chosen below is one that remains.
    if (Seconds(ANewChargeTo) < Seconds(old) && GetHasPlannedChangeover())
        DeletePlannedChangeoversAfter(ANewChargeTo);

    // Date and time live in separate fields, the time as text: 45000.75 is stored as day 45000 and
    // the text for 18:00.
    TQuorvelDataLayer::SetFieldValue(qryBooking(), QStringLiteral("Required CI Date"),
                                     QVariant::fromValue(DatePart(ANewChargeTo)), true);
    TQuorvelDataLayer::SetFieldValue(qryBooking(), QStringLiteral("Required CI Time"),
                                     TimeToStr(TimePart(ANewChargeTo)), true);

    // The return belongs to the last planned vehicle when there is one, else to the current vehicle.
    GotoLastBookVehicle();
    // The last row is kept only if its SeqNo is 0 or less; a positive one sends the cursor back to
    // the first row.
    if (qryBookVehicle()->FieldByName(QStringLiteral("SeqNo"))->AsInteger() > 0)
        GotoFirstBookVehicle();
    TQuorvelDataLayer::SetFieldValue(qryBookVehicle(), QStringLiteral("ReturnDate"),
                                     QVariant::fromValue(DatePart(ANewChargeTo)), true);
    TQuorvelDataLayer::SetFieldValue(qryBookVehicle(), QStringLiteral("ReturnTime"), TimeToStr(TimePart(ANewChargeTo)),
                                     true);
    if (TGlobalCC* cache = GlobalCC())
        TQuorvelDataLayer::SetFieldValue(qryBookVehicle(), QStringLiteral("Expected Mileage"),
                                         cache->GetEstimatedMileage(GetRequiredGroup(), pickup, ANewChargeTo), true);

    RecalcQuote(true, false, true, old);
    UpdateOutstandingBalanceFor(Currency(qryBooking()->FieldByName(QStringLiteral("Required Deposit"))->AsFloat()),
                                Currency(qryBooking()->FieldByName(QStringLiteral("Gross Total"))->AsFloat()));
    WarnFixedRentalCharge();
    if (GetBookingObject()->GetIsBrokeredWithoutSupplier())
        AddDataSync(QStringLiteral("BROKER_BOOKING_EXTENDED"), extensionNo);
    if (ASave)
        SaveBooking();
    // Dismissed only after the optional save, so a failing SaveBooking also rolls the datasets
    // back.
    undo.Dismiss();
}

void TCSBOOKING::DeletePlannedChangeoversAfter(TDateTime AMoment)
{
    qryBookVehicle()->First();
    while (!qryBookVehicle()->Eof()) {
        // Delete puts the cursor on the following row, so Next is called only for rows that stay;
        // calling it after a delete would skip a row. A changeover at exactly AMoment is kept.
        if (GetIsPlannedChangeoverRow() && Seconds(GetRowPickupDateTime()) > Seconds(AMoment))
            qryBookVehicle()->Delete();
        else
            qryBookVehicle()->Next();
    }
    GotoFirstBookVehicle();
}

// Records who-knows-when style history as one row per change, holding the old end, the new end and
// the moment of the change. It is posted here but reaches storage only with a later save, so the
// snapshot in ExtendBooking can still take it back.
void TCSBOOKING::AddBookingExtensionRow(const QString& ANotes, TDateTime AFrom, TDateTime ATo)
{
    OpenBookingExtensions(false);
    qryBKExtension()->Append();
    qryBKExtension()->FieldByName(QStringLiteral("ExtensionNo"))->SetAsString(GetNextID());
    qryBKExtension()->FieldByName(QStringLiteral("Booking No"))->SetAsString(GetBookingNo());
    qryBKExtension()->FieldByName(QStringLiteral("ExtendedAtDT"))->SetAsString(DateTimeToStr(Clock()));
    qryBKExtension()->FieldByName(QStringLiteral("ExtendedFromDT"))->SetAsString(DateTimeToStr(AFrom));
    qryBKExtension()->FieldByName(QStringLiteral("ExtendedToDT"))->SetAsString(DateTimeToStr(ATo));
    // Notes longer than 100 characters are cut to their first 100.
    qryBKExtension()->FieldByName(QStringLiteral("Notes"))->SetAsString(ANotes.left(100));
    qryBKExtension()->Post();
}

// Files a request note aimed at the supplier's company and location and leaves the booking's own
// dates and price untouched. The flag picks both the heading and the history type: true gives
// "Extend to : " with EXTENSION, false gives "Terminate : " with TERMINATE. The caller's notes
// follow on a new line.
void TCSBOOKING::AddExtensionNote(bool AExtension, const QString& ANotes, TDateTime ANewChargeTo)
{
    CheckBookingOpen();
    TBookingRequestNote note;
    note.BookingNo = GetBookingNo();
    note.Text = (AExtension ? QStringLiteral("Extend to : ") : QStringLiteral("Terminate : "))
                + DateTimeToStr(ANewChargeTo) + QStringLiteral("\r\n") + ANotes;
    note.HistoryType = AExtension ? QStringLiteral("EXTENSION") : QStringLiteral("TERMINATE");
    note.TakenAtSiteId = CurrentSite();
    note.TargetHireCompanyId = GetSupplierId().trimmed();
    note.TargetSiteId = GetSupplierLocationId().trimmed();
    note.ActionAt = Clock();
    TUIManagerRegistry::Require<IBookingRequestNotes>()->AddRequestNote(note);
}

int TCSBOOKING::ShowChangeCheckIn()
{
    CheckBookingOpen();
    return TUIManagerRegistry::Require<IBookingScreens>()->ShowBkExtension(this);
}

namespace {

// Date is a day count with the time as its fraction; Reason is empty when the request gives none.
struct TMobileExtensionRequest
{
    QString Reason;
    TDateTime Date;
};

// Turns the JSON text into a request or throws. For example {"reason":"late","date":45000.5} means
// noon on day 45000, with "late" passed on as the extension notes.
TMobileExtensionRequest ParseMobileExtension(const QString& ALinkedRequest)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(ALinkedRequest.toUtf8(), &error);
    const QJsonObject request = document.object();
    // The date has to be a JSON number: a missing one, or one in quotes such as "45000.5", is
    // refused. A missing or non-text reason is accepted and becomes an empty string.
    if (error.error != QJsonParseError::NoError || !document.isObject()
        || !request.value(QStringLiteral("date")).isDouble())
        throw EQVException(QStringLiteral("The mobile extension request has no valid date"));
    return {request.value(QStringLiteral("reason")).toString(),
            TDateTime(request.value(QStringLiteral("date")).toDouble())};
}

} // namespace

// One-step route: ASave is left at its declared default and m_pendingExtension is not involved, so
// no FinishMobileExtension call belongs to it.
void TCSBOOKING::ApplyMobileExtension(const QString& ALinkedRequest)
{
    const TMobileExtensionRequest request = ParseMobileExtension(ALinkedRequest);
    ExtendBooking(request.Reason, request.Date);
}

// First half of the two-step route: changes the datasets without saving them.
// FinishMobileExtension must follow, to save the change or take it back.
void TCSBOOKING::PrepareMobileExtension(const QString& ALinkedRequest)
{
    const TMobileExtensionRequest request = ParseMobileExtension(ALinkedRequest);
    // A repeated call first returns to the state before the earlier one and keeps that snapshot.
    // Preparing day 45010 and then day 45012 therefore leaves one extension to 45012, not two
    // stacked on each other.
    if (m_pendingExtension)
        m_pendingExtension->Restore();
    else
        m_pendingExtension = std::make_shared<TDatasetSnapshot>(std::initializer_list<TkbmMemTable*>{
            qryBooking(), qryBookVehicle(), qryBKExtension(), qryCHRGLINE(), MTQTHDR(), mtChargeLine(), qDataSync()});
    ExtendBooking(request.Reason, request.Date, false);
}

// Second half of the two-step route: saves the prepared extension if the job was created,
// otherwise restores the datasets. Without a prepared extension it does nothing, not even a save.
void TCSBOOKING::FinishMobileExtension(bool AJobCreated)
{
    // The snapshot leaves the member before anything can fail, so whatever the outcome the next
    // PrepareMobileExtension starts with a fresh one.
    const std::shared_ptr<TDatasetSnapshot> before = std::move(m_pendingExtension);
    m_pendingExtension.reset();
    if (!before)
        return;
    auto undo = ScopeExit([&] { before->Restore(); });
    // Returning here with undo still armed is what restores the datasets.
    if (!AJobCreated)
        return;
    try {
        SaveBooking();
    } catch (const Exception& e) {
        // The new exception tells the user that the job exists although the extension does not; on
        // its way out undo restores the datasets.
        throw EQVException(
            QStringLiteral("The mobile job was created, but the extension could not be saved: %1").arg(e.Message()));
    }
    undo.Dismiss();
}
