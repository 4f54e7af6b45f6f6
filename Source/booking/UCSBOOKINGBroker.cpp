/*
 * Takes a brokered booking through its whole life in one run: check out, return, finalise and
 * check in. The first three steps set the status in the open datasets, save the booking and then
 * store the status through the status updater; the last uses the booking's ordinary check-in. The
 * steps share the datasets of m_booking and depend on its current vehicle row, which is why the
 * first row is selected so often. A failure is an exception that stops the run, and no step here
 * undoes an earlier one.
 */
#include "Source/booking/UCSBOOKINGBroker.h"

#include "Common/uQVExceptions.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/booking/IBookingClients.h"
#include "Source/booking/IBookingScreens.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uBookingStatusUpdater.h"
#include "Source/booking/uCheckInSupport.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/vehicles/UdmVehicle.h"
#include "Source/vehicles/uVehicleStats.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/ScopeExit.h"

#include <cmath>

using namespace CheckInSupport;

namespace {

void Set(TDataSet* ADataSet, const QString& AField, const QVariant& AValue)
{
    TQuorvelDataLayer::SetFieldValue(ADataSet, AField, AValue, true);
}

TDateTime DatePart(TDateTime AMoment)
{
    // Floor drops the time of day: 45000.75 becomes 45000.
    return TDateTime(std::floor(AMoment.Value()));
}

} // namespace

// The order is fixed, since each step starts from the status the one before has stored. Failures
// are told by exception, not by the result.
bool TCSBookingHelperBrokeredBooking::CompleteBrokeredBooking()
{
    CheckOutBrokeredBooking();
    ReturnBooking();
    FinaliseBrokeredBooking();
    CheckInBrokeredBooking();
    return false;
}

void TCSBookingHelperBrokeredBooking::SetStatus(const QString& AStatus)
{
    // Status is written with the read-only setter in both datasets, so booking and vehicle row
    // agree in memory until StoreStatus stores the value.
    TQuorvelDataLayer::SetReadOnlyFieldValue(m_booking->qryBooking(), QStringLiteral("Status"), AStatus, true);
    TQuorvelDataLayer::SetReadOnlyFieldValue(m_booking->qryBookVehicle(), QStringLiteral("Status"), AStatus, true);
}

// "Status" never travels with a save: the status procedure stores it, for the booking and its
// current vehicle row; the vehicle's own records are the vehicle steps' business.
void TCSBookingHelperBrokeredBooking::StoreStatus(const QString& AStatus)
{
    m_booking->GotoFirstBookVehicle();
    TBookingStatusUpdater::ExecuteStatusUpdate(m_booking, m_booking->GetBookingNo(), m_booking->GetBKVeh(), QString(),
                                               AStatus, QString());
    // The row key above came from the first row; selecting that row again lets callers carry on
    // there, wherever the update left the cursor.
    m_booking->GotoFirstBookVehicle();
}

void TCSBookingHelperBrokeredBooking::CheckConflictingBookings()
{
    TMWClientQuery* conflicts = m_booking->qConflictingBookings();
    // PrepareQuery puts another statement into this shared query, so its own text, table and keys
    // are kept for putting back.
    const QString sql = conflicts->SQL();
    const QString table = conflicts->TableName();
    const QString keys = conflicts->KeyFields();
    // Runs on each way out, including the exception below. The saved strings are captured by
    // reference, so they must be declared before the guard.
    const auto restore = ScopeExit([&] {
        conflicts->Close();
        conflicts->SetSQL(sql);
        conflicts->SetTableName(table);
        conflicts->SetKeyFields(keys);
    });
    QuorvelDataLayer()->PrepareQuery(
        conflicts, QStringLiteral("TCSBookingHelperBrokeredBooking.CheckConflictingBookings"), QString());
    m_booking->OpenConflictingBookings(m_booking->GetRowRegistrationNo().trimmed(), m_booking->GetReturnDateTime(),
                                       m_booking->GetPickupDateTime());
    if (conflicts->IsEmpty())
        return;
    // The screen is shown while the query is still open; the guard closes it only when the
    // exception leaves this method.
    TUIManagerRegistry::Require<IBookingScreens>()->ShowConflictingBookings(m_booking);
    throw EQVException(QStringLiteral("Aborted due to conflicting bookings!"));
}

