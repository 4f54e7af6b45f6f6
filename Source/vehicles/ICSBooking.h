#pragma once

#include <QString>

// The booking data module's return of the booking a vehicle is on hire to, registered by the
// booking engine in the composition root.
class ICSBooking
{
public:
    virtual ~ICSBooking() = default;
    // A transfer booking is checked in at once (when so set), any other booking returned;
    // failures raise.
    virtual bool ReturnBookingOfVehicle(const QString& ABookingNo) = 0;
};
