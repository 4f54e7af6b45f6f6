/*
 * Takes a booking from the end of its hire to CHECKED IN. ReturnBooking records the actual return
 * and frees the vehicle, CheckReturnAgainstChargeTo brings the charged period into line,
 * FinaliseCheckIn settles charges and readings and makes the invoice, and CompleteBooking closes
 * the booking and its billing schedule. The steps build on each other in that order, and each
 * saves before it moves the status on. Refusals and a No from the user come out as exceptions, so
 * a later step does not run by mistake. Vehicle transfers take a short cut that does it all in one
 * go.
 */
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uBookingRows.h"

#include "ClientCommon/uGlobalCC.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Source/booking/IBookingPayments.h"
#include "Source/booking/IBookingScreens.h"
#include "Source/billing/uInvoiceScheduledEvent.h"
#include "Source/billing/uSchedule.h"
#include "Source/billing/uSplitBillingConfiguration.h"
#include "Source/booking/IBookingVISCover.h"
#include "Source/booking/uBooking_ServiceHelper.h"
#include "Source/booking/uBookingStatusUpdater.h"
#include "Source/booking/uBookingUIManager.h"
#include "Source/booking/uCheckInSupport.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/vehicles/UdmVehicle.h"
#include "Source/vehicles/uVehicleStats.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "vcl/DateTimeFormat.h"

#include <cmath>

using namespace CheckInSupport;

namespace {

const QString CheckedIn = QStringLiteral("CHECKED IN");
// Bookings of this client are vehicle transfers; CheckIn and ReturnBookingByNumber can close them
// without a window.
const QString VehicleTransferClient = QStringLiteral("#VT1");
const QString FuelQuestion = QStringLiteral(
    "Fuel Levels are different from Check Out To Check In!  Don't forget to check you charged for fuel!\r\nContinue?");

// Without the cache or with its site table closed the answer is false, so ReturnBooking refuses
// rather than returning a vehicle to an unknown site.
bool SiteIsLive(const QString& ASite)
{
    TGlobalCC* cache = GlobalCC();
    TkbmMemTable* sites = cache ? cache->mtSiteNonArchived : nullptr;
    return sites && sites->Active() && sites->Locate(QStringLiteral("Site ID"), ASite.trimmed());
}

} // namespace

// ---------------------------------------------------------------- small checks and getters

double TCSBOOKING::FuelLevelToFraction(const QString& ALevel)
{
    // Full is 1 and N/A is 0. Other levels are read as one digit, a separator and one digit, so
    // 7/8 gives 0.875.
    if (ALevel == QLatin1String("Full"))
        return 1;
    if (ALevel == QLatin1String("N/A"))
        return 0;
    // A missing character or one that is no digit gives the default. A text such as Empty thus
    // becomes 0 over 1, which is 0.
    const auto digit = [&ALevel](int AIndex, int ADefault) {
        return AIndex < ALevel.size() && ALevel.at(AIndex).isDigit() ? ALevel.at(AIndex).digitValue() : ADefault;
    };
    const int divisor = digit(2, 1);
    // A divisor of zero gives 0 instead of a division by zero.
    return divisor == 0 ? 0 : double(digit(0, 0)) / divisor;
}

bool TCSBOOKING::IsFuelLevelLower(const QString& ACheckOutLevel, const QString& ACheckInLevel)
{
    // N/A would count as an empty tank in the comparison, so a level that is not known on either
    // side gives no warning.
    if (ACheckOutLevel == QLatin1String("N/A") || ACheckInLevel == QLatin1String("N/A"))
        return false;
    return FuelLevelToFraction(ACheckInLevel) < FuelLevelToFraction(ACheckOutLevel);
}

// Asks about each item ticked on one side and not on the other; the first No stops the check-in.
// The flags are compared as zero or not zero, so different stored values for true still match.
void TCSBOOKING::CompareCheckOutAndCheckInItems()
{
    for (const char* item : {"Spare Wheel", "Radio", "Tools", "Others"}) {
        const QString name = QString::fromLatin1(item);
        const bool out = RowInt(qryBookVehicle(), QStringLiteral("PR ") + name) != 0;
        const bool in = RowInt(qryBookVehicle(), QStringLiteral("CI ") + name) != 0;
        if (out != in
            && MessageDlg(
                   QStringLiteral("CHECK IN '%1' check is different from CHECK OUT \r\n'%1' check. Is this correct ?")
                       .arg(name),
                   mtWarning, mbYesNo)
                   != mrYes)
            throw Exception(QStringLiteral("Cancelling 'Check In' procedure."));
    }
}