void TCSBookingHelperBrokeredBooking::CheckOutBrokeredBooking()
{
    // The client row is needed further down for the account flag, so a closed query is refused
    // before anything is changed.
    TMWClientQuery* client = m_booking->qryBKClient();
    if (!client->Active())
        throw EAssertionFailed(QStringLiteral("CheckOutBrokeredBooking : qryBKClient is not Active"));
    TMWClientQuery* booking = m_booking->qryBooking();
    TMWClientQuery* vehicleRow = m_booking->qryBookVehicle();
    if (m_booking->GetIsRecalcPending())
        throw EQVException(QStringLiteral("The Quote must be recalculated before the Booking can be proceed"));
    if (m_booking->GetTrimmedClientNo().isEmpty())
        throw EQVException(QStringLiteral("This booking cannot proceed without valid client."));
    m_booking->GotoFirstBookVehicle();
    const TDateTime pickupDate = vehicleRow->FieldByName(QStringLiteral("PUDate"))->AsDateTime();
    // Only the dates are compared, so a pickup at 14:00 today can be checked out at 09:00:
    // 45000.583 and 45000.375 both become 45000.
    if (DatePart(m_booking->Clock()).Value() < DatePart(pickupDate).Value())
        throw EQVException(QStringLiteral("This booking cannot be Checked Out until : ") + DateTimeToStr(pickupDate));
    if (m_booking->GetRowRegistrationNo().trimmed().isEmpty())
        m_booking->SearchVehicle();
    // The search may have filled in the registration, so it is read again and then validated,
    // whether it was found or already there.
    m_booking->GotoFirstBookVehicle();
    const QString registration = m_booking->GetRowRegistrationNo().trimmed();
    if (!m_booking->IsValidRegistration(registration))
        throw EQVException(QStringLiteral("Registration No is not a valid vehicle"));
    if (m_booking->GetReturnDateTime().Value() < m_booking->GetPickupDateTime().Value())
        throw EQVException(QStringLiteral("Return Date/Time cannot be before the Pickup Date/Time"));
    CheckConflictingBookings();

    // A cash hire stays in this loop until the balance is exactly zero. Payments are reopened
    // after the payment screen so that the next test sees what was entered; Cancel is the way out,
    // by exception.
    if (m_booking->GetCashHire())
        while (Units(m_booking->GetOutstandingBalance()) != 0) {
            if (MessageDlg(QStringLiteral("You must take full payment for this booking before it is checked out."),
                           mtInformation, mbOKCancel)
                != mrOk)
                throw EQVException(QStringLiteral("Cannot continue with Check Out until Payment is taken"));
            m_booking->DisplayPayments();
            m_booking->OpenPayments(true);
        }

    m_booking->GotoFirstBookVehicle();
    m_booking->ReloadVehicle(registration);
    TMWClientQuery* vehicle = m_booking->Vehicle()->qVehicleDets();
    // Both datasets go into edit mode first, because the loop below assigns fields directly.
    TdmBaseDataClass::EditDataset(vehicleRow);
    TdmBaseDataClass::EditDataset(booking);
    const TFields& fields = vehicleRow->Fields();
    // Copies each field whose name starts with capital "PR" from the vehicle to the row's field of
    // the same name. Fields the vehicle lacks and read-only fields are left as they are.
    for (int i = 0; i < fields.Count(); ++i)
        if (fields[i]->FieldName().startsWith(QLatin1String("PR")))
            if (TField* source = vehicle->FindField(fields[i]->FieldName()); source && !fields[i]->ReadOnly())
                fields[i]->SetAsVariant(source->AsVariant());
    SetStatus(QStringLiteral("ON HIRE"));
    // The flag is stored as -1 for true: a client with an account number gives -1, a blank one 0.
    Set(booking, QStringLiteral("Cust is an Account"),
        RowText(client, QStringLiteral("Account No")).trimmed().isEmpty() ? 0 : -1);
    // Without a clients manager the source keeps its present value, and check-out goes on.
    if (IBookingClients* clients = TUIManagerRegistry::Find<IBookingClients>())
        Set(booking, QStringLiteral("Source Abrev"), clients->GetClientSourceID(m_booking->GetTrimmedClientNo()));

    TUIManagerRegistry::Require<IBookingScreens>()->PreCheckBrokeredVehicle(m_booking, registration);
    // The first row is selected again after the screen call, as the values passed to
    // CheckOutVehicle are read from the current row.
    m_booking->GotoFirstBookVehicle();
    m_booking->Vehicle()->CheckOutVehicle(registration, RowInt(booking, QStringLiteral("RIVAL_INSURANCE")) == 1, false,
                                          RowInt(vehicleRow, QStringLiteral("VOR")),
                                          RowInt(vehicleRow, QStringLiteral("Possible Extension")),
                                          RowText(vehicleRow, QStringLiteral("ReturnSite")));

    // "0" counts as no number, just like a blank, so both get a new one.
    const QString rentalNo = RowText(booking, QStringLiteral("Rental No")).trimmed();
    // A new number comes with the original charge-to moment and totals, and is saved at once.
    if (rentalNo.isEmpty() || rentalNo == QLatin1String("0"))
        m_booking->AssignRentalNo(m_booking->GetNextRANumber(RowText(booking, QStringLiteral("InvoiceSite"))));
    m_booking->SaveBooking();
    StoreStatus(QStringLiteral("ON HIRE"));
}

