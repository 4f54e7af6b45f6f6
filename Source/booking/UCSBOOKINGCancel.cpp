/*
 * Cancels a booking, with or without a cancellation charge. CancelCooking runs the checks and
 * questions first, so a refusal or a No leaves the booking alone, and then picks a path. The
 * standard path turns the booking back into an enquiry and frees a vehicle held for it. The charge
 * path replaces the charge lines with one fee line, returns the booking and, when nothing is left
 * to pay, finalises and completes it. OfferCancellationCharge decides between the two, and its
 * result tells the caller whether the standard path still has to run.
 */
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uBookingCharges.h"
#include "Source/booking/uBookingRows.h"

#include "ClientCommon/uGlobalCC.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/uInvoiceManager.h"
#include "Source/booking/IBookingScreens.h"
#include "Source/booking/uAutoCheckInBooking.h"
#include "Source/booking/uBookingHistory.h"
#include "Source/booking/uBookingStatusUpdater.h"
#include "Source/booking/uCheckInSupport.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/vehicles/UdmVehicle.h"
#include "Source/vehicles/uVehicleStats.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "vcl/ScopeExit.h"

#include <QRegularExpression>

using namespace CheckInSupport;

namespace {

// The statuses CancelCooking accepts; any other status is refused with an exception.
const QStringList CancellableStatuses = {QStringLiteral("BOOKING"), QStringLiteral("OVERDUE_PU"),
                                         QStringLiteral("CHECKING OUT"), QStringLiteral("CENTRAL"),
                                         QStringLiteral("UNCONFIRMED")};

// The tariff item that carries the fee, ADMIN unless the setting names another.
QString CancellationChargeItem()
{
    return QuorvelConfigManager()
        ->FindRepository(QuorvelDBSettings())
        ->ReadString(QStringLiteral("BOOKING_CANCELLATION_CHARGE_DESC_ITEM"), nullptr, QStringLiteral("ADMIN"));
}

// Every invoice of the booking is a sundry one; none at all when sundry invoices block too.
bool InvoicesAllowCancel(TDataSet* AInvoices, bool ASundryAllowed)
{
    // A closed dataset counts as no invoices, so the caller has to load them before asking.
    if (!AInvoices->Active() || AInvoices->IsEmpty())
        return true;
    if (!ASundryAllowed)
        return false;
    for (AInvoices->First(); !AInvoices->Eof(); AInvoices->Next())
        if (!TInvoiceManager::IsSundryType(AInvoices->FieldByName(QStringLiteral("Type"))->AsInteger()))
            return false;
    return true;
}

} // namespace

// Rule breaches end in an exception, while a No from the user or open mobile jobs end in a plain
// return. A caller therefore cannot take a normal return as proof that the booking was cancelled.
void TCSBOOKING::CancelCooking()
{
    if (!qryBooking()->Active())
        throw EAssertionFailed(QStringLiteral("CancelCooking : qryBooking is not Active"));
    if (!qryBookVehicle()->Active())
        throw EAssertionFailed(QStringLiteral("CancelCooking : qryBookVehicle is not Active"));
    if (!CancellableStatuses.contains(GetStatus()))
        throw EQVException(
            QStringLiteral("A Booking can only be Cancelled if it has been Confirmed and is Not Checked Out."));
    // A broker booking id marks a booking placed by a broker. It may be cancelled in the broker's
    // own system and is refused elsewhere.
    const bool brokerBooking = !GetBrokerBookingId().trimmed().isEmpty();
    if (brokerBooking && !BrokerSystem)
        throw EQVException(QStringLiteral("This is a broker booking and can only be cancelled by the broker"));
    if (GetIsKtnBooking())
        throw EQVException(QStringLiteral(
            "It is not possible to cancel a KTN booking directly, as approval must be sought from the broker. "
            "\r\nPlease contact Quorvel Support for assistance."));
    // The message text is handed to the job check, so nothing is thrown here.
    if (GetIsMobileAvailable()
        && HasMobileJobs(QStringLiteral("This booking has uncompleted jobs and cannot be cancelled")))
        return;

    // Loaded right before the test, because InvoicesAllowCancel would take a closed dataset for a
    // booking without invoices.
    GetInvoices(true);
    if (!InvoicesAllowCancel(qInvoices(), ReadBoolSetting("BOOKING_ALLOW_CANCELLATION_WITH_SUNDRY_INVOICES", true)))
        throw EQVException(QStringLiteral("Cannot cancel a Booking with invoices on it."));

    // The supplier question replaces the general one, so the user confirms once in either case.
    if (brokerBooking && !GetSupplierId().trimmed().isEmpty()) {
        if (MessageDlg(QStringLiteral("There is a supplier assigned to this booking, are you sure you wish to cancel"),
                       mtConfirmation, mbYesNo)
            != mrYes)
            return;
        // Saved at once: the broker has let the supplier go whatever happens to the cancel.
        if (!RemoveBookingFromSupplier(true)) {
            MessageDlg(QStringLiteral("Faled to cancel the supplier booking, cannot continue"), mtError, {mbOK});
            return;
        }
    } else if (MessageDlg(QStringLiteral("Are you sure you wish to Cancel this Booking ?"), mtConfirmation, mbYesNo)
               != mrYes) {
        return;
    }

    // With the charge switched off the offer is skipped and the standard path runs at once. With
    // it on, a false result means the booking has been dealt with or the user left the window.
    if (ReadBoolSetting("BOOKING_CANCELLATION_CHARGE_ENABLED", false) && !OfferCancellationCharge())
        return;
    ApplyStandardCancellation();
}