void TCSBOOKING::CheckNothingOutstanding()
{
    // The test applies to cash hires, and the setting that allows finishing with a balance
    // switches it off for them too.
    if (QuorvelConfigManager()->SetupTableSettingsGroup()->GetFinishOutstandingBalance() || !GetCashHire())
        return;
    TPaymentSummary summary;
    GetPaymentSummary(summary);
    // Amounts are compared in whole units, which avoids the rounding noise of a floating-point
    // test against zero. A credit counts as outstanding just as a debt does.
    if (Units(summary.DepositOutstanding) != 0)
        throw EQVException(QStringLiteral("There is a deposit on this booking that has not been refunded"));
    if (Units(summary.ChargesOutstanding) != 0)
        throw EQVException(QStringLiteral("This booking has an outstanding balance and cannot be finished!"));
}

// A locked registration needs a reason in the booking's comments; blanks alone do not count as
// one.
void TCSBOOKING::CheckLockedVehicleReason()
{
    GotoFirstBookVehicle();
    if (RowInt(qryBookVehicle(), QStringLiteral("Lock Allocated Reg No")) != 0
        && BookingText(QStringLiteral("Comments")).trimmed().isEmpty())
        throw EQVException(QStringLiteral("This vehicle is locked, please give reason in Memo."));
}

// Moves the cursor to the first vehicle row as a side effect, so code working on another row has
// to find it again after this call.
QString TCSBOOKING::GetBKVeh()
{
    GotoFirstBookVehicle();
    return RowText(qryBookVehicle(), QStringLiteral("BKVeh"));
}

// Puts the cursor on the first vehicle row, as GetBKVeh does.
QString TCSBOOKING::GetCurrentRegNo()
{
    GotoFirstBookVehicle();
    return RowText(qryBookVehicle(), QStringLiteral("CURRENT_REG_NO"));
}

// Gives 0 for type P, 1 for type C, 3 for any other type and 4 when no client is loaded.
int TCSBOOKING::GetClientKind()
{
    if (!qryBKClient()->Active())
        return 4;
    const QString type = RowText(qryBKClient(), QStringLiteral("Client Type"));
    return type == QLatin1String("P") ? 0 : type == QLatin1String("C") ? 1 : 3;
}

// Loads the client if need be. Type P shows the two name fields together, Name2 first; the others
// show the contact name, or Name when there is no contact.
QString TCSBOOKING::GetClientDisplayName()
{
    if (!qryBKClient()->Active())
        LoadBookingClient(GetClientNo());
    if (GetClientKind() != 0) {
        const QString contact = RowText(qryBKClient(), QStringLiteral("Contact Name"));
        return contact.isEmpty() ? RowText(qryBKClient(), QStringLiteral("Name")) : contact;
    }
    return RowText(qryBKClient(), QStringLiteral("Name2")) + u' ' + RowText(qryBKClient(), QStringLiteral("Name"));
}

// Needs the client loaded and throws otherwise, so a missing client is not mistaken for a plain
// no.
bool TCSBOOKING::GetZeroAuthorisedDrivers()
{
    if (!qryBKClient()->Active())
        throw Exception(QStringLiteral("Error - QryBKClient not active"));
    return RowInt(qryBKClient(), QStringLiteral("Zero Authorised Drivers")) != 0;
}

void TCSBOOKING::RefreshPayments()
{
    OpenPayments(true);
    UpdatePaymentTotals();
}

// The client comes first, then the booking contacts marked as companions. Addresses are passed on
// even when empty, so the receiver has to deal with those.
void TCSBOOKING::AddMobileJobRecipients(
    const std::function<void(const QString& AName, const QString& AEMail)>& AAddRecipient)
{
    if (!AAddRecipient)
        return;
    AAddRecipient(GetClientDisplayName(), RowText(qryBKClient(), QStringLiteral("EMail")));
    OpenBookingContacts();
    for (qBookingContacts()->First(); !qBookingContacts()->Eof(); qBookingContacts()->Next())
        if (RowInt(qBookingContacts(), QStringLiteral("COMPANION_CONTACT")) == -1)
            AAddRecipient(RowText(qBookingContacts(), QStringLiteral("CONTACT_NAME")),
                          RowText(qBookingContacts(), QStringLiteral("CONTACT_EMAIL")));
}

