#pragma once

#include <QString>

// Booking operations that work on a booking's rows without opening the booking module.
class TdmBookingFuncs
{
public:
    // The central-reservations list's accept: the booking and its current vehicle row become
    // BOOKING (a retail client's CRES fields cleared), stored together. A failure is shown and
    // answers false; nothing is stored then.
    static bool AcceptCResBookingByNumber(const QString& ABookingNo);
};
