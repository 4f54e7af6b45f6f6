#pragma once

#include <functional>

class TCSBOOKING;

// "Action Payments" of the booking window: payments are taken only on a confirmed booking, which
// is saved first; the payments window then opens and the booking's payments are read again.
class TBookingPaymentsAction
{
public:
    explicit TBookingPaymentsAction(TCSBOOKING* ABooking);

    // False for an account client while DISABLE_PAYMENTS_FOR_ACCOUNT_CUSTOMERS is on.
    static bool CanTakePayments(TCSBOOKING* ABooking);
    // Raises "Payments cannot be taken on an unconfirmed booking." when an ENQUIRY is not confirmed.
    void Execute();

    // The window's "Confirm" press (true when the booking is confirmed), its pending recalculation
    // and its balance refresh.
    std::function<bool()> ConfirmBooking;
    std::function<void()> RecalcIfPending;
    std::function<void()> RefreshBalance;

private:
    TCSBOOKING* m_booking;
};