// The payments window is looked up before the cards are opened, so no card data is loaded when the
// window is not available.
void TCSBOOKING::ShowCreditCards()
{
    IBookingPayments* payments = TUIManagerRegistry::Require<IBookingPayments>();
    OpenCreditCards();
    payments->ShowCreditCards(GetBookingNo(), qryCreditCards());
}

// Removes the planned rows, those with a negative SeqNo, since a returned booking has no
// changeover to come. It saves, refreshes and leaves the cursor on the first row.
void TCSBOOKING::DropPlannedChangeovers()
{
    // There is no step in the loop header: a delete already brings the next row under the cursor,
    // and another step would skip it.
    for (qryBookVehicle()->First(); !qryBookVehicle()->Eof();) {
        if (qryBookVehicle()->FieldByName(QStringLiteral("SeqNo"))->AsInteger() < 0)
            qryBookVehicle()->Delete();
        else
            qryBookVehicle()->Next();
    }
    SaveBooking();
    RefreshBookVehicles();
    GotoFirstBookVehicle();
}

// ---------------------------------------------------------------- the check-in window

void TCSBOOKING::CheckIn(bool AStartMobileCheck)
{
    // The opening of the check-in. An unfinished vehicle transfer is closed at once when the
    // setting allows it; anything else goes to the window.
    GotoFirstBookVehicle();
    if (GetTrimmedClientNo() == VehicleTransferClient && GetStatus() != CheckedIn
        && ReadBoolSetting("BOOKING_AUTO_CHECK_IN_VEHICLE_TRANSFER", true)) {
        AutoCheckInVehicleTransfer();
        return;
    }
    // Another user's changes are loaded before the window opens, so the check-in does not start
    // from old data.
    if (!GetIsDataSyncCurrent()) {
        ReloadBooking();
        MessageDlg(QStringLiteral("The booking has been reloaded due to changes by another user."), mtWarning, {mbOK});
    }
    TUIManagerRegistry::Require<IBookingScreens>()->ShowCheckIn(
        this, ReadBoolSetting("BOOKING_USE_NEW_STYLE_CHECK_IN", false), AStartMobileCheck);
}

// ---------------------------------------------------------------- return

