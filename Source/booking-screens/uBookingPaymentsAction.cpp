/*
 * Runs the step from a booking to its payments window: an enquiry must be confirmed first, any
 * other booking is saved. The owning window takes part through three callbacks for confirming,
 * recalculating and refreshing.
 */
#include "Source/booking-screens/uBookingPaymentsAction.h"

#include "Common/uPaymentsSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/booking/UCSBOOKING.h"
#include "ui/Dialogs.h"
#include "vcl/Exceptions.h"

TBookingPaymentsAction::TBookingPaymentsAction(TCSBOOKING* ABooking) : m_booking(ABooking)
{
    // The defaults let Execute run before callbacks are assigned, as calling an empty
    // std::function throws; an unset ConfirmBooking counts as a refusal.
    ConfirmBooking = [] { return false; };
    RecalcIfPending = [] {};
    RefreshBalance = [] {};
}

bool TBookingPaymentsAction::CanTakePayments(TCSBOOKING* ABooking)
{
    return !(ABooking->GetIsAccountClient()
             && QuorvelConfigManager()->PaymentSettingsConfigGroup()->GetDisablePaymentsForAccountCustomers());
}

void TBookingPaymentsAction::Execute()
{
    if (m_booking->GetStatus().trimmed().compare(QLatin1String("ENQUIRY"), Qt::CaseInsensitive) == 0) {
        const TModalResult answer = MessageDlg(
            QStringLiteral(
                "Payments cannot be taken on an unconfirmed booking.\r\nWould you like to confirm the booking now?"),
            mtConfirmation, mbYesNo);
        // ConfirmBooking is called only after Yes; No or a failed confirmation raises before any
        // payments are shown.
        if (answer != mrYes || !ConfirmBooking())
            throw Exception(QStringLiteral("Payments cannot be taken on an unconfirmed booking."));
    } else {
        m_booking->SaveBooking();
    }
    RecalcIfPending();
    m_booking->DisplayPayments();
    m_booking->OpenPayments(true);
    RefreshBalance();
    RecalcIfPending();
}
