/*
 * Deals with a booking whose vehicle changes during the hire, or whose vehicle is moved to another
 * site. A changed vehicle is checked, saved, checked in on the server and saved again, while the
 * booking itself goes on. Planned changeovers are rows with a negative SeqNo and can be taken
 * back. The windows edit the current booking-vehicle row directly, so the methods here post or
 * cancel that row afterwards, and much depends on which row the cursor stands on.
 */
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uBookingRows.h"

#include "Common/uQVExceptions.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/booking/IBookingMobileJobs.h"
#include "Source/booking/IBookingScreens.h"
#include "Source/booking/uBookingStatusUpdater.h"
#include "Source/booking/uCheckInSupport.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/vehicles/UdmVehicle.h"
#include "Source/vehicles/uVehicleStats.h"

#include <QScopeGuard>
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

#include <cmath>

using namespace CheckInSupport;

namespace {

bool UseNewStyleCheckIn()
{
    return ReadBoolSetting("BOOKING_USE_NEW_STYLE_CHECK_IN", false);
}

// A window's row changes that were not left with OK.
void CancelRowChanges(TDataSet* ARow)
{
    if (ARow->State() == dsEdit || ARow->State() == dsInsert)
        ARow->Cancel();
}

} // namespace

// Moves the cursor to the given row or throws. Callers use it again after each save, since a save
// or refresh may leave the cursor on another row.
void TCSBOOKING::LocateBookVehicle(const QString& ABKVeh)
{
    if (!qryBookVehicle()->Active())
        throw EAssertionFailed(QStringLiteral("qryBookVehicle is not Active"));
    if (!qryBookVehicle()->Locate(QStringLiteral("BKVeh"), ABKVeh))
        throw Exception(QStringLiteral("BookVehicle not found"));
}

void TCSBOOKING::ShowChangeoverDetails()
{
    // Earlier edits are posted before the window opens, so cancelling the row afterwards drops the
    // window's changes and nothing older.
    PostIfEditing(qryBookVehicle());
    const QString registration = RowText(qryBookVehicle(), QStringLiteral("RegistrationNo")).trimmed();
    if (!registration.isEmpty())
        m_vehicle->GetVehicleRecs(registration);
    const bool newStyle = UseNewStyleCheckIn();
    const bool ok = TUIManagerRegistry::Require<IBookingScreens>()->ShowChangeoverDetails(this, newStyle);
    // The new style window is left to deal with its own changes: nothing is saved or cancelled for
    // it here.
    if (newStyle)
        return;
    if (ok)
        SaveBooking();
    else
        CancelRowChanges(qryBookVehicle());
}

// Each test either passes or throws, so the caller goes on when this returns. It changes no data,
// but it leaves the cursor on the checked row.
void TCSBOOKING::CheckChangedVehicleReturn(const QString& ABKVeh)
{
    // Equal mileages pass; a check-in reading below the check-out reading is refused without a
    // question.
    LocateBookVehicle(ABKVeh);
    if (RowInt(qryBookVehicle(), QStringLiteral("CI Mileage"))
        < RowInt(qryBookVehicle(), QStringLiteral("PR Current Mileage")))
        throw Exception(
            QStringLiteral("CHECK IN mileage cannot be less than 'Check Out' mileage. Returning to 'Check In' screen. "
                           "If the 'Check Out' "
                           "Mileage was incorrect, the Mileage can be corrected at the next 'Check Out'. "));
    // The ticked items are compared by hand when there was no check-out inspection; with an
    // inspection id the comparison is skipped.
    if (RowText(qryBookVehicle(), QStringLiteral("PR_INSPECTION_ID")).trimmed().isEmpty())
        CompareCheckOutAndCheckInItems();
    // Any difference asks here, higher or lower.
    if (RowText(qryBookVehicle(), QStringLiteral("PR Fuel Level"))
            != RowText(qryBookVehicle(), QStringLiteral("ci_fuel_level"))
        && MessageDlg(QStringLiteral("Fuel Levels are different from Check Out To Check In!  Don't forget to check you "
                                     "charged for fuel!\r\nContinue?"),
                      mtInformation, mbYesNo)
               != mrYes)
        throw Exception(QStringLiteral("Aborting due to different fuel levels"));
    if (MessageDlg(QStringLiteral("Are you sure that all charges are complete and Correct ?"), mtCustom, mbYesNo)
        != mrYes)
        throw Exception(QStringLiteral("'Check In' of changed vehicle has been abandoned."));
}