void TCSBOOKING::ReturnBooking()
{
    if (!qryBooking()->Active())
        throw EAssertionFailed(QStringLiteral("ReturnBooking : qryBooking must be Active"));
    if (!qryBookVehicle()->Active())
        throw EAssertionFailed(QStringLiteral("ReturnBooking : qryBookVehicle must be Active"));
    GotoFirstBookVehicle();
    // Tested before anything is changed, so a booking with an archived return site stays as it
    // was.
    if (!SiteIsLive(RowText(qryBookVehicle(), QStringLiteral("ReturnSite"))))
        throw EQVArchivedSite(QStringLiteral("The Return Site has been archived - cannot return the booking"));

    const TDateTime now = Clock();
    const TDateTime planned =
        ParseTimeOrDefault(RowText(qryBookVehicle(), QStringLiteral("ReturnTime")),
                           qryBookVehicle()->FieldByName(QStringLiteral("ReturnDate"))->AsDateTime());
    // Whole hours of grace: fewer than 60 minutes move nothing.
    const int graceHours = BookingInt(QStringLiteral("GRACE_MINUTES")) / 60;
    // The user confirms the dates when the vehicle is back early by more than the grace. Due at
    // 12:00 with 90 grace minutes, the grace is 90 / 60 = 1 hour, so a return at 10:30 asks and
    // one at 11:15 does not.
    if (planned.Value() - graceHours / 24.0 > now.Value()) {
        TBookingUIManager::GetInstance()->ConfirmCheckInDates(this);
        // The window may have changed the dates, and the quote follows them before the return is
        // stored.
        if (GetIsRecalcPending()) {
            RecalcQuote(true, false, false, TDateTime(0));
            RefreshPortalTotals();
        }
    }
    // Done before the return time is set, so that it lands on a vehicle of the hire and not on a
    // row that is about to go.
    DropPlannedChangeovers();
    TPaymentSummary summary;
    GetPaymentSummary(summary);
    // Cover taken through the booking ends with the return.
    if (GetRivalInsurance() == 2)
        TUIManagerRegistry::Require<IBookingVISCover>()->EndCover(GetBookingNo());

    // The clock was read once at the top, so the early-return test and the stored return use the
    // same moment.
    SetReturnDateTime(now);
    TQuorvelDataLayer::SetFieldValue(qryBooking(), QStringLiteral("Required Deposit"), 0, true);
    // Stays empty for ordinary bookings, which clears the field. A central reservations booking
    // gets its originating site, or Z when none is recorded.
    QString cresSite;
    if (GetIsCResBooking()) {
        cresSite = BookingText(QStringLiteral("OriginatingSite")).trimmed();
        if (cresSite.isEmpty())
            cresSite = QStringLiteral("Z");
    }
    TQuorvelDataLayer::SetFieldValue(qryBookVehicle(), QStringLiteral("CRESSITE"), cresSite, true);
    const QString registration = RowText(qryBookVehicle(), QStringLiteral("RegistrationNo")).trimmed();
    m_vehicle->ReturnVehicle(registration, QString());
    SaveBooking();
    // The save may move the cursor, and the status call reads the key of the first row.
    GotoFirstBookVehicle();
    TBookingStatusUpdater::SetStatusReturned(this, GetBookingNo(), RowText(qryBookVehicle(), QStringLiteral("BKVeh")),
                                             registration);
    // An extra look at later bookings of the same vehicle, made after the return is stored, so it
    // cannot undo it.
    if (ReadBoolSetting("BOOKING_VEHICLE_SERVICE_CHECK_AT_RETURN", false) && !registration.isEmpty())
        TBookingUIManager::GetInstance()->CheckConflictingBookings(GetBookingNo(), registration, GetPickupDateTime(),
                                                                   GetReturnDateTime(), m_vehicle, false);
}

// Compares the actual return with the end of the charged period and offers to make them equal. Yes
// moves the charge-to moment, No keeps it, and Cancel stops the check-in.
void TCSBOOKING::CheckReturnAgainstChargeTo()
{
    GotoFirstBookVehicle();
    const TDateTime chargeTo = GetChargeToDateTime();
    const TDateTime returned = GetReturnDateTime();
    // A day has 1440 minutes. The difference is rounded to whole minutes and taken without its
    // sign, so early and late returns count alike.
    const qint64 minutes = std::llabs(std::llround((returned.Value() - chargeTo.Value()) * 1440.0));
    // With a grace of 30 a difference of 30 minutes passes and 31 asks.
    if (minutes > BookingInt(QStringLiteral("GRACE_MINUTES"))) {
        const TModalResult answer = MessageDlg(
            QStringLiteral(
                "The Actual Return Date/Time is different from the specified Charge To Date/Time by more than the "
                "predefined Grace Period. \r\nDo you wish to set the Charge To Date/Time to the Actual Return "
                "Date/Time?"),
            mtConfirmation, mbYesNoCancel);
        if (answer == mrCancel)
            throw Exception(QStringLiteral("Check In Aborted"));
        if (answer == mrYes) {
            GotoFirstBookVehicle();
            EditDataset(qryBooking());
            // A return before the charge-from moment would give a period that ends before it
            // starts, so the check-out date and time are used instead.
            const bool beforeChargeFrom = returned.Value() < GetChargeFromDateTime().Value();
            qryBooking()
                ->FieldByName(QStringLiteral("Required CI Date"))
                ->SetValue(beforeChargeFrom ? qryBooking()->FieldByName(QStringLiteral("Required CO Date"))->Value()
                                            : qryBookVehicle()->FieldByName(QStringLiteral("ReturnDate"))->Value());
            qryBooking()
                ->FieldByName(QStringLiteral("Required CI Time"))
                ->SetAsString(beforeChargeFrom ? BookingText(QStringLiteral("Required CO Time"))
                                               : RowText(qryBookVehicle(), QStringLiteral("ReturnTime")));
            // Marks the quote as out of date, which the test below picks up.
            qryBooking()->FieldByName(QStringLiteral("PendingReCalc"))->SetAsInteger(-1);
        }
    }
    if (GetIsRecalcPending()) {
        RecalcQuote(true, false, false, TDateTime(0));
        // The summary is not read; the call is made because it brings the outstanding balance up
        // to the new quote.
        TPaymentSummary summary;
        GetPaymentSummary(summary);
    }
}

