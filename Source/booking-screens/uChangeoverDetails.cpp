/*
 * Settles what happens to the litres entered at a changeover and when the new layout offers
 * Finish. LitresLeft ends in at most one charge, either a sundry invoice or an addition to the
 * booking, and no state is kept between calls.
 */
#include "Source/booking-screens/uChangeoverDetails.h"

#include "Common/uBookingConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/booking-screens/IFuelSundryInvoice.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

namespace ChangeoverDetails {

void LitresLeft(TCSBOOKING* ABooking, double ALitres, bool ANewLayout)
{
    if (ALitres <= 0)
        return;
    // Tested before the question, so in the new layout such a booking reaches neither way of
    // charging.
    if (ANewLayout && ABooking->GetIsKtnAccountBooking()) {
        MessageDlg(QStringLiteral("This is a KTN Acccount Booking.  Fuel must be charged in a Sundry Invoice."),
                   mtWarning, {mbOK});
        return;
    }
    if (MessageDlg(QStringLiteral("Would you like to add ") + QString::number(ALitres)
                       + QStringLiteral(" litres to the booking fuel charge?"),
                   mtConfirmation, mbYesNo)
        != mrYes)
        return;
    if (QuorvelConfigManager()->BookingConfigGroup()->GetBookingCreateFuelSundryInvoiceOnChangeover()) {
        TUIManagerRegistry::Require<IFuelSundryInvoice>()->ShowFuelSundryInvoice(
            ABooking, ABooking->qryBookVehicle()->FieldByName(QStringLiteral("RegistrationNo"))->AsString(),
            ABooking->ChargeVATFlag(), ALitres);
        // Without this return the litres would be charged twice, on the invoice and on the
        // booking.
        return;
    }
    ABooking->AddFuelLitres(ALitres);
}

bool NewLayoutFinishOffered(const QString& AStatus, int ASeqNo, int ARowCount, bool ANewRowPending)
{
    if (AStatus.trimmed().toUpper() != u"RETURNED")
        return false;
    // With three rows, sequence 2 qualifies at once, but sequence 3 only while a new row is
    // pending.
    return ASeqNo != ARowCount || ANewRowPending;
}

} // namespace ChangeoverDetails