void TCSBookingHelperBrokeredBooking::ReturnBooking()
{
    if (!m_booking->qryBooking()->Active() || !m_booking->qryBookVehicle()->Active())
        throw EAssertionFailed(QStringLiteral("ReturnBooking : the booking is not open"));
    m_booking->GotoFirstBookVehicle();
    SetStatus(QStringLiteral("RETURNED"));
    Set(m_booking->qryBooking(), QStringLiteral("Required Deposit"), 0);
    // The vehicle leaves the fleet before the save, so an exception here means RETURNED is not
    // stored.
    TUIManagerRegistry::Require<IBookingScreens>()->RemoveBrokeredVehicleFromFleet(
        m_booking, m_booking->GetRowRegistrationNo().trimmed(), m_booking->GetReturnDateTime());
    m_booking->SaveBooking();
    StoreStatus(QStringLiteral("RETURNED"));
}

void TCSBookingHelperBrokeredBooking::FinaliseBrokeredBooking()
{
    m_booking->GotoFirstBookVehicle();
    TMWClientQuery* row = m_booking->qryBookVehicle();
    TVehicleStatsManager::GetInstance()->CheckInVehicle(m_booking->GetRowRegistrationNo().trimmed(),
                                                        m_booking->GetBKVeh(),
                                                        RowText(row, QStringLiteral("ci_fuel_level")), 0);
    // The check-in wrote the row's fuel and mileage on the server; the edits below start from them.
    m_booking->RefreshBookVehicles();
    m_booking->GotoFirstBookVehicle();
    SetStatus(QStringLiteral("FINALISED"));
    // Current Date takes the return date without its time.
    Set(row, QStringLiteral("Current Date"),
        QVariant::fromValue(DatePart(row->FieldByName(QStringLiteral("ReturnDate"))->AsDateTime())));
    const QString returnTime = RowText(row, QStringLiteral("ReturnTime"));
    // A blank return time becomes 09:00, since 9.0 / 24 is 0.375 of a day.
    Set(row, QStringLiteral("Current Time"),
        returnTime.trimmed().isEmpty() ? TimeToStr(TDateTime(9.0 / 24)) : returnTime);
    m_booking->SaveBooking();
    StoreStatus(QStringLiteral("FINALISED"));
    // The flag is set before FinaliseInvoices is called, and only once FINALISED has been stored.
    m_booking->CreateInvoiceOnFinalise = true;
    m_booking->FinaliseInvoices(true);
}

void TCSBookingHelperBrokeredBooking::CheckInBrokeredBooking()
{
    // The part-bill refusal, the re-quote, the sum-of-bills invoice, the closed schedule and the
    // stored CHECKED IN are those of every check-in.
    m_booking->CompleteBooking();
}
