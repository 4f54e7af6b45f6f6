#pragma once

#include "Source/vehicles/ICSBooking.h"

// The booking engine's return of the booking a vehicle is still on hire to, for the vehicle
// module; registered in the composition root.
class TBookingReturns : public ICSBooking
{
public:
    bool ReturnBookingOfVehicle(const QString& ABookingNo) override;
};