// ---------------------------------------------------------------- finalise and complete

bool TCSBOOKING::GetFinalInvoiceGateOpen()
{
    // Open means that finalising may create the ordinary final invoice. Under contract billing it
    // is closed as soon as a billing event exists, and CompleteBooking then makes a sum-of-bills
    // invoice instead.
    if (!GetIsContractBilling())
        return true;
    TInvoiceScheduledEvent lastBill;
    lastBill.LoadLastInvoiceScheduledEventByScheduleRelatedItemID(GetBookingNo(), QStringLiteral("BILLING"));
    return lastBill.IsEmpty();
}

// Sets where the vehicle stands after the hire: method 0 takes the return site, method 1 a site
// from the settings, and any other value leaves the field alone. Account clients have settings of
// their own. The row must be in edit state already, and the caller posts it.
void TCSBOOKING::MoveCurrentSite()
{
    if (GetIsCResBooking())
        return;
    const bool account = BookingInt(QStringLiteral("Cust is an Account")) != 0;
    const int method = account ? ReadIntSetting("BOOKING_DEAL_WITH_FINALISED_RETURNS_ACCOUNT_CLIENT_METHOD", 0)
                               : ReadIntSetting("BOOKING_DEAL_WITH_FINALISED_RETURNS_METHOD", 0);
    if (method == 0)
        qryBookVehicle()
            ->FieldByName(QStringLiteral("Current Site"))
            ->SetAsString(RowText(qryBookVehicle(), QStringLiteral("ReturnSite")));
    else if (method == 1)
        qryBookVehicle()
            ->FieldByName(QStringLiteral("Current Site"))
            ->SetAsString(account ? ReadStringSetting("BOOKING_DEAL_WITH_FINALISED_RETURNS_ACCOUNT_CLIENT_SITE")
                                  : ReadStringSetting("BOOKING_DEAL_WITH_FINALISED_RETURNS_SITE"));
}

// Does nothing unless the gate is open and an invoice was asked for, so finalising without an
// invoice is a normal case.
void TCSBOOKING::FinaliseInvoices(bool AGateOpen)
{
    if (!AGateOpen || !CreateInvoiceOnFinalise)
        return;
    try {
        // For split billing the third party's invoice is created before the client's final one.
        if (GetSplitBillBooking())
            BookingServiceHelper()->CreateSplitInvoiceForClient(
                GetBookingNo(), GetSplitBillingBookingConfiguration()->GetThirdPartyID());
        // Result 0 is followed by a save and 1 means a zero-value booking without an invoice.
        // Other results pass without a message.
        const int result = CreateFinalBookingInvoice();
        if (result == 0)
            SaveBooking();
        else if (result == 1)
            MessageDlg(QStringLiteral("This is a Zero-Value Booking - No Invoice has been created"), mtWarning, {mbOK});
        // Reloaded so that the booking in memory matches what the invoicing stored; the charge
        // lines are opened again after it.
        ReloadBooking();
        OpenChargeLines();
    } catch (const Exception& e) {
        // The user sees the reason here, and the rethrow keeps FinaliseCheckIn from setting the
        // finalised status on a booking without its invoice.
        MessageDlg(e.Message(), mtError, {mbOK});
        BackUpBooking(false);
        throw;
    }
}