// True means the caller should go on with the standard cancellation. False means there is nothing
// more for it to do.
bool TCSBOOKING::OfferCancellationCharge()
{
    TQuorvelDataLayer::SetFieldValue(qryBooking(), QStringLiteral("CResAssignStatus"), QStringLiteral("C"), false);
    // Under tariff system 2 no fee window is shown. The booking is returned without its deposit,
    // quoted again, set to returned, and its charges are shown for the user to deal with.
    if (GetTariffSystem() == 2) {
        TAutoCheckInBooking(this).ReturnWithoutDeposit();
        SaveBooking();
        RecalcQuote(true, false, false, TDateTime(0));
        RefreshPortalTotals();
        // Saved a second time so that the new quote and portal totals are stored before the status
        // changes.
        SaveBooking();
        TBookingStatusUpdater::SetStatusReturned(this, GetBookingNo(), GetBKVeh(), QString());
        DisplayCharges();
        return false;
    }
    const QString item = CancellationChargeItem();
    OpenTariffTemplateItems(BookingText(QStringLiteral("Tariff No Used")));
    // A fee cannot be put on an item the tariff template lacks. The user is told, and true lets
    // the cancellation go on without a charge.
    if (!TBookingCharges::LocateItemIgnoringCase(qryTMPLITEMS(), item)) {
        MessageDlg(QStringLiteral("Item ") + item
                       + QStringLiteral(" is not present on this tariff template.  Cannot apply cancellation Charge"),
                   mtError, {mbOK});
        return true;
    }
    // The window calls back with the chosen fee. It holds net and VAT, so the gross passed on is
    // their sum: 25.00 net and 5.00 VAT arrive as 30.00 and 25.00.
    const int result = TUIManagerRegistry::Require<IBookingScreens>()->ShowCancellationCharge(
        this, [this](const IBookingScreens::TCancellationFee& AFee) {
            ApplyCancellationCharge(AFee.Item, AFee.Net + AFee.Vat, AFee.Net);
        });
    return result == IBookingScreens::CancellationStandard;
}

// Payments block this path outright. A booking with a rental number has already got further, so it
// needs the setting and an automatic check-in without charge; one without a number just lets its
// vehicle go. Both then save and become an enquiry.
void TCSBOOKING::ApplyStandardCancellation()
{
    if (GetHasPayments())
        throw EQVException(QStringLiteral("Cannot Cancel a Booking that has outstanding Payments."));
    if (!qInvoices()->Active() || qInvoices()->IsEmpty())
        GetInvoices(true);
    if (GetHasRentalNo()) {
        if (!ReadBoolSetting("BOOKING_ALLOW_AUTO_CANCEL_BOOKING_WITH_RA", false))
            throw EQVException(QStringLiteral("This booking has a rental number and cannot be cancelled!"));
        AutoCheckInWithoutCharge();
    } else {
        // At a central reservations site the assignment status goes back to E, the value
        // SendToCentralReservations looks for, so the enquiry can be sent out again.
        if (TGlobalCC* cache = GlobalCC(); cache && cache->ThisSiteIsCRes())
            TQuorvelDataLayer::SetFieldValue(qryBooking(), QStringLiteral("CResAssignStatus"), QStringLiteral("E"),
                                             false);
        // The registration is read from the current vehicle row, so the cursor is put on the first
        // one.
        GotoFirstBookVehicle();
        if (const QString registration = GetRowRegistrationNo().trimmed(); !registration.isEmpty())
            TouchCancelledVehicle(registration);
        TBookingHistoryManager::GetInstance()->AddHistory(GetBookingNo(), QStringLiteral("BOOKING_CANCELLED"));
    }
    SaveBooking();
    TBookingStatusUpdater::SetStatusEnquiry(this, GetBookingNo(), GetBKVeh());
}

