#pragma once

#include <QString>

class TCSBOOKING;

// Checks a booking in without a real return, for the cancellation paths. Writes the booking
// module's datasets only; the caller saves.
class TAutoCheckInBooking
{
public:
    // "Booking is null - aborting" without a booking; the booking is not owned.
    explicit TAutoCheckInBooking(TCSBOOKING* ABooking);

    // Nothing to charge: the charges cleared, RETURNED then CHECKED IN.
    void CheckInWithoutCharge();
    // A cancellation charge stays: RETURNED.
    void ReturnWithCharges();
    // A booking already in check-out: no deposit, RETURNED.
    void ReturnWithoutDeposit();

private:
    void CheckNoPayments();
    void CopyDates();
    void ClearCharges();
    void SetStatus(const QString& AStatus);
    void CopyCresSite();
    void CopyCheckOutToCheckIn();
    void Return();

    TCSBOOKING* m_booking;
};