void TCSBOOKING::FinaliseCheckIn()
{
    // The row under the cursor on entry is the one being checked in, so the loop leaves it out.
    // Any other vehicle not yet CHECKED IN stops the finalise.
    const QString current = RowText(qryBookVehicle(), QStringLiteral("BKVeh"));
    for (qryBookVehicle()->First(); !qryBookVehicle()->Eof(); qryBookVehicle()->Next())
        if (RowText(qryBookVehicle(), QStringLiteral("Status")).trimmed() != CheckedIn
            && RowText(qryBookVehicle(), QStringLiteral("BKVeh")) != current) {
            GotoFirstBookVehicle();
            throw EQVException(QStringLiteral(
                "There is a vehicle changeover that has not been checked in.  Cannnot complete this Check In."));
        }
    GotoFirstBookVehicle();
    // The charges are worked out afresh before any question about them, so the user confirms the
    // final figures. An error is wrapped in a text that says what was being done.
    try {
        RecalcQuote(true, false, false, TDateTime(0));
    } catch (const Exception& e) {
        throw Exception(QStringLiteral("The following error occured while calculating the final booking charges. "
                                       "Unable to finalise booking.: %1")
                            .arg(e.Message()));
    }
    // Asks when the tank came back with less, unlike the check of a changed vehicle, which asks
    // about any difference.
    if (IsFuelLevelLower(RowText(qryBookVehicle(), QStringLiteral("PR Fuel Level")),
                         RowText(qryBookVehicle(), QStringLiteral("ci_fuel_level")))
        && MessageDlg(FuelQuestion, mtInformation, mbYesNo) != mrYes)
        throw Exception(QStringLiteral("Aborting due to different fuel levels"));
    CheckNothingOutstanding();
    // A second limit, for cash hires and under its own setting. The sign is dropped, so money owed
    // to the client counts as well.
    if (GetCashHire() && QuorvelConfigManager()->SetupTableSettingsGroup()->GetNoOutstandingCCBalances()
        && std::llabs(Units(GetOutstandingBalance())) > 200)
        throw Exception(QStringLiteral(
            "Cash Customer Hires can not be Finalised with an out standing balance of more than 2 pence."));
    if (RowInt(qryBookVehicle(), QStringLiteral("CI Mileage"))
            < RowInt(qryBookVehicle(), QStringLiteral("PR Current Mileage"))
        && MessageDlg(QStringLiteral("Check In mileage is less that Check Out mileage. Are you sure this is correct?"),
                      mtConfirmation, mbYesNo)
               != mrYes)
        throw Exception(QStringLiteral("Aborting Check In due to mileage discrepancy"));
    // The last general question; nothing has been written for the check-in up to here apart from
    // the new quote.
    if (MessageDlg(QStringLiteral("Are you sure that all charges are complete and Correct ? (make \r\nsure the Charge "
                                  "To Date / Time is correct) !"),
                   mtCustom, mbYesNo)
        != mrYes)
        throw Exception(QStringLiteral("Final 'Check In' abandoned. Please verify charges before continuing."));
    if (RowText(qryBookVehicle(), QStringLiteral("PR_INSPECTION_ID")).trimmed().isEmpty())
        CompareCheckOutAndCheckInItems();
    // Read once before the check-in is stored, so the later steps work from one decision.
    const bool gateOpen = GetFinalInvoiceGateOpen();

    const QString registration = RowText(qryBookVehicle(), QStringLiteral("RegistrationNo")).trimmed();
    const QString bkVeh = RowText(qryBookVehicle(), QStringLiteral("BKVeh"));
    TVehicleStatsManager::GetInstance()->CheckInVehicle(registration, bkVeh,
                                                        RowText(qryBookVehicle(), QStringLiteral("ci_fuel_level")),
                                                        RowInt(qryBookVehicle(), QStringLiteral("CI Mileage")));
    // The vehicle's current date, time and site are taken from its return; MoveCurrentSite relies
    // on this edit state.
    EditDataset(qryBookVehicle());
    qryBookVehicle()
        ->FieldByName(QStringLiteral("Current Date"))
        ->SetValue(qryBookVehicle()->FieldByName(QStringLiteral("ReturnDate"))->Value());
    const QString returnTime = RowText(qryBookVehicle(), QStringLiteral("ReturnTime"));
    qryBookVehicle()
        ->FieldByName(QStringLiteral("Current Time"))
        ->SetAsString(returnTime.isEmpty() ? TimeToStr(TDateTime(9.0 / 24)) : returnTime);
    MoveCurrentSite();
    qryBookVehicle()->Post();
    // Saved before the invoice is made, since FinaliseInvoices reloads the booking and would lose
    // unsaved changes.
    SaveBooking();
    FinaliseInvoices(gateOpen);
    // The reload may have moved the cursor, so the first row is found again before its key is
    // read.
    GotoFirstBookVehicle();
    TBookingStatusUpdater::SetStatusFinalised(this, GetBookingNo(), RowText(qryBookVehicle(), QStringLiteral("BKVeh")),
                                              RowText(qryBookVehicle(), QStringLiteral("RegistrationNo")), false);
}