// Checks in a vehicle that was swapped out. The order is fixed: questions first, then the save,
// the server check-in, a second save and the status.
void TCSBOOKING::CheckInChangedVehicle(const QString& ABKVeh, const QString& ARegistrationNo)
{
    CheckChangedVehicleReturn(ABKVeh);
    // The server writes the check-in readings onto the row: the row's own edits are stored
    // first, or the save after it would find the row changed under it.
    if (!SaveBooking())
        throw Exception(QStringLiteral("'Check In' of changed vehicle has been abandoned."));
    // The save may have moved the cursor, and the fuel level and mileage below are read from the
    // current row.
    LocateBookVehicle(ABKVeh);
    if (!TVehicleStatsManager::GetInstance()->CheckInVehicle(ARegistrationNo, ABKVeh,
                                                             RowText(qryBookVehicle(), QStringLiteral("ci_fuel_level")),
                                                             RowInt(qryBookVehicle(), QStringLiteral("CI Mileage"))))
        return;
    // A booking the broker network placed here hears of the check-in, in the save that follows it.
    if (GetIsBrokerBooking() && GetSupplierId().trimmed().isEmpty())
        AddDataSync(QStringLiteral("BROKER_BOOK_VEHICLE_CHECK_IN"), ABKVeh);
    // This save also carries the sync row queued above, so it has to come after it.
    SaveBooking();
    TBookingStatusUpdater::SetBookVehicleCheckedIn(ABKVeh);
    LocateBookVehicle(ABKVeh);
    // The status has been set through the updater already; the local row is brought into line with
    // it before the rows are refreshed.
    TQuorvelDataLayer::SetReadOnlyFieldValue(qryBookVehicle(), QStringLiteral("Status"), QStringLiteral("CHECKED IN"),
                                             true);
    RefreshBookVehicles();
    m_vehicle->CloseVehicle();
}

// The first vehicle is no change, so three rows give 2. Planned changeovers are rows as well and
// are counted.
int TCSBOOKING::GetVehicleChangeCount()
{
    return qryBookVehicle()->Active() ? qryBookVehicle()->RecordCount() - 1 : 0;
}

// Removes the planned changeover and gives its return date and time to the row before it, so the
// hire still ends when it was due to end.
void TCSBOOKING::CancelPlannedChangeover()
{
    if (GetIsMobileAvailable()) {
        IBookingMobileJobs* jobs = TUIManagerRegistry::Find<IBookingMobileJobs>();
        if (jobs
            && jobs->HasCurrentJobs(
                GetBookingNo(), QStringLiteral("BOOKING"),
                QStringLiteral("This booking has uncompleted jobs and changeover cannot be cancelled")))
            return;
    }
    GotoLastBookVehicle();
    // A negative SeqNo marks a planned row. When the last row is not one, there is nothing to
    // cancel.
    if (qryBookVehicle()->IsEmpty() || qryBookVehicle()->FieldByName(QStringLiteral("SeqNo"))->AsInteger() >= 0)
        return;
    // Key, date and time are read now, because the cursor leaves the planned row before they are
    // used.
    const QString planned = RowText(qryBookVehicle(), QStringLiteral("BKVeh"));
    const QVariant returnDate = qryBookVehicle()->FieldByName(QStringLiteral("ReturnDate"))->Value();
    const QString returnTime = RowText(qryBookVehicle(), QStringLiteral("ReturnTime"));
    qryBookVehicle()->Prior();
    // A row with a SeqNo above zero is passed over in favour of the first row, which then gets the
    // return details.
    if (qryBookVehicle()->FieldByName(QStringLiteral("SeqNo"))->AsInteger() > 0)
        qryBookVehicle()->First();
    EditDataset(qryBookVehicle());
    qryBookVehicle()
        ->FieldByName(QStringLiteral("ReturnDate"))
        ->SetAsDateTime(TDateTime(std::floor(returnDate.value<TDateTime>().Value())));
    qryBookVehicle()->FieldByName(QStringLiteral("ReturnTime"))->SetAsString(returnTime);
    qryBookVehicle()->Post();
    // The cursor stands on the extended row now, and deleting without this step would remove that
    // one.
    LocateBookVehicle(planned);
    qryBookVehicle()->Delete();
    SaveBooking();
    RefreshBookVehicles();
}

