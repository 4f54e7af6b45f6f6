#pragma once

#include <QString>

class TCSBOOKING;

// The whole hire of a brokered booking in one run: out on hire, returned, finalised with its
// final invoice, checked in. Each step saves the booking and stores its status.
class TCSBookingHelperBrokeredBooking
{
public:
    // The booking is not owned.
    explicit TCSBookingHelperBrokeredBooking(TCSBOOKING* ABooking) : m_booking(ABooking) {}

    // Runs the four steps; always false (the window refreshes and opens the invoices itself).
    bool CompleteBrokeredBooking();
    // "Aborted due to conflicting bookings!" when the vehicle has other bookings in the period,
    // whatever the user chose in the conflicts window.
    void CheckConflictingBookings();
    void CheckOutBrokeredBooking();
    void ReturnBooking();
    void FinaliseBrokeredBooking();
    void CheckInBrokeredBooking();

private:
    void SetStatus(const QString& AStatus);
    void StoreStatus(const QString& AStatus);

    TCSBOOKING* m_booking;
};