// The last step: checks the balance once more, creates a sum-of-bills invoice where contract
// billing needs one, sets CHECKED IN and closes the schedule.
void TCSBOOKING::CompleteBooking()
{
    if (GetIsPartBill())
        throw EQVException(QStringLiteral("Cannot check in a Part Bill. Please speak to Oberlaun"));
    RecalcQuote(true, false, false, TDateTime(0));
    CheckNothingOutstanding();
    GotoFirstBookVehicle();
    // Here FinaliseInvoices made no invoice because bills exist. The booking is saved first, then
    // reloaded to pick up what the invoicing changed.
    if (GetIsContractBilling() && !GetFinalInvoiceGateOpen()) {
        SaveBooking();
        CreateSumOfBillsInvoice();
        ReloadBooking();
        OpenChargeLines();
        // Unless the final invoice may be amended, the charges of the booking are taken from the
        // bills it sums up.
        if (!ReadBoolSetting("ALLOW_AMEND_SUM_OF_BILLS_FINAL_INVOICE", false))
            TakeChargesFromBills();
        GetInvoices(true);
    }
    SaveBooking();
    GotoFirstBookVehicle();
    TBookingStatusUpdater::SetStatusCheckedIn(this, GetBookingNo(), RowText(qryBookVehicle(), QStringLiteral("BKVeh")));
    // Closed once the booking is CHECKED IN: a save before that reopens a closed schedule of a
    // booking that is not checked in.
    CloseBillingSchedule();
    // Closing changes the schedule in memory, so it is saved when it is loaded and really changed.
    if (TSchedule* schedule = GetBillingSchedule(); schedule->IsActive() && schedule->IsModified())
        schedule->Save();
}

// Closes a vehicle transfer without questions or an invoice. Return and charge-to get the same
// moment, no deposit is required, and the vehicle becomes available at once. The cursor has to
// stand on the vehicle's row.
void TCSBOOKING::AutoCheckInVehicleTransfer()
{
    const TDateTime now = Clock();
    SetReturnDateTime(now);
    TQuorvelDataLayer::SetFieldValue(qryBooking(), QStringLiteral("Required Deposit"), 0, false);
    SetChargeToDateTime(now);
    PostIfEditing(qryBooking());
    const QString registration = RowText(qryBookVehicle(), QStringLiteral("RegistrationNo")).trimmed();
    m_vehicle->ReturnVehicle(registration, QString());
    SaveBooking();
    GotoFirstBookVehicle();
    TBookingStatusUpdater::SetStatusCheckedInVehicleAvailable(
        this, GetBookingNo(), RowText(qryBookVehicle(), QStringLiteral("BKVeh")), registration);
}

// Returns a booking by its number, without one already open. The result is true or an exception,
// and windows may still appear, as ReturnBooking asks its usual questions.
bool TCSBOOKING::ReturnBookingByNumber(const QString& ABookingNo, TMWPooledSimpleClient* AClient)
{
    // This object belongs to the call and is freed on every way out, exceptions included.
    auto booking = std::make_unique<TCSBOOKING>(nullptr, AClient);
    booking->getBkRecs(ABookingNo);
    // Both billing configurations are loaded after the booking and before the return, which may
    // quote again.
    booking->LoadBillingConfiguration();
    booking->LoadSplitBillingConfiguration();
    // The same test as in CheckIn, so a transfer is closed alike from either entry.
    if (booking->GetTrimmedClientNo() == VehicleTransferClient && booking->GetStatus() != CheckedIn
        && ReadBoolSetting("BOOKING_AUTO_CHECK_IN_VEHICLE_TRANSFER", true))
        booking->AutoCheckInVehicleTransfer();
    else
        booking->ReturnBooking();
    return true;
}