// Frees the vehicle if it was being checked out and stamps its record with the time of the change.
// A vehicle in any other status keeps it and just gets the stamp.
void TCSBOOKING::TouchCancelledVehicle(const QString& ARegistrationNo)
{
    // A vehicle held for the check-out is free again; its status reaches the server on its own.
    m_vehicle->GetVehicleRecs(ARegistrationNo, false);
    if (RowText(m_vehicle->qVehicleStats(), QStringLiteral("Status")).trimmed().toUpper()
        == QLatin1String("CHECKING OUT")) {
        TVehicleStatsManager::GetInstance()->SetVehicleStatus(ARegistrationNo, QStringLiteral("AVAILABLE"));
        // Read again after the change, since the records loaded above still hold the old status.
        m_vehicle->GetVehicleRecs(ARegistrationNo, true);
    }
    qryUpdtVehicle()->Close();
    qryUpdtVehicle()->ParamByName(QStringLiteral("REGNO")).Value = ARegistrationNo;
    qryUpdtVehicle()->Open();
    if (!qryUpdtVehicle()->IsEmpty()) {
        qryUpdtVehicle()->Edit();
        qryUpdtVehicle()->FieldByName(QStringLiteral("UPDATEDAT"))->SetAsDateTime(Clock());
        qryUpdtVehicle()->Post();
    }
}

// Replaces whatever was charged by a single line with the agreed fee, then returns the booking.
// Gross and net come in separately, and the VAT of the line is their difference.
void TCSBOOKING::ApplyCancellationCharge(const QString& AItemRef, Currency AFeeGross, Currency AFeeNet)
{
    CheckBookingOpen();
    OpenChargeLines();
    {
        // Both marks are set while the lines are swapped, so the delete and post events do not act
        // on a half-built set of charges. The guard takes them back even when an exception leaves
        // the block.
        UpdatingChargeLines = true;
        ++ChargeLineUpdatesSuspended;
        const auto back = ScopeExit([this] {
            --ChargeLineUpdatesSuspended;
            UpdatingChargeLines = false;
        });
        // Going to the first row before each delete empties the dataset wherever the cursor stood.
        while (!qryCHRGLINE()->IsEmpty()) {
            qryCHRGLINE()->First();
            qryCHRGLINE()->Delete();
        }
        // Builds a fixed rate text with trailing zeros cut: 25.00 gives F25 and 25.50 gives F25.5.
        // The two decimals written first protect whole numbers, so 100.00 gives F100 and not F1.
        const QString rate =
            QStringLiteral("F")
            + QString::number(AFeeNet.ToDouble(), 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
        qryCHRGLINE()->Append();
        qryCHRGLINE()->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))->SetAsString(GetNextID());
        qryCHRGLINE()->FieldByName(QStringLiteral("Booking_No"))->SetAsString(GetBookingNo());
        qryCHRGLINE()->FieldByName(QStringLiteral("Item_Ref"))->SetAsString(AItemRef);
        qryCHRGLINE()->FieldByName(QStringLiteral("No_Items"))->SetAsInteger(1);
        qryCHRGLINE()->FieldByName(QStringLiteral("No_Units"))->SetAsFloat(1);
        qryCHRGLINE()->FieldByName(QStringLiteral("TariffRate1"))->SetAsString(rate);
        qryCHRGLINE()->FieldByName(QStringLiteral("Rate1"))->SetAsString(rate);
        qryCHRGLINE()->FieldByName(QStringLiteral("Net"))->SetAsFloat(AFeeNet.ToDouble());
        qryCHRGLINE()->FieldByName(QStringLiteral("VAT"))->SetAsFloat((AFeeGross - AFeeNet).ToDouble());
        qryCHRGLINE()->FieldByName(QStringLiteral("RateIsAltered"))->SetAsInteger(-1);
        qryCHRGLINE()->Post();
    }
    TQuorvelDataLayer::SetFieldValue(qryBooking(), QStringLiteral("Required Deposit"), 0, false);
    // The agreed net and VAT stand: the booking is totalled from the line, not re-rated.
    RecalcTotalsFromChargeLines();
    {
        TPaymentSummary summary;
        GetPaymentSummary(summary); // the outstanding balance follows the new total
        CalculateSplitTotals();
    }

    TAutoCheckInBooking(this).ReturnWithCharges();
    SaveBooking();
    GotoFirstBookVehicle();
    TBookingStatusUpdater::SetStatusReturned(this, GetBookingNo(), GetBKVeh(), GetRowRegistrationNo().trimmed());

    // Reads the field afresh on each call, so the second test below sees a payment taken in
    // between.
    const auto outstanding = [this] {
        return Units(Currency(qryBooking()->FieldByName(QStringLiteral("OUTSTANDING_BALANCE"))->AsFloat()));
    };
    // A cash hire has to be settled now, so the payments window opens and the balance is worked
    // out again afterwards.
    if (GetCashHire() && outstanding() != 0) {
        DisplayPayments();
        TPaymentSummary summary;
        GetPaymentSummary(summary);
    }
    // With a balance left the booking stays returned, to be finalised later. With none it is
    // invoiced and checked in straight away.
    if (outstanding() == 0) {
        CreateInvoiceOnFinalise = true;
        FinaliseCheckIn();
        CompleteBooking();
    }
}

void TCSBOOKING::AutoCheckInWithoutCharge()
{
    TAutoCheckInBooking(this).CheckInWithoutCharge();
}