// Moves a vehicle on hire to another return site. Later bookings of the vehicle let go of it
// first, then the vehicle moves, then the booking is saved.
void TCSBOOKING::DoMidBkTransfer()
{
    if (!GetStatusIsDuringHire())
        throw EAssertionFailed(QStringLiteral("DoMidBkTransfer : not mid hire"));
    GotoFirstBookVehicle();
    // Kept from before the window opens, both to see whether the site changed and to put it back
    // on failure.
    const QString before = RowText(qryBookVehicle(), QStringLiteral("ReturnSite")).trimmed();
    if (!TUIManagerRegistry::Require<IBookingScreens>()->ShowMidBookingTransfer(this)) {
        CancelRowChanges(qryBookVehicle());
        return;
    }
    PostIfEditing(qryBookVehicle());
    const QString after = RowText(qryBookVehicle(), QStringLiteral("ReturnSite")).trimmed();
    if (after == before)
        return;
    const QString registration = RowText(qryBookVehicle(), QStringLiteral("RegistrationNo")).trimmed();
    // Release, move and save are one transaction: a failure leaves the booking, the vehicle and
    // the later bookings as they were.
    bool saved = false;
    // Runs on every way out below, exceptions included, and does nothing once saved is true. It
    // drops the pending changes to the later bookings and the vehicle and writes the old site
    // back.
    const auto undo = qScopeGuard([&] {
        if (saved)
            return;
        qryFutureBookings()->Close();
        m_vehicle->CloseVehicle();
        EditDataset(qryBookVehicle());
        qryBookVehicle()->FieldByName(QStringLiteral("ReturnSite"))->SetAsString(before);
        qryBookVehicle()->Post();
    });
    DisassociateFutureBookings(registration, false);
    m_vehicle->MoveVehicleToSite(registration, after);
    if (!SaveBooking())
        throw EQVException(QStringLiteral("The transfer to %1 was not saved.").arg(after));
    saved = true;
}

// The transfer before the hire starts takes the vehicle off the booking: the registration is
// emptied and a new one has to be allocated.
void TCSBOOKING::DoPreHireTransfer()
{
    GotoFirstBookVehicle();
    if (!TUIManagerRegistry::Require<IBookingScreens>()->ShowPreHireTransfer(this)) {
        CancelRowChanges(qryBookVehicle());
        return;
    }
    EditDataset(qryBookVehicle());
    qryBookVehicle()->FieldByName(QStringLiteral("RegistrationNo"))->SetAsString(QString());
    qryBookVehicle()->Post();
    SaveBooking();
}

bool TCSBOOKING::IsValidRegistration(const QString& ARegistrationNo)
{
    return IsValidVehicle(ARegistrationNo);
}

// Works on the current row and does not move the cursor. A row without a registration is ignored.
void TCSBOOKING::SetPossibleExtension(bool AFlag)
{
    const QString registration = RowText(qryBookVehicle(), QStringLiteral("RegistrationNo")).trimmed();
    if (!registration.isEmpty())
        m_vehicle->SetPossibleExtension(registration, AFlag);
}
